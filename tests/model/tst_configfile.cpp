// Configuration files: what is written reads back the same, and anything damaged, of the
// wrong type, too large or too new is refused with a message and leaves nothing behind.

#include "model/ConfigFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Baseline for the tests below. It builds a fresh, equal object on each call, so a test can
// compare a loaded file with a new example() instead of keeping the one it saved. FormatVersion
// and SecretsIncluded stay at their defaults.
TConfigFile example()
{
    TConfigFile F;
    F.Program = QStringLiteral("korvisa-device 1.0");
    F.DvcType = 4;
    F.ModelName = QStringLiteral("Pelkan");
    F.Firmware = QStringLiteral("1.00");
    F.Serial = QStringLiteral("00042");
    F.Saved = QDateTime(QDate(2026, 12, 21), QTime(10, 30, 0), Qt::UTC);
    F.Omitted = QStringList{QStringLiteral("UPW-1"), QStringLiteral("KEY")};
    F.Values.insert(QStringLiteral("ZBR-5"), QStringLiteral("3"));
    // The quotes belong to the value, so writing it needs JSON escaping, and the inner text is
    // outside ASCII.
    F.Values.insert(QStringLiteral("ZNM-5"), QStringLiteral("\"Склад «Север»\""));
    F.Values.insert(QStringLiteral("SRE-2"), QStringLiteral("10,0,0,1"));
    return F;
}

/// The example with one top-level field replaced.
QByteArray withField(const QString &Key, const QJsonValue &Value)
{
    // Edits the parsed object, not the text, so the result is still well-formed JSON and a refusal
    // must come from the check on that field.
    QJsonObject O = QJsonDocument::fromJson(example().ToJson()).object();
    // QJsonValue::Undefined asks for a missing key, which is a different case from a key of the
    // wrong type.
    if (Value.isUndefined())
        O.remove(Key);
    else
        O.insert(Key, Value);
    return QJsonDocument(O).toJson();
}

// The category covers U+0000 to U+001F and U+007F to U+009F, so both the escape and the bell used
// in the rows below count.
bool hasControl(const QString &Text)
{
    for (const QChar C : Text)
        if (C.category() == QChar::Other_Control)
            return true;
    return false;
}

} // namespace

class TConfigFileTest : public QObject {
    Q_OBJECT
private slots:
    void roundTrip()
    {
        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("pelkan.json"));
        QString Error;
        QVERIFY2(example().Save(Path, &Error), qPrintable(Error));
        TConfigFile Back;
        QVERIFY2(TConfigFile::Load(Path, Back, &Error), qPrintable(Error));
        const TConfigFile F = example();
        QCOMPARE(Back.FormatVersion, TConfigFile::kFormatVersion);
        QCOMPARE(Back.Program, F.Program);
        QCOMPARE(Back.DvcType, F.DvcType);
        QCOMPARE(Back.ModelName, F.ModelName);
        QCOMPARE(Back.Firmware, F.Firmware);
        QCOMPARE(Back.Serial, F.Serial);
        QCOMPARE(Back.Saved, F.Saved);
        QCOMPARE(Back.SecretsIncluded, false);
        QCOMPARE(Back.Omitted, F.Omitted);
        QCOMPARE(Back.Values, F.Values);

