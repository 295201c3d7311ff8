// Configurations kept without a device: a new one of each model, files opened as a device
// (refused whole when damaged, too large, foreign or newer; single values the schema refuses
// listed and not loaded), saving what the virtual device was written, templates.

#include "link/DeviceNames.h"
#include "link/MetaTypes.h"
#include "link/VirtualDevice.h"
#include "model/ConfigFile.h"
#include "model/ConfigValues.h"
#include "model/OfflineConfig.h"
#include "model/ParamNames.h"
#include "model/SchemaLoader.h"
#include "tests/support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

/// A small Pelkan configuration as the program writes one.
TConfigFile pelkanFile()
{
    // Kind is not set, and the tests rely on that: the JSON made from this is a configuration in
    // the first layout, without a template marker. Tests copy it and change single fields, so its
    // three values are also the base of their counts, such as 3 + 1 edited row = 4 in
    // openedTemplateStaysATemplate.
    TConfigFile F;
    F.DvcType = 4;
    F.ModelName = QStringLiteral("Pelkan");
    F.Firmware = QStringLiteral("1.00");
    F.Serial = QStringLiteral("00042");
    // UPW-1 is named here and has no entry in Values, the form a password takes when it is left
    // out of a file. openedFileAnswersWithItsValuesAndSavesItsEdits later writes this row and
    // expects its name to leave the list.
    F.Omitted = QStringList{QStringLiteral("UPW-1")};
    F.Values.insert(QStringLiteral("ZBR-5"), QStringLiteral("3"));
    // Texts are kept in the device form, with the quotes inside the value, and addresses as four
    // numbers joined by commas. A test that compares a text has to include the quotes.
    F.Values.insert(QStringLiteral("ZNM-5"), QStringLiteral("\"Sklad\""));
    F.Values.insert(QStringLiteral("SRE-2"), QStringLiteral("10,0,0,1"));
    return F;
}

QJsonObject objectOf(const QByteArray &Bytes)
{
    return QJsonDocument::fromJson(Bytes).object();
}

// Parses the file, sets one field and writes it out again. An existing key is replaced and a new
// one added, so calls can be nested to change two fields, as the "newer kind" row does with
// formatVersion and kind.
QByteArray withField(const QByteArray &Bytes, const QString &Key, const QJsonValue &Value)
{
    QJsonObject O = objectOf(Bytes);
    O.insert(Key, Value);
    return QJsonDocument(O).toJson();
}

} // namespace

