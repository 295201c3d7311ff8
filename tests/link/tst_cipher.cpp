// AES-128 and CBC against the published test vectors, and the packet encryption built on them.
#include "link/Aes128.h"
#include "link/CipherConfig.h"
#include "link/PacketParser.h"

#include <QtTest>

namespace {

// Copies exactly kBlockSize bytes whatever the input length, so Hex must decode to at least 16
// bytes; further bytes would be ignored. The callers pass 32 digits.
TAes128::TBlock blockFromHex(const char *Hex)
{
    const QByteArray Bytes = QByteArray::fromHex(Hex);
    TAes128::TBlock B{};
    std::copy(Bytes.begin(), Bytes.begin() + TAes128::kBlockSize, B.begin());
    return B;
}

// Sets just the three fields the key and the packet tests depend on; the rest of TDvcSelInfo keeps
// its defaults.
TDvcSelInfo device(int Type, const QString &Password, const QString &Number)
{
    TDvcSelInfo DI;
    DI.DvcType = Type;
    DI.Password = Password;
    DI.Number = Number;
    return DI;
}

/// The message as the device builds it, encrypted with a key given byte by byte.
QString expectedCipherText(const QByteArray &Plain, const TAes128::TBlock &Key)
{
    QByteArray Buf = Plain;
    // Adds at least one space even when the text already fills its blocks, so the last byte is
    // free for the checksum. 8 bytes get 8 spaces, 15 bytes get one, and 16 bytes get 16 more and
    // so a second block.
    Buf.append(TAes128::kBlockSize - Buf.size() % TAes128::kBlockSize, ' ');
    // The sum starts from the shared seed and takes in the padding spaces too, but not the last
    // byte, whose place it will take.
    unsigned Sum = CipherConfig::kChecksumSeed;
    for (int I = 0; I < Buf.size() - 1; ++I)
        Sum += static_cast<unsigned char>(Buf.at(I));
    // Replaces the last padding space with the low 8 bits of the sum; a sum of 0x2A7 would leave
    // 0xA7.
    Buf[Buf.size() - 1] = char(Sum & 0xFF);
    TAes128 Aes;
    // A new cipher object per message starts the chain at kIv. Going on from an earlier message
    // would give other cipher text for the same input.
    Aes.Init(Key, CipherConfig::kIv);
    Aes.EncryptCbc(Buf);
    return QStringLiteral("$") + QString::fromLatin1(Buf.toHex());
}

// SP 800-38A, F.2: CBC-AES128
const char *const kCbcKey = "2b7e151628aed2a6abf7158809cf4f3c";
const char *const kCbcIv = "000102030405060708090a0b0c0d0e0f";
// Four blocks, so three of them depend on the cipher block before them and a chaining mistake
// shows up.
const char *const kCbcPlain = "6bc1bee22e409f96e93d7e117393172a"
                              "ae2d8a571e03ac9c9eb76fac45af8e51"
                              "30c81c46a35ce411e5fbc1191a0a52ef"
                              "f69f2445df4f9b17ad2b417be66c3710";
const char *const kCbcCipher = "7649abac8119b246cee98e9b12e9197d"
                               "5086cb9b507219ee95db113a917678b2"
                               "73bed6b8e3c1743b7116e69e22229516"
                               "3ff1caa1681fac09120eca307586e1a7";

} // namespace

// The tests build on one another: first the bare block cipher, then CBC, then Encrypt and Decrypt
// of TPacketParser. If an early one fails, look there first, since the packet tests compare
// against values made with the same TAes128.
class TCipherTest : public QObject {
    Q_OBJECT
private slots:
    void aesBlockMatchesFips197()
    {
        // FIPS-197, Appendix C.1
        TAes128 Aes;
        // The vector is for a single block without chaining, so the second argument is only a
        // filler here.
        Aes.Init(blockFromHex("000102030405060708090a0b0c0d0e0f"), TAes128::TBlock{});
        TAes128::TBlock Block = blockFromHex("00112233445566778899aabbccddeeff");
        // Works in place, which lets the same Block go on to DecryptBlock below and come back as
        // the plain text.
        Aes.EncryptBlock(Block.data());
        QCOMPARE(Block, blockFromHex("69c4e0d86a7b0430d8cdb78070b4c55a"));
        Aes.DecryptBlock(Block.data());
        QCOMPARE(Block, blockFromHex("00112233445566778899aabbccddeeff"));
    }

