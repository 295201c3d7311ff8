// Saving a device to a configuration file and loading it onto the device again, against
// the in-process simulator of each model behind the real USB link and parameter model.

#include "link/MetaTypes.h"
#include "model/ConfigFile.h"
#include "model/ConfigValues.h"
#include "model/ParamNames.h"
#include "model/ParamsJob.h"
#include "model/ValueCodecs.h"
#include "tests/support/ModelLinkRig.h"

#include <QtTest>

#include <memory>

namespace {

// Shared by the simulator and the file in fileOfAnotherModel, where equal serials must give no
// warning.
const QString kSerial = QStringLiteral("00042");

/// A value change made on the device between saving and loading: the first of the two
/// device-form values that differs from what the device holds.
struct TChange {
    QString Name;
    QString A;
    QString B;
};
using TChanges = QList<TChange>;

// Shared ownership lets a test change and inspect the device directly while the rig also uses it.
std::shared_ptr<TSimDevice> device(int Type)
{
    return std::make_shared<TSimDevice>(Type, kSerial, QStringLiteral("1234"));
}

/// The device's values of the file's parameters in model form, which is what a load must
/// bring back (the device may keep a text with or without its quotes).
QMap<QString, QString> heldValues(const TDvcParamsModel &Model, const TSimDevice &Device, const QStringList &Names)
{
    // Takes the values from the simulator's own store, not from the model, so the result does not
    // depend on what was read over the link. FindByCmd is dereferenced unchecked: the names must
    // exist in the schema loaded at the time.
    QMap<QString, QString> Out;
    for (const QString &N : Names)
        Out.insert(N, DecodeReadValue(*Model.FindByCmd(N), Device.Param(N)));
    return Out;
}

// True only when the job ended, no read failed and the session was not interrupted, so callers can
// treat the model as filled for these names.
bool readAll(TModelLinkRig &Rig, const QStringList &Names)
{
    TParamsJob Job(&Rig.Model);
    Job.StartReads(Names);
    if (!TModelLinkRig::Finish(Job))
        return false;
    return Job.Result().Failed == 0 && !Job.Result().Interrupted;
}

// Sends R.Value, the device form, and not FileText, which is for display: for ZBR-2 in
// untickedRowsNotWritten these are "3" and "Круглосуточная". The order of the rows is kept.
QList<TParamsJob::TWrite> writesOf(const QList<TConfigDiffRow> &Rows)
{
    QList<TParamsJob::TWrite> W;
    for (const TConfigDiffRow &R : Rows)
        W << TParamsJob::TWrite{R.Name, R.Value};
    return W;
}

QStringList namesOf(const QList<TConfigDiffRow> &Rows)
{
    QStringList N;
    for (const TConfigDiffRow &R : Rows)
        N << R.Name;
    return N;
}

} // namespace

// Needed for TChanges as a test data column, and placed outside the unnamed namespace because the
// macro specializes a template of Qt's.
Q_DECLARE_METATYPE(TChanges)

class TConfigLoadTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterMetaTypes(); }

    // Two values per parameter make the change certain whatever the simulator starts with: if
    // ZBR-3 holds "2" it becomes "3", otherwise it becomes "2".
    void roundTrip_data()
    {
        QTest::addColumn<int>("Type");
        QTest::addColumn<TChanges>("Changes");
        QTest::newRow("Ramsel") << DvcModel::Ramsel
                                << TChanges{{QStringLiteral("ZBR-3"), QStringLiteral("2"), QStringLiteral("3")},
                                            {QStringLiteral("ZNM-3"), QStringLiteral("\"Sklad\""), QStringLiteral("\"Ofis\"")},
                                            {QStringLiteral("SRE-2"), QStringLiteral("10,0,0,2"), QStringLiteral("10,0,0,3")}};
        QTest::newRow("Tivor-II") << DvcModel::TivorII
                                  << TChanges{{QStringLiteral("M11"), QStringLiteral("555"), QStringLiteral("556")},
                                              {QStringLiteral("I01"), QStringLiteral("1,2,3,4"), QStringLiteral("4,3,2,1")}};
        QTest::newRow("Nemba-III") << DvcModel::NembaIII
                                   << TChanges{{QStringLiteral("B01"), QStringLiteral("12"), QStringLiteral("13")},
                                               {QStringLiteral("X01-2"), QStringLiteral("\"80001234567\""),
                                                QStringLiteral("\"80001234568\"")}};
        QTest::newRow("Pelkan") << DvcModel::Pelkan
                                << TChanges{{QStringLiteral("ZBR-7"), QStringLiteral("2"), QStringLiteral("3")},
                                            {QStringLiteral("ZNM-160"), QStringLiteral("\"Garazh\""), QStringLiteral("\"Dom\"")},
                                            {QStringLiteral("UNA-12"), QStringLiteral("\"Ivanov\""), QStringLiteral("\"Petrov\"")}};
    }

    void roundTrip()
    {
        QFETCH(int, Type);
        QFETCH(TChanges, Changes);
        auto Device = device(Type);
        TModelLinkRig Rig(Device);
        QVERIFY(Rig.Connect());

        // Save: read the whole device, then take what it holds.
        QVERIFY(readAll(Rig, NamesToRead(Rig.Model.RootNode())));
        QStringList Unread;
        const TConfigFile Saved = CaptureConfig(Rig.Model.RootNode(), false, &Unread);
        QVERIFY(Unread.isEmpty());
        QVERIFY(!Saved.Values.isEmpty());
        // Snapshot for the last comparison, limited to the saved names because a load cannot bring
        // back what the file leaves out, such as the omitted secrets.
        const QMap<QString, QString> Before = heldValues(Rig.Model, *Device, Saved.Values.keys());
        for (const QString &Secret : Saved.Omitted)
            QVERIFY(!Saved.Values.contains(Secret));
        QVERIFY(Rig.Close());

        // The device changes meanwhile.
        QStringList Changed;
        for (const TChange &C : Changes) {
            // A parameter missing from the file could not be restored, so a badly chosen row stops
            // here with its name.
            QVERIFY2(Saved.Values.contains(C.Name), qPrintable(C.Name));
            // Changed straight in the simulator, so the model knows nothing of it.
            Device->SetParam(C.Name, Device->Param(C.Name) == C.A ? C.B : C.A);
            Changed << C.Name;
        }

        // Load: a new session reads what the file names, lists exactly the changed rows,
        // writes them all and keeps them with "S".
        Rig.Model.LoadSchema(Type);
        // The fresh read matters: the values from the first session equal the file, and comparing
        // against them would list no rows.
        QVERIFY(readAll(Rig, NamesToRead(Rig.Model, Saved)));
        const TConfigComparison Diff = CompareConfig(Rig.Model, Saved);
        QStringList Listed = namesOf(Diff.Rows);
        // Rows come in the comparison's order and Changed in the table's, so both are sorted and
        // only the set of names counts.
        Listed.sort();
        Changed.sort();
        QCOMPARE(Listed, Changed);
        QVERIFY(Diff.Unknown.isEmpty());
        QVERIFY(Diff.Invalid.isEmpty());
        QVERIFY(Diff.Unread.isEmpty());
        for (const TConfigDiffRow &R : Diff.Rows) {
            QVERIFY(!R.Path.isEmpty());
            // Two equal texts would show the user a row with no visible difference.
            QVERIFY(R.DeviceText != R.FileText);
        }

        TParamsJob Write(&Rig.Model);
        Write.StartWrites(writesOf(Diff.Rows));
        QVERIFY(TModelLinkRig::Finish(Write));
        QCOMPARE(Write.Result().Done, Changed.size());
        QCOMPARE(Write.Result().Failed, 0);
        QVERIFY(Rig.Close());
        // Asked after the session is closed, when no later command of that session could still
        // save the writes.
        QVERIFY(!Device->HasUnsavedWrites());
        Rig.Model.LoadSchema(Type);
        QCOMPARE(heldValues(Rig.Model, *Device, Saved.Values.keys()), Before);
        QVERIFY2(Device->Mistakes().isEmpty(), qPrintable(Device->Mistakes().join(QLatin1Char('\n'))));
    }

    void secretsOnlyWhenAsked()
    {
        auto Device = device(DvcModel::Pelkan);
        // A recognisable value, so that the search through the whole JSON text below would find it
        // under any key.
        Device->SetParam(QStringLiteral("UPW-3"), QStringLiteral("\"4321\""));
        TModelLinkRig Rig(Device);
        QVERIFY(Rig.Connect());
        // Three secrets and one ordinary parameter; ZBR-1 shows that leaving secrets out does not
        // take the rest with them.
        const QStringList Names{QStringLiteral("UPW-3"), QStringLiteral("KEY"), QStringLiteral("UKF-3"),
                                QStringLiteral("ZBR-1")};
        QVERIFY(readAll(Rig, Names));

        const TConfigFile Without = CaptureConfig(Rig.Model.RootNode(), false);
        QVERIFY(!Without.SecretsIncluded);
        for (const QString &Secret : {QStringLiteral("UPW-3"), QStringLiteral("KEY"), QStringLiteral("UKF-3")}) {
            QVERIFY2(Without.Omitted.contains(Secret), qPrintable(Secret));
            QVERIFY(!Without.Values.contains(Secret));
        }
        QVERIFY(!Without.ToJson().contains("4321"));
        QVERIFY(Without.Values.contains(QStringLiteral("ZBR-1")));

        // Captured from the same read as Without, so the flag alone accounts for the difference.
        const TConfigFile With = CaptureConfig(Rig.Model.RootNode(), true);
        QVERIFY(With.SecretsIncluded);
        QVERIFY(With.Omitted.isEmpty());
        QCOMPARE(With.Values.value(QStringLiteral("UPW-3")), QStringLiteral("\"4321\""));
        // Shown, a secret is masked.
        QCOMPARE(ShownValue(*Rig.Model.FindByCmd(QStringLiteral("UPW-3"))), QStringLiteral("****"));
    }

    void untickedRowsNotWritten()
    {
        auto Device = device(DvcModel::Pelkan);
        TModelLinkRig Rig(Device);
        QVERIFY(Rig.Connect());
        TConfigFile File;
        File.DvcType = DvcModel::Pelkan;
        File.Values.insert(QStringLiteral("ZBR-2"), QStringLiteral("3"));
        File.Values.insert(QStringLiteral("ZBR-4"), QStringLiteral("2"));
        // Copied from the device, so this value is equal on both sides and must give no row.
        File.Values.insert(QStringLiteral("ZBR-5"), Device->Param(QStringLiteral("ZBR-5")));
        Device->SetParam(QStringLiteral("ZBR-2"), QStringLiteral("0"));
        Device->SetParam(QStringLiteral("ZBR-4"), QStringLiteral("0"));
        QVERIFY(readAll(Rig, NamesToRead(Rig.Model, File)));
        const TConfigComparison Diff = CompareConfig(Rig.Model, File);
        QCOMPARE(namesOf(Diff.Rows), (QStringList{QStringLiteral("ZBR-2"), QStringLiteral("ZBR-4")}));
        QCOMPARE(Diff.Rows.first().DeviceText, QStringLiteral("Выключена"));
        QCOMPARE(Diff.Rows.first().FileText, QStringLiteral("Круглосуточная"));

        // The installer keeps ZBR-4 as it is.
        TParamsJob Write(&Rig.Model);
        // Passes on the first row only, which is ZBR-2 by the order checked above; ZBR-4 must then
        // keep the "0" set earlier.
        Write.StartWrites(writesOf(Diff.Rows.mid(0, 1)));
        QVERIFY(TModelLinkRig::Finish(Write));
        QVERIFY(Rig.Close());
        QCOMPARE(Device->Param(QStringLiteral("ZBR-2")), QStringLiteral("3"));
        QCOMPARE(Device->Param(QStringLiteral("ZBR-4")), QStringLiteral("0"));
    }

    void unknownAndInvalidNeverWritten()
    {
        auto Device = device(DvcModel::Ramsel);
        TModelLinkRig Rig(Device);
        QVERIFY(Rig.Connect());
        TConfigFile File;
        File.DvcType = DvcModel::Ramsel;
        File.Values.insert(QStringLiteral("XYZ-1"), QStringLiteral("1"));    // no such code
        File.Values.insert(QStringLiteral("ZBR-100"), QStringLiteral("1"));  // zone 100 of 99
        File.Values.insert(QStringLiteral("ZBR-1"), QStringLiteral("9"));    // four items
        File.Values.insert(QStringLiteral("ZNM-1"), QStringLiteral("\"") + QString(40, QLatin1Char('x')) + QStringLiteral("\""));
        // The first part is over 255, so this cannot be an IPv4 address.
        File.Values.insert(QStringLiteral("SRE-1"), QStringLiteral("300,0,0,1"));
        File.Values.insert(QStringLiteral("ZNM-2"), QStringLiteral("\"Café ☺\"")); // not in the code page
        File.Values.insert(QStringLiteral("ZBR-2"), QStringLiteral("2"));
        Device->SetParam(QStringLiteral("ZBR-2"), QStringLiteral("1"));
        // Taken after ZBR-2 was set to "1", so the expected store differs from it in that one
        // entry.
        const QHash<QString, QString> StoreBefore = Device->Params();

        QVERIFY(readAll(Rig, NamesToRead(Rig.Model, File)));
        const TConfigComparison Diff = CompareConfig(Rig.Model, File);
        QCOMPARE(Diff.Unknown, (QStringList{QStringLiteral("XYZ-1"), QStringLiteral("ZBR-100")}));
        // Sorted because the order of Invalid is not part of the check, while Unknown above is
        // compared in the order it comes.
        QStringList Invalid = Diff.Invalid;
        Invalid.sort();
        QCOMPARE(Invalid, (QStringList{QStringLiteral("SRE-1"), QStringLiteral("ZBR-1"), QStringLiteral("ZNM-1"),
                                       QStringLiteral("ZNM-2")}));
        QCOMPARE(namesOf(Diff.Rows), QStringList{QStringLiteral("ZBR-2")});

        TParamsJob Write(&Rig.Model);
        Write.StartWrites(writesOf(Diff.Rows));
        QVERIFY(TModelLinkRig::Finish(Write));
        QVERIFY(Rig.Close());
        QHash<QString, QString> Expected = StoreBefore;
        Expected.insert(QStringLiteral("ZBR-2"), QStringLiteral("2"));
        // Compares the whole store, not just the refused names, so a stray write to any parameter
        // fails the test.
        QCOMPARE(Device->Params(), Expected);
        // An unknown code must not even be asked for: NamesToRead has to drop it before the link
        // sees it.
        QCOMPARE(Rig.Link.CountFrames(QStringLiteral("R XYZ")), 0);
    }

    // Needs no device. A different model gives a reason that names both models, while a different
    // serial or firmware gives one warning each, serial first.
    void fileOfAnotherModel()
    {
        TConfigFile File;
        File.DvcType = DvcModel::Ramsel;
        File.Serial = kSerial;
        File.Firmware = QStringLiteral("1.00");
        QVERIFY(FileMismatch(File, DvcModel::Ramsel).isEmpty());
        const QString Why = FileMismatch(File, DvcModel::Pelkan);
        QVERIFY(Why.contains(QStringLiteral("УОО Рамсел")));
        QVERIFY(Why.contains(QStringLiteral("УОО Пелкан")));
        QVERIFY(FileWarnings(File, kSerial, QStringLiteral("1.00")).isEmpty());
        const QStringList W = FileWarnings(File, QStringLiteral("00043"), QStringLiteral("1.01"));
        QCOMPARE(W.size(), 2);
        QVERIFY(W.first().contains(QStringLiteral("00043")));
        QVERIFY(W.last().contains(QStringLiteral("1.01")));
    }

    void failedWritesCounted()
    {
        auto Device = device(DvcModel::TivorII);
        TModelLinkRig Rig(Device);
        QVERIFY(Rig.Connect());
        // The device refuses each write but the link stays up, so the job must run to its end:
        // both names in NotDone, none done, and not interrupted.
        Device->SetRefused(QStringLiteral("W"), true);
        TParamsJob Write(&Rig.Model);
        Write.StartWrites({{QStringLiteral("M11"), QStringLiteral("321")}, {QStringLiteral("M12"), QStringLiteral("1")}});
        QVERIFY(TModelLinkRig::Finish(Write));
        QCOMPARE(Write.NotDone(), (QStringList{QStringLiteral("M11"), QStringLiteral("M12")}));
        QCOMPARE(Write.Result().Done, 0);
        QVERIFY(!Write.Result().Interrupted);
    }

    void cancelStopsAfterCommandUnderWay()
    {
        auto Device = device(DvcModel::Pelkan);
        TModelLinkRig Rig(Device);
        QVERIFY(Rig.Connect());
        // The model must offer at least 200 names; with fewer, the check of Total below would
        // fail.
        const QStringList Names = NamesToRead(Rig.Model.RootNode()).mid(0, 200);
        TParamsJob Job(&Rig.Model);
        int Progress = 0;
        QObject::connect(&Job, &TParamsJob::SignProgress, &Job, [&](int Done, int Total, qint64) {
            Progress = Done;
            // Inside the lambda a failed QCOMPARE returns from the lambda alone; the failure is
            // still recorded, but the job goes on.
            QCOMPARE(Total, 200);
            // Cancels from within the job's own signal, after the fifth read is reported and
            // before the job can finish the list.
            if (Done == 5)
                Job.Cancel();
        });
        Job.StartReads(Names);
        QVERIFY(TModelLinkRig::Finish(Job));
        QVERIFY(Job.Result().Cancelled);
        QCOMPARE(Progress, 5);
        // Gives a sixth read time to show up; counting at once could miss a command sent late.
        QTest::qWait(300);
        QCOMPARE(Rig.Link.CountFrames(QStringLiteral("R ")), 5);
    }
};

QTEST_GUILESS_MAIN(TConfigLoadTest)
#include "tst_configload.moc"
