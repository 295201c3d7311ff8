// The devices' code page, Windows-1251, byte for byte: every byte value reads as the one
// character of the table below and writes back as the same byte, on either Qt. Under Qt 5 the
// table is also checked against Qt's own Windows-1251 codec, for every byte and for every
// character of the basic plane, which the program used before it kept a table of its own.

#include "link/DeviceText.h"

#include <QtTest>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

namespace {

// The characters of the bytes 0x80-0xFF, as Windows-1251 assigns them; 0x98, which it leaves
// open, reads as U+0098.
const char16_t kUpper[] =
    u"ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏ" // 80-8F
    u"ђ‘’“”•–—\u0098™љ›њќћџ" // 90-9F
    u"\u00A0ЎўЈ¤Ґ¦§Ё©Є«¬\u00AD®Ї" // A0-AF
    u"°±Ііґµ¶·ё№є»јЅѕї" // B0-BF
    u"АБВГДЕЖЗИЙКЛМНОП" // C0-CF
    u"РСТУФХЦЧШЩЪЫЬЭЮЯ" // D0-DF
    u"абвгдежзийклмноп" // E0-EF
    u"рстуфхцчшщъыьэюя" // F0-FF
    ;

QByteArray everyByte()
{
    QByteArray All;
    for (int B = 0; B < 256; ++B)
        All.append(char(B));
    return All;
}

QString hex(const QByteArray &Bytes)
{
    return QString::fromLatin1(Bytes.toHex(' '));
}

} // namespace

class TestCodePage : public QObject {
    Q_OBJECT
private slots:
    void everyByteReadsAsItsCharacter()
    {
        QCOMPARE(int(sizeof(kUpper) / sizeof(kUpper[0])), 128 + 1);
        for (int B = 0; B < 256; ++B) {
            const QChar Want = B < 0x80 ? QChar(B) : QChar(kUpper[B - 0x80]);
            const QString Got = DeviceString(QByteArray(1, char(B)));
            QVERIFY2(Got == QString(Want), qPrintable(QStringLiteral("byte %1 reads as %2").arg(B, 2, 16).arg(Got)));
        }
        QCOMPARE(DeviceString(everyByte()).size(), 256);
    }

    void everyCharacterWritesAsItsByte()
    {
        const QString All = DeviceString(everyByte());
        QCOMPARE(DeviceBytes(All), everyByte());
        QCOMPARE(CharsOutsideCodePage(All), QString());
        for (int B = 0x80; B < 256; ++B)
            QCOMPARE(DeviceBytes(QString(QChar(kUpper[B - 0x80]))), QByteArray(1, char(B)));
    }

    void textBothWays_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("ASCII and controls") << QStringLiteral("#W ZNM-1 \"a,b\"\r\n\t")
                                            << QByteArray("#W ZNM-1 \"a,b\"\r\n\t");
        QTest::newRow("NUL inside") << QString(QChar(0)) + QStringLiteral("x") << QByteArray("\0x", 2);
        QTest::newRow("Cyrillic") << QStringLiteral("Склад-2 ёЁ ЙЩЪЫЬЭЮЯ яю")
                                  << QByteArray("\xd1\xea\xeb\xe0\xe4-2 \xb8\xa8 \xc9\xd9\xda\xdb\xdc\xdd\xde\xdf \xff\xfe");
        QTest::newRow("Ukrainian and Belarusian") << QStringLiteral("ЇїІіЄєҐґЎў")
                                                  << QByteArray("\xaf\xbf\xb2\xb3\xaa\xba\xa5\xb4\xa1\xa2");
        QTest::newRow("punctuation") << QStringLiteral("«№5» – — „…“ €™")
                                     << QByteArray("\xab\xb9" "5\xbb \x96 \x97 \x84\x85\x93 \x88\x99");
    }
    void textBothWays()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(hex(DeviceBytes(text)), hex(bytes));
        QCOMPARE(DeviceString(bytes), text);
        QCOMPARE(CharsOutsideCodePage(text), QString());
    }

    void charactersOutsideBecomeOneQuestionMarkEach_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("outside");
        const QString Smile = QString::fromUcs4(U"\U0001F600");
        QTest::newRow("Latin letters with marks") << QStringLiteral("Café é") << QByteArray("Caf? ?")
                                                  << QStringLiteral("é");
        QTest::newRow("a sign") << QStringLiteral("a☺b") << QByteArray("a?b") << QStringLiteral("☺");
        QTest::newRow("outside the basic plane, whole") << QStringLiteral("a") + Smile + QStringLiteral("b")
                                                        << QByteArray("a?b") << Smile;
        QTest::newRow("a lone high surrogate") << QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b")
                                               << QByteArray("a?b") << QString(QChar(0xD83D));
        QTest::newRow("a lone low surrogate") << QString(QChar(0xDE00)) << QByteArray("?")
                                              << QString(QChar(0xDE00));
        QTest::newRow("a zero-width space") << QStringLiteral("a\u200Bb") << QByteArray("a?b")
                                            << QStringLiteral("\u200B");
        QTest::newRow("each once, in order") << QStringLiteral("☺é☺") << QByteArray("???") << QStringLiteral("☺é");
    }
    void charactersOutsideBecomeOneQuestionMarkEach()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, outside);
        QCOMPARE(DeviceBytes(text), bytes);
        QCOMPARE(CharsOutsideCodePage(text), outside);
    }

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    void sameAsQtsOwnCodec()
    {
        QTextCodec *Codec = QTextCodec::codecForName("Windows-1251");
        QVERIFY(Codec);
        for (int B = 0; B < 256; ++B) {
            const QByteArray Byte(1, char(B));
            QCOMPARE(DeviceString(Byte), Codec->toUnicode(Byte));
        }
        QCOMPARE(DeviceString(everyByte()), Codec->toUnicode(everyByte()));
        // Every character of the basic plane (surrogates, halves of a pair, apart): what the
        // codec can write is written the same, what it cannot is outside the code page.
        int Carried = 0;
        for (int U = 0; U < 0x10000; ++U) {
            if (U >= 0xD800 && U < 0xE000)
                continue;
            const QString Ch{QChar(ushort(U))};
            if (Codec->canEncode(Ch)) {
                ++Carried;
                QVERIFY2(DeviceBytes(Ch) == Codec->fromUnicode(Ch), qPrintable(QString::number(U, 16)));
                QVERIFY2(CharsOutsideCodePage(Ch).isEmpty(), qPrintable(QString::number(U, 16)));
            } else {
                QVERIFY2(CharsOutsideCodePage(Ch) == Ch, qPrintable(QString::number(U, 16)));
            }
        }
        QCOMPARE(Carried, 256);
    }
#endif
};

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