    void cbcEncryptMatchesSp80038a()
    {
        TAes128 Aes;
        Aes.Init(blockFromHex(kCbcKey), blockFromHex(kCbcIv));
        QByteArray Data = QByteArray::fromHex(kCbcPlain);
        QVERIFY(Aes.EncryptCbc(Data));
        QCOMPARE(Data.toHex(), QByteArray(kCbcCipher));
    }

    void cbcDecryptMatchesSp80038a()
    {
        // Two calls: the chaining block must carry over from the first to the second.
        TAes128 Aes;
        Aes.Init(blockFromHex(kCbcKey), blockFromHex(kCbcIv));
        const QByteArray Cipher = QByteArray::fromHex(kCbcCipher);
        QByteArray Head = Cipher.left(16);
        // Tail starts with the second cipher block, 5086cb9b..., which yields its plain text only
        // when combined with the first one, 7649abac.... Starting again from the IV would spoil
        // the first 16 bytes of Tail.
        QByteArray Tail = Cipher.mid(16);
        QVERIFY(Aes.DecryptCbc(Head));
        QVERIFY(Aes.DecryptCbc(Tail));
        QCOMPARE((Head + Tail).toHex(), QByteArray(kCbcPlain));
    }

    void cbcRefusesPartialBlocks()
    {
        TAes128 Aes;
        Aes.Init(blockFromHex(kCbcKey), blockFromHex(kCbcIv));
        // 17 bytes: one whole block and one byte over. A version that handled the whole block
        // before noticing the rest would change Data and fail the last comparison.
        QByteArray Data("0123456789abcdefX");
        const QByteArray Before = Data;
        QVERIFY(!Aes.EncryptCbc(Data));
        QVERIFY(!Aes.DecryptCbc(Data));
        QCOMPARE(Data, Before);
    }

    // HexDigits is twice the padded length, without the "$". An empty text still fills one block
    // (32 digits), and so do 15 bytes plus the checksum. 16 bytes need a second block for the
    // checksum (64), and the 34 bytes of the longest text are padded to 48 (96).
    void roundTrip_data()
    {
        QTest::addColumn<QString>("Password");
        QTest::addColumn<QString>("Number");
        QTest::addColumn<bool>("WithSerial");
        QTest::addColumn<QString>("Text");
        QTest::addColumn<int>("HexDigits");

        const QString Pwd = QStringLiteral("1234");
        QTest::newRow("empty text") << Pwd << QStringLiteral("00042") << true << QString() << 32;
        QTest::newRow("15 bytes") << Pwd << QStringLiteral("00042") << true << QStringLiteral("TMA-101 \"abcd\"") + QStringLiteral("x") << 32;
        QTest::newRow("16 bytes") << Pwd << QStringLiteral("00042") << true << QStringLiteral("0123456789abcdef") << 64;
        QTest::newRow("without serial") << Pwd << QStringLiteral("00042") << false << QStringLiteral("ZBR-5 17") << 32;
        QTest::newRow("empty password") << QString() << QStringLiteral("7") << true << QStringLiteral("W1 1") << 32;
        QTest::newRow("long password") << QStringLiteral("0123456789abcdefXYZ") << QStringLiteral("99") << true
                                       << QStringLiteral("IP 192.168.0.1, port 8080 and more") << 96;
        QTest::newRow("cyrillic password") << QStringLiteral("пароль") << QStringLiteral("5") << true << QStringLiteral("A 1") << 32;
    }

