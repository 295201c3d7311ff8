// How the Nemba-III's Low Energy characteristics carry the commands and their values.
#include "link/CmdData.h"
#include "link/LeMapping.h"
#include "link/LinkTypes.h"

#include <QBluetoothUuid>
#include <QtTest>

// The mapping is tested as plain functions, without a Bluetooth adapter or a device. Tests with a
// _data partner run once per row, and the rows double as a table of the accepted and refused
// forms.
class TLeMappingTest : public QObject {
    Q_OBJECT
private slots:
    // The number fills the last digits of an otherwise zero UUID, padded with zeros and in lower
    // case: 0x0105 ends in 000105 and 0x60AB0F in 60ab0f.
    void characteristicUuids_data()
    {
        QTest::addColumn<int>("CharId");
        QTest::addColumn<QString>("Uuid");
        QTest::newRow("version") << int(kLeCharVersion) << QStringLiteral("{00000000-0000-0000-0000-000000430100}");
        QTest::newRow("login") << int(kLeCharLogin) << QStringLiteral("{00000000-0000-0000-0000-000000430500}");
        QTest::newRow("zero-padded") << 0x0105 << QStringLiteral("{00000000-0000-0000-0000-000000000105}");
        QTest::newRow("letters") << 0x60AB0F << QStringLiteral("{00000000-0000-0000-0000-00000060ab0f}");
    }

    void characteristicUuids()
    {
        QFETCH(int, CharId);
        QFETCH(QString, Uuid);
        QCOMPARE(LeCharUuidText(CharId), Uuid);
        // Qt turns malformed text into a null UUID, so this proves that the text is usable and not
        // merely equal to the expected one.
        QVERIFY(!QBluetoothUuid(Uuid).isNull());
    }

    // The largest number accepted has six hex digits, 0xFFFFFF; 0x1000000 is the first beyond it.
    // The empty text gives a null UUID, so a caller can detect the refusal after the conversion
    // too.
    void outOfRangeNumberNamesNoCharacteristic()
    {
        QVERIFY(LeCharUuidText(0x1000000).isEmpty());
        QVERIFY(LeCharUuidText(-1).isEmpty());
        QVERIFY(QBluetoothUuid(LeCharUuidText(-1)).isNull());
    }

    // Command codes match whole and case-sensitively: "r" is not Read, and "GR" does not count
    // because of its last letter. Unknown and empty codes both give Unsupported.
    void actions()
    {
        QCOMPARE(LeActionFor(QStringLiteral("R")), TLeAction::Read);
        QCOMPARE(LeActionFor(QStringLiteral("V")), TLeAction::Version);
        QCOMPARE(LeActionFor(QStringLiteral("W")), TLeAction::Write);
        QCOMPARE(LeActionFor(QStringLiteral("S")), TLeAction::Save);
        for (const char *Cmd : {"D", "J", "GR", "MK", "r", ""})
            QCOMPARE(LeActionFor(QLatin1String(Cmd)), TLeAction::Unsupported);
    }

    void encode_data()
    {
        QTest::addColumn<QString>("Value");
        QTest::addColumn<int>("Format");
        QTest::addColumn<QByteArray>("Bytes");
        QTest::addColumn<int>("Error");

        // Kept as an int because the type streamed into a row must be exactly that of its column;
        // the casts in the rows below serve the same purpose.
        const int Address = CmdFormat::Address;
        QTest::newRow("address") << QStringLiteral("192,168,0,1") << Address << QByteArray::fromHex("c0a80001") << 0;
        QTest::newRow("address with spaces") << QStringLiteral(" 10 , 0,0 ,255") << Address << QByteArray::fromHex("0a0000ff") << 0;
        // Only the first four items are used, while fewer than four are an error. Spaces around an
        // item are allowed, but an empty item is not taken as zero.
        QTest::newRow("extra items ignored") << QStringLiteral("1,2,3,4,5") << Address << QByteArray::fromHex("01020304") << 0;
        QTest::newRow("item of 300") << QStringLiteral("192,168,0,300") << Address << QByteArray() << 106;
        QTest::newRow("negative item") << QStringLiteral("192,-1,0,1") << Address << QByteArray() << 106;
        QTest::newRow("word item") << QStringLiteral("192,x,0,1") << Address << QByteArray() << 106;
        QTest::newRow("empty item") << QStringLiteral("192,,0,1") << Address << QByteArray() << 106;
        QTest::newRow("too few items") << QStringLiteral("192,168") << Address << QByteArray() << 106;
        QTest::newRow("byte") << QStringLiteral("200") << int(CmdFormat::Byte) << QByteArray::fromHex("c8") << 0;
        QTest::newRow("save trigger") << QStringLiteral("00") << int(CmdFormat::Byte) << QByteArray(1, '\0') << 0;
        // 8080 is 0x1F90, sent low byte first as 90 1f. The range follows the format: 200 fits a
        // byte and 300 does not, and 65536 is one more than a word can hold.
        QTest::newRow("word, little-endian") << QStringLiteral("8080") << int(CmdFormat::Word) << QByteArray::fromHex("901f") << 0;
        QTest::newRow("byte of 300") << QStringLiteral("300") << int(CmdFormat::Byte) << QByteArray() << 106;
        QTest::newRow("word of 65536") << QStringLiteral("65536") << int(CmdFormat::Word) << QByteArray() << 106;
        QTest::newRow("number that is no number") << QStringLiteral("abc") << int(CmdFormat::Word) << QByteArray() << 106;
        QTest::newRow("text") << QStringLiteral("Дом 5") << int(CmdFormat::Text) << QStringLiteral("Дом 5").toUtf8() << 0;
        QTest::newRow("text loses its quotes") << QStringLiteral("\"my \"net\"\"") << int(CmdFormat::Text) << QByteArray("my net") << 0;
        // Empty text is never sent as an empty value. Quotes are removed first, so a value of
        // nothing but quotes ends up as the same zero byte.
        QTest::newRow("empty text is one zero byte") << QString() << int(CmdFormat::Text) << QByteArray(1, '\0') << 0;
        QTest::newRow("only quotes") << QStringLiteral("\"\"") << int(CmdFormat::Text) << QByteArray(1, '\0') << 0;
    }