// Qt Test runs the private slots one after another; a slot ending in _data fills the table whose
// rows are passed to the slot of the same name without the ending. The tests work in memory or in
// a temporary directory of their own, so none depends on files left by another.
class TOfflineConfigTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterMetaTypes(); }

    void newConfigurationHoldsEveryWritableParameterAtItsFactoryValue_data()
    {
        QTest::addColumn<int>("DvcType");
        QTest::newRow("Ramsel") << 1;
        QTest::newRow("Tivor-II") << 2;
        QTest::newRow("Nemba-III") << 3;
        QTest::newRow("Pelkan") << 4;
    }
    // Builds the expected list from a schema tree loaded here, not from the configuration itself,
    // and then checks that Content and the virtual device agree with it.
    void newConfigurationHoldsEveryWritableParameterAtItsFactoryValue()
    {
        QFETCH(int, DvcType);
        const std::unique_ptr<TOfflineConfig> C = TOfflineConfig::CreateNew(DvcType);
        QVERIFY(C);
        TParamNode Root;
        LoadDeviceSchema(Root, DvcType);
        const QHash<QString, QString> Factory = SchemaDefaults(DvcType);
        QStringList Writable;
        QSet<QString> DeviceOwn;
        ForEachSavedParam(Root, [&](const TParamNode &N) {
            Writable << CommandName(N);
            if (IsDeviceOwnParam(N))
                DeviceOwn.insert(CommandName(N));
        });
        // Guards the comparison below: with an empty tree and an empty configuration both lists
        // would match and the test would prove nothing.
        QVERIFY(Writable.size() > 10);

        const TConfigFile F = C->Content();
        QCOMPARE(F.DvcType, DvcType);
        QVERIFY(!F.IsTemplate());
        QVERIFY(F.Serial.isEmpty());
        // Every writable parameter is in it, each once: in the values at its factory value,
        // or, a password, key or bound sensor made at the device, named as left out.
        QStringList Held = F.Values.keys() + F.Omitted;
        // Values and omitted names are joined in an order that need not be that of the tree walk,
        // so both sides are sorted first. A name in both Values and Omitted would stand twice in
        // Held and fail the comparison.
        Held.sort();
        Writable.sort();
        QCOMPARE(Held, Writable);
        for (auto It = F.Values.constBegin(); It != F.Values.constEnd(); ++It) {
            QVERIFY2(!DeviceOwn.contains(It.key()), qPrintable(It.key()));
            QCOMPARE(It.value(), Factory.value(It.key()));
        }
        QCOMPARE(QSet<QString>(F.Omitted.begin(), F.Omitted.end()), DeviceOwn);
        // Passwords and keys are missing from the content only; the device's table, compared next,
        // has to match the factory table in full, with neither a row less nor a row more.
        QVERIFY(!F.SecretsIncluded);
        // The virtual device answers every row of the tree, at factory values.
        QCOMPARE(C->Device()->Values(), Factory);
        QVERIFY(!C->IsModified());
        QCOMPARE(C->Caption(), QStringLiteral("Новая конфигурация · ") + DeviceFullName(unsigned(DvcType)));
    }

    void noConfigurationOfAModelWithoutSchema()
    {
        QVERIFY(!TOfflineConfig::CreateNew(0));
        QVERIFY(!TOfflineConfig::CreateNew(5));
    }

    void openedFileAnswersWithItsValuesAndSavesItsEdits()
    {
        // Follows one configuration through open, edit, save and reading back. The steps build on
        // each other: the modified flag and the signal count at one step depend on the steps
        // before it.
        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("site-12.json"));
        QVERIFY(pelkanFile().Save(Path, nullptr));
        QString Error;
        const std::unique_ptr<TOfflineConfig> C = TOfflineConfig::Open(Path, &Error);
        QVERIFY2(C, qPrintable(Error));
        QCOMPARE(C->Caption(), QStringLiteral("Файл: site-12.json · УОО Пелкан"));
        QCOMPARE(C->Problems().size(), 0);
        TVirtualDevice *D = C->Device();
        QCOMPARE(D->Value(QStringLiteral("ZNM-5")), QStringLiteral("\"Sklad\""));
        // A row the file does not hold reads as the factory has it.
        QCOMPARE(D->Value(QStringLiteral("ZBR-6")), SchemaDefaults(4).value(QStringLiteral("ZBR-6")));

        // The spy is attached after the file is opened, so the counts below hold only what the
        // edits and the save emit.
        QSignalSpy Modified(C.get(), &TOfflineConfig::SignModified);
        TCmdData W(QStringLiteral("W"), QStringLiteral("ZBR-6"));
        W.Value = QStringLiteral("2");
        QCOMPARE(D->Answer(W).Error, 0);
        W.Prm = QStringLiteral("ZNM-5");
        W.Value = QStringLiteral("\"Office\"");
        QCOMPARE(D->Answer(W).Error, 0);
        QVERIFY(C->IsModified());
        // Two edits, one signal: it tells that the modified state turned, not that a value was
        // written. The save below turns the state back and brings the count to 2.
        QCOMPARE(Modified.count(), 1);
        QCOMPARE(C->EditedNames(), (QStringList{QStringLiteral("ZBR-6"), QStringLiteral("ZNM-5")}));
        // Unsaved edits do not count as a change on disk, because the question is whether the file
        // still is what this configuration last read or wrote.
        QVERIFY(!C->ChangedOnDisk());

        QVERIFY2(C->Save(Path, &Error), qPrintable(Error));
        QVERIFY(!C->IsModified());
        QCOMPARE(Modified.count(), 2);
        TConfigFile Back;
        QVERIFY(TConfigFile::Load(Path, Back, &Error));
        // The file's rows with the edits over them, and the one edited row it did not hold.
        TConfigFile Expected = pelkanFile();
        // Only ZBR-6 joins the three rows the file had, giving four. The device can answer for the
        // whole tree, but its other factory rows must not flow into the file.
        Expected.Values.insert(QStringLiteral("ZBR-6"), QStringLiteral("2"));
        Expected.Values.insert(QStringLiteral("ZNM-5"), QStringLiteral("\"Office\""));
        QCOMPARE(Back.Values, Expected.Values);
        QCOMPARE(Back.Omitted, Expected.Omitted);
        QCOMPARE(Back.Serial, Expected.Serial);
        QCOMPARE(Back.Firmware, Expected.Firmware);
        QVERIFY(!Back.SecretsIncluded);
        // The save has changed the bytes since the file was opened, so Save has to renew what
        // ChangedOnDisk compares against; otherwise the program's own write would look like
        // someone else's.
        QVERIFY(!C->ChangedOnDisk());

        // A password set offline goes in, is no longer named as left out, and says so.
        W.Prm = QStringLiteral("UPW-1");
        W.Value = QStringLiteral("\"2468\"");
        QCOMPARE(D->Answer(W).Error, 0);
        const TConfigFile Now = C->Content();
        QCOMPARE(Now.Values.value(QStringLiteral("UPW-1")), QStringLiteral("\"2468\""));
        QVERIFY(Now.Omitted.isEmpty());
        QVERIFY(Now.SecretsIncluded);
    }

    void configurationKeptElsewhereOpensUnderItsNameUntilSaved()
    {
        TConfigFile Kept = pelkanFile();
        Kept.Values.insert(QStringLiteral("ZBR-6"), QStringLiteral("9")); // the schema refuses it
        const std::unique_ptr<TOfflineConfig> C =
            TOfflineConfig::FromConfig(Kept, QStringLiteral("Снимок от 12.03.2025 10:15"));
        QVERIFY(C);
        QCOMPARE(C->Title(), QStringLiteral("Снимок от 12.03.2025 10:15"));
        QVERIFY(C->Path().isEmpty());
        QVERIFY(!C->ChangedOnDisk());
        QCOMPARE(C->Device()->Value(QStringLiteral("ZNM-5")), QStringLiteral("\"Sklad\""));
        QCOMPARE(C->Problems().size(), 1);
        // The refused 9 is not in the device, which answers with the factory value instead; the
        // kept value stays outside the tree until the save below writes it back.
        QCOMPARE(C->Device()->Value(QStringLiteral("ZBR-6")), SchemaDefaults(4).value(QStringLiteral("ZBR-6")));

        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("kept.json"));
        QString Error;
        QVERIFY2(C->Save(Path, &Error), qPrintable(Error));
        QCOMPARE(C->Title(), QStringLiteral("kept.json"));
        TConfigFile Back;
        QVERIFY(TConfigFile::Load(Path, Back, &Error));
        QCOMPARE(Back.Values.value(QStringLiteral("ZNM-5")), QStringLiteral("\"Sklad\""));
        QCOMPARE(Back.Values, Kept.Values); // a refused value goes back as it was kept

        TConfigFile Foreign = pelkanFile();
        Foreign.DvcType = 5;
        QVERIFY(!TOfflineConfig::FromConfig(Foreign, QStringLiteral("x")));
    }

    void fileChangedOnDiskIsNoticed()
    {
        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("site.json"));
        QVERIFY(pelkanFile().Save(Path, nullptr));
        const std::unique_ptr<TOfflineConfig> C = TOfflineConfig::Open(Path, nullptr);
        QVERIFY(C);
        QVERIFY(!C->ChangedOnDisk());
        // Another program writes the file: other bytes, even of the same size.
        QByteArray Bytes = BytesOf(Path);
        // Both words have five letters, so the size stays the same and a check by size alone would
        // miss the change.
        Bytes.replace("Sklad", "Skald");
        QVERIFY(WriteBytes(Path, Bytes));
        QVERIFY(C->ChangedOnDisk());
        // Gone since: nothing of anyone's would be overwritten.
        QVERIFY(QFile::remove(Path));
        QVERIFY(!C->ChangedOnDisk());
        // A new configuration has no file yet.
        QVERIFY(!TOfflineConfig::CreateNew(4)->ChangedOnDisk());
    }

    // Whatever a file holds that the schema cannot take stays out of the tree, each value
    // with its row and why; saving writes it back as it was, untouched.
    void refusedValuesAreListedAndNotLoaded()
    {
        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("site.json"));
        TConfigFile F = pelkanFile();
        F.Values.insert(QStringLiteral("ZBR-7"), QStringLiteral("9"));                   // past the list
        F.Values.insert(QStringLiteral("TMZ"), QStringLiteral("99"));                    // past the limit
        F.Values.insert(QStringLiteral("ZNM-7"), QStringLiteral("\"") + QString(40, QLatin1Char('x')) + QStringLiteral("\""));
        F.Values.insert(QStringLiteral("SRE-3"), QStringLiteral("10,0,0,300"));          // not an address
        F.Values.insert(QStringLiteral("XYZ-1"), QStringLiteral("1"));                   // no such row
        F.Values.insert(QStringLiteral("TMD-201"), QStringLiteral("\"21.5\""));          // a live value
        QVERIFY(F.Save(Path, nullptr));
        QString Error;
        const std::unique_ptr<TOfflineConfig> C = TOfflineConfig::Open(Path, &Error);
        QVERIFY2(C, qPrintable(Error));

        // A map keyed by row name puts the problems in sorted order, so the comparison with the
        // expected names does not depend on the order in which they were listed.
        QMap<QString, TOfflineConfig::TProblem> P;
        for (const TOfflineConfig::TProblem &R : C->Problems())
            P.insert(R.Name, R);
        QCOMPARE(P.keys(), (QStringList{QStringLiteral("SRE-3"), QStringLiteral("TMD-201"), QStringLiteral("TMZ"),
                                        QStringLiteral("XYZ-1"), QStringLiteral("ZBR-7"), QStringLiteral("ZNM-7")}));
        // Path is the trail of captions from the top of the tree to the row, as a user would look
        // for it: for ZBR-7 it goes through zone 7 and ends with the row's caption without a
        // number.
        QCOMPARE(P.value(QStringLiteral("ZBR-7")).Path, QStringLiteral("Датчики › Зоны охраны › Зона 7 › Рубеж"));
        QVERIFY2(P.value(QStringLiteral("ZBR-7")).Reason.contains(QStringLiteral("нет пункта с номером 9")),
                 qPrintable(P.value(QStringLiteral("ZBR-7")).Reason));
        QVERIFY(P.value(QStringLiteral("TMZ")).Reason.contains(QStringLiteral("от -48 до 48")));
        QVERIFY(P.value(QStringLiteral("ZNM-7")).Reason.contains(QStringLiteral("длиннее")));
        QVERIFY(P.value(QStringLiteral("SRE-3")).Reason.contains(QStringLiteral("адрес")));
        // An unknown name has no node in the tree, so there is no trail of captions to show.
        QVERIFY(P.value(QStringLiteral("XYZ-1")).Path.isEmpty());
        QVERIFY(P.value(QStringLiteral("XYZ-1")).Reason.contains(QStringLiteral("нет у этой модели")));
        QVERIFY(P.value(QStringLiteral("TMD-201")).Reason.contains(QStringLiteral("не записывается")));

        const QHash<QString, QString> Factory = SchemaDefaults(4);
        for (const QString &Name : {QStringLiteral("ZBR-7"), QStringLiteral("TMZ"), QStringLiteral("ZNM-7"),
                                    QStringLiteral("SRE-3"), QStringLiteral("TMD-201")})
            QCOMPARE(C->Device()->Value(Name), Factory.value(Name));
        QVERIFY(!C->Device()->HasValue(QStringLiteral("XYZ-1")));
        QCOMPARE(C->Device()->Value(QStringLiteral("ZBR-5")), QStringLiteral("3"));

        const QString Copy = Dir.filePath(QStringLiteral("copy.json"));
        QVERIFY(C->Save(Copy, &Error));
        TConfigFile Back;
        QVERIFY(TConfigFile::Load(Copy, Back, &Error));
        // Nine rows come back, three good and six refused, so opening and saving a file loses none
        // of what the schema could not take.
        QCOMPARE(Back.Values, F.Values);
    }

    void badFilesOpenNothingAndStayUntouched_data()
    {
        QTest::addColumn<QByteArray>("Bytes");
        QTest::addColumn<QString>("Message");
        const QByteArray Good = pelkanFile().ToJson();
        QTest::newRow("damaged") << Good.left(Good.size() / 2) << QStringLiteral("повреждён");
        QByteArray Huge = Good;
        // Spaces after the closing brace leave the JSON valid, so size alone makes this file bad:
        // it is kMaxFileBytes plus the length of the good file.
        Huge.append(QByteArray(int(TConfigFile::kMaxFileBytes), ' '));
        QTest::newRow("oversized") << Huge << QStringLiteral("слишком большой");
        QTest::newRow("foreign") << QByteArray("{\"name\": \"site\", \"values\": {\"ZBR-5\": \"3\"}}")
                                 << QStringLiteral("не файл настроек");
        QTest::newRow("newer format")
            << withField(Good, QStringLiteral("formatVersion"), TConfigFile::kNewestFormatVersion + 1)
            << QStringLiteral("более новой версией");
        // An unknown kind in layout 2 is expected to read as the work of a newer program, while
        // the next row, with a kind in the first layout, expects a message that names the field.
        QTest::newRow("newer kind") << withField(withField(Good, QStringLiteral("formatVersion"), 2),
                                                 QStringLiteral("kind"), QStringLiteral("site-plan"))
                                    << QStringLiteral("более новой версией");
        QTest::newRow("template in the old layout") << withField(Good, QStringLiteral("kind"), QStringLiteral("template"))
                                                    << QStringLiteral("kind");
        QTest::newRow("unknown model") << withField(Good, QStringLiteral("model"), 9)
                                       << QStringLiteral("не знает (код модели 9)");
        QTest::newRow("no model") << withField(Good, QStringLiteral("model"), 0) << QStringLiteral("код модели 0");
    }
    void badFilesOpenNothingAndStayUntouched()
    {
        QFETCH(QByteArray, Bytes);
        QFETCH(QString, Message);
        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("bad.json"));
        QVERIFY(WriteBytes(Path, Bytes));
        // Taken before the file is opened, so that the comparison at the end shows a rewrite even
        // if the bytes came out the same.
        const QDateTime Written = QFileInfo(Path).lastModified();
        QString Error;
        QVERIFY(!TOfflineConfig::Open(Path, &Error));
        QVERIFY2(Error.contains(Message), qPrintable(Error));
        QCOMPARE(BytesOf(Path), Bytes);
        QCOMPARE(QFileInfo(Path).lastModified(), Written);
        // The folder must hold the one file it had: a backup or a temporary file left by a refused
        // open would show here.
        QCOMPARE(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("bad.json")});
    }

    // A template is a subset of the values, with its own marker in a layout the program's
    // older versions refuse as newer; configurations keep the layout they all read.
    void templateCarriesItsRowsAndAMarkerOlderVersionsRefuse()
    {
        TParamNode Root;
        LoadDeviceSchema(Root, 4);
        // Values as read from a device: every parameter at its factory value.
        const QHash<QString, QString> Factory = SchemaDefaults(4);
        // A std::function, because the lambda calls itself and needs a variable with a known type
        // to capture. It walks the whole tree and fills only the saved parameters, marking them
        // Valid.
        std::function<void(TParamNode &)> Fill = [&](TParamNode &N) {
            for (TParamNode *Child : N.Children) {
                if (IsSavedParam(*Child)) {
                    Child->Value = Factory.value(CommandName(*Child));
                    Child->State = Valid;
                }
                Fill(*Child);
            }
        };
        Fill(Root);
        const QStringList Names{QStringLiteral("ZBR-1"), QStringLiteral("ZSN-1"), QStringLiteral("UPW-2"),
                                QStringLiteral("PTP-3")};
        // Of the four names, ZSN-1 and UPW-2 are the device's own. With false as the last argument
        // they are named in Omitted, and only the other two carry values.
        TConfigFile T = CaptureTemplate(Root, Names, false);
        T.DvcType = 4;
        // The serial is set so that its absence from the JSON below is the doing of ToJson and not
        // of an empty field.
        T.Serial = QStringLiteral("00042");
        T.Firmware = QStringLiteral("1.00");
        QCOMPARE(T.Values.keys(), (QStringList{QStringLiteral("PTP-3"), QStringLiteral("ZBR-1")}));
        QCOMPARE(T.Omitted, (QStringList{QStringLiteral("ZSN-1"), QStringLiteral("UPW-2")}));

        const QJsonObject O = objectOf(T.ToJson());
        QVERIFY(O.value(QStringLiteral("formatVersion")).toInt() > TConfigFile::kFormatVersion);
        QCOMPARE(O.value(QStringLiteral("kind")).toString(), QStringLiteral("template"));
        QVERIFY(!O.contains(QStringLiteral("serial")));
        TConfigFile Back;
        QString Error;
        QVERIFY2(TConfigFile::FromJson(T.ToJson(), Back, &Error), qPrintable(Error));
        QVERIFY(Back.IsTemplate());
        QVERIFY(Back.Serial.isEmpty());
        QCOMPARE(Back.Values, T.Values);

        // A configuration is written in the first layout, without the marker.
        const QJsonObject Config = objectOf(pelkanFile().ToJson());
        QCOMPARE(Config.value(QStringLiteral("formatVersion")).toInt(), TConfigFile::kFormatVersion);
        QVERIFY(!Config.contains(QStringLiteral("kind")));
        // Asked for, the device's own values go in too.
        QCOMPARE(CaptureTemplate(Root, Names, true).Values.size(), 4);
    }

    void openedTemplateStaysATemplate()
    {
        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("zones.json"));
        TConfigFile T = pelkanFile();
        T.Kind = TConfigFile::Template;
        QVERIFY(T.Save(Path, nullptr));
        const std::unique_ptr<TOfflineConfig> C = TOfflineConfig::Open(Path, nullptr);
        QVERIFY(C);
        QVERIFY(C->IsTemplate());
        QCOMPARE(C->Caption(), QStringLiteral("Шаблон: zones.json · УОО Пелкан"));
        TCmdData W(QStringLiteral("W"), QStringLiteral("ZBR-9"));
        W.Value = QStringLiteral("1");
        C->Device()->Answer(W);
        QVERIFY(C->Save(Path, nullptr));
        TConfigFile Back;
        QVERIFY(TConfigFile::Load(Path, Back, nullptr));
        QVERIFY(Back.IsTemplate());
        // Its rows, and the row edited: nothing of the rest of the tree.
        QCOMPARE(Back.Values.size(), 4);
        QCOMPARE(Back.Values.value(QStringLiteral("ZBR-9")), QStringLiteral("1"));
    }
};

// Runs the tests with a core application and no windows. The moc include after it is needed
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TOfflineConfigTest)
#include "tst_offlineconfig.moc"