    void roundTrip()
    {
        QFETCH(QString, Password);
        QFETCH(QString, Number);
        QFETCH(bool, WithSerial);
        QFETCH(QString, Text);
        QFETCH(int, HexDigits);

        TPacketParser P(true);
        P.SetDevice(device(DvcModel::Pelkan, Password, Number));
        const QString Cipher = P.Encrypt(Text, WithSerial);
        QVERIFY(Cipher.startsWith(QLatin1Char('$')));
        // Encrypt puts "$" in front, while Decrypt is given the digits alone.
        const QString Hex = Cipher.mid(1);
        QCOMPARE(Hex.size(), HexDigits);
        QCOMPARE(Hex, Hex.toLower());
        QCOMPARE(P.Encrypt(Text, WithSerial), Cipher); // fixed vector: no random element
        // Decrypt has to take the padding spaces off again, so spaces at the end of a text could
        // not be told from padding. The rows have none at either end, and trimmed() leaves them as
        // they are.
        QCOMPARE(P.Decrypt(Hex, WithSerial), Text.trimmed());
        QCOMPARE(P.Decrypt(Hex.toUpper(), WithSerial), Text.trimmed());
    }

    void keyFromShortPasswordAndSerial()
    {
        // "abc" repeats with the filler between: abc*abc*abc*abc*; serial 258 = 02 01 00 00.
        TPacketParser P(true);
        P.SetDevice(device(DvcModel::Ramsel, QStringLiteral("abc"), QStringLiteral("258")));
        const QByteArray Repeated = QByteArray("abc") + CipherConfig::kKeyFiller + "abc" + CipherConfig::kKeyFiller
            + "abc" + CipherConfig::kKeyFiller + "abc" + CipherConfig::kKeyFiller;
        TAes128::TBlock Key{};
        // The four serial bytes, lowest first, are XORed over the key again and again. Key[0] is
        // 'a' (0x61) ^ 0x02 = 0x63, Key[1] is 'b' (0x62) ^ 0x01 = 0x63, Key[2] and Key[3] stay as
        // they are, and Key[4] starts over with 0x02.
        for (int I = 0; I < 16; ++I)
            Key[I] = std::uint8_t(Repeated.at(I)) ^ std::uint8_t(I % 4 == 0 ? 0x02 : I % 4 == 1 ? 0x01 : 0x00);
        QCOMPARE(P.Encrypt(QStringLiteral("ZBR-5 17"), true), expectedCipherText("ZBR-5 17", Key));

        // With the serial switched off the number 258 must leave no trace: the key is the repeated
        // password alone.
        TAes128::TBlock PlainKey{};
        for (int I = 0; I < 16; ++I)
            PlainKey[I] = std::uint8_t(Repeated.at(I));
        QCOMPARE(P.Encrypt(QStringLiteral("ZBR-5 17"), false), expectedCipherText("ZBR-5 17", PlainKey));
    }

    // The filler follows each copy of the password and the result is cut at 16 bytes. "7"
    // therefore gives eight pairs "7*", 15 characters leave room for one filler, and from 16
    // characters on no filler fits.
    void keyFromPassword_data()
    {
        QTest::addColumn<QString>("Password");
        QTest::addColumn<QByteArray>("KeyBytes");

        QTest::newRow("one character") << QStringLiteral("7") << QByteArray("7*7*7*7*7*7*7*7*");
        QTest::newRow("15 characters") << QStringLiteral("0123456789abcde") << QByteArray("0123456789abcde*");
        QTest::newRow("16 characters") << QStringLiteral("0123456789abcdef") << QByteArray("0123456789abcdef");
        QTest::newRow("longer: first 16") << QStringLiteral("0123456789abcdefXYZ") << QByteArray("0123456789abcdef");
        // Repeated by characters, cut by bytes: the 16th byte is half of the second "а".
        QTest::newRow("Cyrillic") << QStringLiteral("пароль") << QStringLiteral("пароль*пароль*па").toUtf8().left(16);
    }