        // UTF-8 text a person can read, with the marker first-class.
        QFile File(Path);
        QVERIFY(File.open(QIODevice::ReadOnly));
        const QByteArray Bytes = File.readAll();
        QVERIFY(Bytes.contains("\"korvisa-device-config\""));
        QVERIFY(Bytes.contains(QStringLiteral("Склад").toUtf8()));
    }

    void saveReplacesWholeFileOrNothing()
    {
        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("cfg.json"));
        QString Error;
        QVERIFY(example().Save(Path, &Error));
        TConfigFile Second = example();
        // ZBR-6 is not in example(), so the second file holds four values; a count of three after
        // loading would mean the first file was still there.
        Second.Values.insert(QStringLiteral("ZBR-6"), QStringLiteral("1"));
        QVERIFY(Second.Save(Path, &Error));
        TConfigFile Back;
        QVERIFY(TConfigFile::Load(Path, Back, &Error));
        QCOMPARE(Back.Values.size(), 4);
        // No temporary file is left beside it.
        QCOMPARE(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("cfg.json")});

        // A folder that cannot take the file gives a message, and no file appears.
        const QString Missing = Dir.filePath(QStringLiteral("no/such/folder/cfg.json"));
        QVERIFY(!example().Save(Missing, &Error));
        QVERIFY(!Error.isEmpty());
        QVERIFY(!QFileInfo::exists(Missing));
    }

    void whatALoadRefusesStaysOutOfTheSave_data()
    {
        QTest::addColumn<QString>("field");  ///< "firmware", "serial", or a value's name
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("listed"); ///< how the line that tells of it begins
        // One character over the limit is the shortest text that must be taken out.
        QTest::newRow("value too long") << "ZNM-6" << QString(TConfigFile::kMaxValueChars + 1, QLatin1Char('A'))
                                        << "ZNM-6: ";
        QTest::newRow("value with an escape") << "ZNM-6" << QStringLiteral("\"A\x1b[2JB\"") << "ZNM-6: ";
        // A name of 33 letters is expected to be listed by its first 32, so the row holds whether
        // or not the line shows the last one.
        QTest::newRow("name too long") << QString(33, QLatin1Char('N')) << "1" << QString(32, QLatin1Char('N'));
        // The expected text has a real backslash: the bell must be listed as the four visible
        // characters \x07, not as itself.
        QTest::newRow("name with a control character") << QStringLiteral("ZBR\x07-1") << "1" << "ZBR\\x07-1: ";
        QTest::newRow("firmware too long") << "firmware" << QString(TConfigFile::kMaxTextChars + 1, QLatin1Char('1'))
                                           << "версия прошивки: ";
        QTest::newRow("serial with an escape") << "serial" << QStringLiteral("4\x1b[2J2") << "серийный номер: ";
    }
    // Puts one unstorable item into a good file, takes it out, then saves and loads the rest. The
    // load is the real check: whatever TakeOutUnstorable leaves in must be something the reader
    // accepts.
    void whatALoadRefusesStaysOutOfTheSave()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, listed);
        TConfigFile F = example();
        // A field name without a branch here ends up in Values as a parameter name, so a row for
        // another text field needs its own branch.
        if (field == QLatin1String("firmware"))
            F.Firmware = text;
        else if (field == QLatin1String("serial"))
            F.Serial = text;
        else
            F.Values.insert(field, text);
        const QStringList Out = F.TakeOutUnstorable();
        QCOMPARE(Out.size(), 1);
        QVERIFY2(Out.first().startsWith(listed), qPrintable(Out.first()));
        QVERIFY(!hasControl(Out.first()));
        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("kept.json"));
        QString Error;
        QVERIFY(F.Save(Path, &Error));
        TConfigFile Back;
        QVERIFY2(TConfigFile::Load(Path, Back, &Error), qPrintable(Error));
        // The names inserted by the rows are new to example(), so taking the bad one out must give
        // back exactly its three values.
        QCOMPARE(Back.Values, example().Values);
    }

    void saveStaysWithinTheReadersSize()
    {
        TConfigFile F = example();
        // Lengths run from kMaxValueChars down to six less and then repeat, so no value is too
        // long by itself and only the total can force a removal. The count of 4100 must stay high
        // enough to pass kMaxFileBytes; the check that Out is not empty fails if the limits
        // outgrow it.
        for (int I = 0; I < 4100; ++I)
            F.Values.insert(QStringLiteral("ZNM-%1").arg(I + 100), QString(TConfigFile::kMaxValueChars - I % 7, QLatin1Char('A')));
        const QStringList Out = F.TakeOutUnstorable();
        QVERIFY(!Out.isEmpty());
        QVERIFY(F.ToJson().size() <= TConfigFile::kMaxFileBytes);
        TConfigFile Back;
        QString Error;
        QVERIFY2(TConfigFile::FromJson(F.ToJson(), Back, &Error), qPrintable(Error));
        // The longest went first; the short ones all stay.
        QCOMPARE(Back.Values.value(QStringLiteral("ZBR-5")), QStringLiteral("3"));
        QVERIFY(Out.first().startsWith(QStringLiteral("ZNM-")));
    }

    // Each row pairs damaged bytes with a fragment the message must contain. Where one field or
    // value is wrong, the fragment is mostly its name, so the user can find it.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("Bytes");
        QTest::addColumn<QString>("Message");
        const QByteArray Good = example().ToJson();
        QTest::newRow("truncated") << Good.left(Good.size() / 2) << QStringLiteral("повреждён");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("повреждён");
        QTest::newRow("array") << QByteArray("[1,2]") << QStringLiteral("повреждён");
        QTest::newRow("no marker") << withField(QStringLiteral("format"), QJsonValue::Undefined)
                                   << QStringLiteral("не файл настроек");
        // Counted from the constant, so the row still means "too new" after the format moves on.
        QTest::newRow("newer format") << withField(QStringLiteral("formatVersion"), TConfigFile::kNewestFormatVersion + 1)
                                      << QStringLiteral("более новой версией");
        QTest::newRow("format as text") << withField(QStringLiteral("formatVersion"), QStringLiteral("1"))
                                        << QStringLiteral("formatVersion");
        // JSON has a single number type, so a whole number has to be checked for; plain conversion
        // to int would drop the fraction.
        QTest::newRow("fractional format") << withField(QStringLiteral("formatVersion"), 1.5)
                                           << QStringLiteral("formatVersion");
        QTest::newRow("model as text") << withField(QStringLiteral("model"), QStringLiteral("Pelkan"))
                                       << QStringLiteral("model");
        QTest::newRow("negative model") << withField(QStringLiteral("model"), -4) << QStringLiteral("model");
        QTest::newRow("serial as number") << withField(QStringLiteral("serial"), 42) << QStringLiteral("serial");
        QTest::newRow("no firmware") << withField(QStringLiteral("firmware"), QJsonValue::Undefined)
                                     << QStringLiteral("firmware");
        QTest::newRow("secrets as text") << withField(QStringLiteral("secretsIncluded"), QStringLiteral("yes"))
                                         << QStringLiteral("secretsIncluded");
        QTest::newRow("omitted numbers") << withField(QStringLiteral("omitted"), QJsonArray{1, 2})
                                         << QStringLiteral("omitted");
        QTest::newRow("values as list") << withField(QStringLiteral("values"), QJsonArray{QStringLiteral("3")})
                                        << QStringLiteral("values");
        QTest::newRow("value as number") << withField(QStringLiteral("values"), QJsonObject{{QStringLiteral("ZBR-5"), 3}})
                                         << QStringLiteral("ZBR-5");
        // The carriage return is followed by text shaped like a write command, and the value must
        // be refused whole, not cut at the line end.
        QTest::newRow("value with line end")
            << withField(QStringLiteral("values"), QJsonObject{{QStringLiteral("ZNM-5"), QStringLiteral("a\r#W KEY 1")}})
            << QStringLiteral("ZNM-5");
        // There is no code to name here, so the general wording is expected.
        QTest::newRow("empty code") << withField(QStringLiteral("values"), QJsonObject{{QString(), QStringLiteral("1")}})
                                    << QStringLiteral("неверное значение");
        QTest::newRow("long value")
            << withField(QStringLiteral("values"),
                         QJsonObject{{QStringLiteral("ZNM-5"), QString(TConfigFile::kMaxValueChars + 1, QLatin1Char('x'))}})
            << QStringLiteral("ZNM-5");
        QByteArray Huge = Good;
        // Trailing spaces are legal in JSON, so the text still parses and size is the one reason
        // left to refuse it.
        Huge.append(QByteArray(int(TConfigFile::kMaxFileBytes), ' '));
        QTest::newRow("huge") << Huge << QStringLiteral("слишком большой");
    }

    void refused()
    {
        QFETCH(QByteArray, Bytes);
        QFETCH(QString, Message);
        TConfigFile Out;
        // A marker in the caller's object: after a refusal it must still be there, and Values must
        // still be empty, even when the fault lies in the last field read.
        Out.Serial = QStringLiteral("untouched");
        QString Error;
        QVERIFY(!TConfigFile::FromJson(Bytes, Out, &Error));
        QVERIFY2(Error.contains(Message), qPrintable(Error));
        QCOMPARE(Out.Serial, QStringLiteral("untouched"));
        QVERIFY(Out.Values.isEmpty());
    }

    void hugeFileRefusedUnread()
    {
        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("huge.json"));
        QFile File(Path);
        QVERIFY(File.open(QIODevice::WriteOnly));
        // The content is not JSON either, so the message tells which check came first: "too large"
        // is expected, not "damaged".
        QVERIFY(File.resize(TConfigFile::kMaxFileBytes * 4));
        File.close();
        TConfigFile Out;
        QString Error;
        QVERIFY(!TConfigFile::Load(Path, Out, &Error));
        QVERIFY(Error.contains(QStringLiteral("слишком большой")));
        // Error still holds the previous message, so this passes only if Load replaces it.
        QVERIFY(!TConfigFile::Load(Dir.filePath(QStringLiteral("missing.json")), Out, &Error));
        QVERIFY(Error.contains(QStringLiteral("Не удалось открыть")));
    }
};

QTEST_GUILESS_MAIN(TConfigFileTest)
#include "tst_configfile.moc"