    void encode()
    {
        QFETCH(QString, Value);
        QFETCH(int, Format);
        QFETCH(QByteArray, Bytes);
        QFETCH(int, Error);
        // The old content shows that the output is replaced and not appended to, and that it is
        // cleared when encoding fails, since the error rows expect empty bytes.
        QByteArray Out("stale");
        QCOMPARE(LeEncodeValue(Value, quint16(Format), Out), Error);
        QCOMPARE(Out, Bytes);
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("Bytes");
        QTest::addColumn<int>("Format");
        QTest::addColumn<QString>("Value");

        const int Address = CmdFormat::Address;
        QTest::newRow("address") << QByteArray::fromHex("c0a80001") << Address << QStringLiteral("192,168,0,1");
        QTest::newRow("address, longer value") << QByteArray::fromHex("0a000001ff") << Address << QStringLiteral("10,0,0,1");
        // Short input is treated by format: an address needs all four bytes and otherwise gives
        // empty text, while a number makes do with what is there, so one byte 2a reads as 42 and
        // no bytes as 0. Surplus bytes are ignored in both.
        QTest::newRow("address, short read") << QByteArray::fromHex("c0a800") << Address << QString();
        QTest::newRow("byte") << QByteArray::fromHex("c8") << int(CmdFormat::Byte) << QStringLiteral("200");
        QTest::newRow("word") << QByteArray::fromHex("901f") << int(CmdFormat::Word) << QStringLiteral("8080");
        QTest::newRow("word, one byte read") << QByteArray::fromHex("2a") << int(CmdFormat::Word) << QStringLiteral("42");
        QTest::newRow("byte, longer value") << QByteArray::fromHex("0102") << int(CmdFormat::Byte) << QStringLiteral("1");
        QTest::newRow("nothing read") << QByteArray() << int(CmdFormat::Word) << QStringLiteral("0");
        QTest::newRow("text") << QStringLiteral("Дом 5").toUtf8() << int(CmdFormat::Text) << QStringLiteral("Дом 5");
        // The length is given because a plain literal would end at the zero byte and leave nothing
        // behind it to ignore.
        QTest::newRow("text up to the zero byte") << QByteArray("net\0junk", 8) << int(CmdFormat::Text) << QStringLiteral("net");
        // Encoding strips quotes and decoding does not, so text with quotes does not survive a
        // round trip.
        QTest::newRow("text keeps quotes") << QByteArray("a\"b") << int(CmdFormat::Text) << QStringLiteral("a\"b");
        QTest::newRow("zero byte only") << QByteArray(1, '\0') << int(CmdFormat::Text) << QString();
    }

    void decode()
    {
        QFETCH(QByteArray, Bytes);
        QFETCH(int, Format);
        QFETCH(QString, Value);
        QCOMPARE(LeDecodeValue(Bytes, quint16(Format)), Value);
    }

    // Low byte first, 2c 01 is 0x012C, that is 300; the single byte 2c is 44.
    void characteristicCount()
    {
        // Two bytes little-endian; a one-byte value is taken as it is.
        QCOMPARE(LeDecodeValue(QByteArray::fromHex("2c01"), CmdFormat::Word), QStringLiteral("300"));
        QCOMPARE(LeDecodeValue(QByteArray::fromHex("2c"), CmdFormat::Word), QStringLiteral("44"));
    }

    // Acceptance needs exactly "OK" in upper case, and only zero bytes may follow it. An empty
    // reply or an echo of the password counts as a refusal.
    void login_data()
    {
        QTest::addColumn<QByteArray>("Reply");
        QTest::addColumn<bool>("Accepted");
        QTest::newRow("OK") << QByteArray("OK") << true;
        QTest::newRow("OK and zero") << QByteArray("OK\0\0", 4) << true;
        QTest::newRow("ok") << QByteArray("ok") << false;
        QTest::newRow("OK and more") << QByteArray("OK1") << false;
        QTest::newRow("password echoed") << QByteArray("1234") << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }

    void login()
    {
        QFETCH(QByteArray, Reply);
        QFETCH(bool, Accepted);
        QCOMPARE(LeLoginAccepted(Reply), Accepted);
    }

    // Unlike a text value, a password keeps its quotes, since they may be part of it. An empty
    // password is still sent as one zero byte.
    void loginValue()
    {
        QCOMPARE(LeLoginValue(QStringLiteral("па\"1")), QStringLiteral("па\"1").toUtf8());
        QCOMPARE(LeLoginValue(QString()), QByteArray(1, '\0'));
    }
};

QTEST_GUILESS_MAIN(TLeMappingTest)
#include "tst_lemapping.moc"