    void keyFromPassword()
    {
        QFETCH(QString, Password);
        QFETCH(QByteArray, KeyBytes);
        // Guards the copy below: a longer row would write past the end of Key, and a shorter one
        // would leave zeros in it.
        QCOMPARE(KeyBytes.size(), TAes128::kKeySize);
        TAes128::TBlock Key{};
        std::copy(KeyBytes.begin(), KeyBytes.end(), Key.begin());

        TPacketParser P(true);
        P.SetDevice(device(DvcModel::Pelkan, Password, QStringLiteral("1")));
        QCOMPARE(P.Encrypt(QStringLiteral("TMA-101 5"), false), expectedCipherText("TMA-101 5", Key));
    }

    // Fixed answers catch what expectedCipherText cannot. That helper reads the seed and the IV
    // from CipherConfig, so it follows a change to them, while these rows fail.
    void knownAnswers_data()
    {
        QTest::addColumn<QString>("Password");
        QTest::addColumn<QString>("Number");
        QTest::addColumn<bool>("WithSerial");
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QString>("Hex");

        // Worked out apart from this code, from the message layout and the shared constants.
        QTest::newRow("write") << QStringLiteral("1234") << QStringLiteral("00042") << true << QStringLiteral("ZBR-5 17")
                               << QStringLiteral("27f2756b2666b8960908542cbfb229eb");
        // The number is 0x12345678, so four different non-zero bytes go into the key and a wrong
        // byte order would show. The text has exactly 16 bytes, which pushes the checksum into a
        // second block.
        QTest::newRow("Cyrillic password, two blocks") << QStringLiteral("пароль") << QStringLiteral("305419896") << true
                                                       << QStringLiteral("TMA-101 \"Home 5\"")
                                                       << QStringLiteral("7365b4c4e43f4d9b09ac1437feaf6bb47773eab77991c97f60eb7653e11e91c9");
        QTest::newRow("long password, no serial") << QStringLiteral("0123456789abcdefXYZ") << QStringLiteral("99") << false
                                                  << QStringLiteral("F 1") << QStringLiteral("aef73e4a389ef7c3f452a088d1fc940c");
    }

    void knownAnswers()
    {
        QFETCH(QString, Password);
        QFETCH(QString, Number);
        QFETCH(bool, WithSerial);
        QFETCH(QString, Text);
        QFETCH(QString, Hex);
        TPacketParser P(true);
        P.SetDevice(device(DvcModel::Ramsel, Password, Number));
        QCOMPARE(P.Encrypt(Text, WithSerial), QStringLiteral("$") + Hex);
        QCOMPARE(P.Decrypt(Hex, WithSerial), Text);
    }

    void emptyPasswordKeyIsZeros()
    {
        TPacketParser P(true);
        P.SetDevice(device(DvcModel::Ramsel, QString(), QStringLiteral("16909060"))); // 0x01020304
        TAes128::TBlock Key{};
        QCOMPARE(P.Encrypt(QStringLiteral("x"), false), expectedCipherText("x", Key));
        // Gives 4, 3, 2, 1 over and over: the bytes of 0x01020304 with the lowest first, the same
        // order as for serial 258.
        for (int I = 0; I < 16; ++I)
            Key[I] = std::uint8_t(4 - I % 4);
        QCOMPARE(P.Encrypt(QStringLiteral("x"), true), expectedCipherText("x", Key));
    }

    // One letter makes the whole number count as zero; the digits before it are not used. XOR with
    // zero changes nothing, so the result equals encryption without a serial.
    void serialWithLettersCountsAsZero()
    {
        TPacketParser P(true);
        P.SetDevice(device(DvcModel::Pelkan, QStringLiteral("1234"), QStringLiteral("12A45")));
        const QString WithLetters = P.Encrypt(QStringLiteral("W1 5"), true);
        QCOMPARE(WithLetters, P.Encrypt(QStringLiteral("W1 5"), false));
        P.SetDevice(device(DvcModel::Pelkan, QStringLiteral("1234"), QStringLiteral("12345")));
        // Shows that a numeric serial does change the cipher text; otherwise the comparison above
        // would hold for a parser that ignored serials altogether.
        QVERIFY(P.Encrypt(QStringLiteral("W1 5"), true) != WithLetters);
    }

    void decryptFailures_data()
    {
        QTest::addColumn<QString>("Hex");

        TPacketParser P(true);
        // Password and number must stay the same as in decryptFailures(). With another key the
        // rows would fail for that reason and no longer test the format checks.
        P.SetDevice(device(DvcModel::Pelkan, QStringLiteral("1234"), QStringLiteral("42")));
        const QString Good = P.Encrypt(QStringLiteral("OK"), true).mid(1);

        QTest::newRow("empty") << QString();
        QTest::newRow("not hexadecimal") << QStringLiteral("zzzz");
        QTest::newRow("31 digits") << Good.left(31);
        QTest::newRow("33 digits") << Good + QStringLiteral("0");
        // 24 bytes: an even number of digits, but one and a half blocks.
        QTest::newRow("48 digits") << Good + Good.left(16);
        // The first byte is replaced by one that surely differs: "11" if the text starts with 0,
        // otherwise "00". Length and digits stay valid, so only the checksum can reject the
        // message.
        QTest::newRow("bad checksum") << QString(Good).replace(0, 2, Good.at(0) == QLatin1Char('0') ? QStringLiteral("11") : QStringLiteral("00"));

        // A message whose cipher text starts with a zero digit still decodes to the same bytes
        // without that digit if the decoder fills up odd counts; it must not be accepted.
        for (int I = 0; I < 1000; ++I) {
            // Tries "0", "1", "2" and so on until a cipher text starts with a zero digit, which
            // about one in sixteen does. The row then has 31 digits. If no number gave one, the
            // row would be missing.
            const QString Hex = P.Encrypt(QString::number(I), true).mid(1);
            if (Hex.startsWith(QLatin1Char('0'))) {
                QTest::newRow("leading zero digit dropped") << Hex.mid(1);
                break;
            }
        }
    }

    void decryptFailures()
    {
        QFETCH(QString, Hex);
        TPacketParser P(true);
        P.SetDevice(device(DvcModel::Pelkan, QStringLiteral("1234"), QStringLiteral("42")));
        QCOMPARE(P.Decrypt(Hex, true), QStringLiteral("ERROR 104"));
    }

    // The wrong key shows only through the checksum, as length and digits are in order. Both parts
    // of the key are tried: first the serial is left out, then the password is another one.
    void decryptWithWrongKeyFails()
    {
        TPacketParser P(true);
        P.SetDevice(device(DvcModel::Pelkan, QStringLiteral("1234"), QStringLiteral("42")));
        const QString Hex = P.Encrypt(QStringLiteral("ZBR-5 17"), true).mid(1);
        QCOMPARE(P.Decrypt(Hex, false), QStringLiteral("ERROR 104"));
        P.SetDevice(device(DvcModel::Pelkan, QStringLiteral("4321"), QStringLiteral("42")));
        QCOMPARE(P.Decrypt(Hex, true), QStringLiteral("ERROR 104"));
    }

    void decryptSkipsNonHexAndStopsAtZeroByte()
    {
        TPacketParser P(true);
        P.SetDevice(device(DvcModel::Pelkan, QStringLiteral("1234"), QStringLiteral("42")));
        // The zero byte and "junk" are encrypted, padded and summed like other text, so the
        // checksum holds; the cut comes after decryption.
        const QString Hex = P.Encrypt(QStringLiteral("25") + QChar(0) + QStringLiteral("junk"), true).mid(1);
        QCOMPARE(P.Decrypt(Hex, true), QStringLiteral("25"));
        QString Spaced = Hex;
        // Three extra characters make 35. The message is still accepted, so the digits must be
        // picked out before their number is checked. "zzzz" in the failure rows leaves no digits
        // at all.
        Spaced.insert(16, QStringLiteral(" \r\n"));
        QCOMPARE(P.Decrypt(Spaced, true), QStringLiteral("25"));
    }
};

// Needs no GUI, just a core application. The moc file is included below because a class with
// Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TCipherTest)
#include "tst_cipher.moc"
