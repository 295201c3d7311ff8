// One connection as the register keeps it, with the parameter model behind a responder:
// the device, each write with what its read-back showed, secrets only as changed, a
// snapshot without secrets, the journal records and the files; nothing without a register.

#include "link/LinkTypes.h"
#include "model/DvcParamsModel.h"
#include "model/ValueCodecs.h"
#include "register/Register.h"
#include "register/SessionRecorder.h"
#include "tests/support/ParamResponder.h"
#include "tests/support/RegisterFiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

TDvcSelInfo tivor(const QString &Serial)
{
    TDvcSelInfo DI;
    DI.DvcType = DvcModel::TivorII;
    DI.Number = Serial;
    DI.Link = DvcLinkUSB;
    return DI;
}

} // namespace

// The directory is not emptied between tests, so each register file needs a name of its own. A
// reused name would bring in the devices and sessions of an earlier test.
class TestSessionRecorder : public QObject {
    Q_OBJECT

    QTemporaryDir Dir;

private slots:
    void aConnectionIsRecordedWithItsWritesAndSnapshot()
    {
        const QString Path = Dir.filePath(QStringLiteral("one.sqlite"));
        TRegister Reg;
        QVERIFY(Reg.Open(Path));
        TDvcParamsModel Model;
        Model.LoadSchema(DvcModel::TivorII);
        TParamResponder Device(&Model);
        Device.Store.insert(QStringLiteral("B04"), QStringLiteral("50"));
        Device.Store.insert(QStringLiteral("M02"), QStringLiteral("3"));
        // The device holds text values in quotes, while the editor hands them over without.
        Device.Store.insert(QStringLiteral("G02"), QStringLiteral("\"oldsecret\""));
        // Whatever is written to M02, the device keeps 4. This is how a write that is accepted but
        // not obeyed is produced.
        Device.StoresOther.insert(QStringLiteral("M02"), QStringLiteral("4"));
        TSessionRecorder Rec(&Model, &Reg);
        connect(&Model, &TDvcParamsModel::SignWriteConfirmed, &Rec, &TSessionRecorder::OnWriteConfirmed);
        // Having an open register is not enough; recording starts with Begin.
        QVERIFY(!Rec.IsRecording());

        Rec.Begin(tivor(QStringLiteral("T-77")), QStringLiteral("2.05"));
        QVERIFY(Rec.IsRecording());
        QCOMPARE(Rec.Problem(), QString());
        // The serial number was given, so the device is recorded within Begin and its id can be
        // used at once.
        const std::optional<TRegisterDevice> D = Reg.Device(Rec.DeviceId());
        QVERIFY(D);
        QCOMPARE(D->Serial, QStringLiteral("T-77"));
        QCOMPARE(D->Firmware, QStringLiteral("2.05"));
        QCOMPARE(D->Link, int(DvcLinkUSB));
        QCOMPARE(D->Connections, 1);

        // The three values are read before they are written. The model has to know the old value
        // for the entry to say that B04 went from 50 to 60.
        for (const char *Cmd : {"B04", "M02", "G02"}) {
            const QModelIndex Row = Model.IndexOf(Model.FindByCmd(QLatin1String(Cmd)));
            Model.data(Row, ValueTextsRole);
            QTRY_VERIFY(Model.data(Row, ReadyRole).toBool());
        }
        QVERIFY(Model.SetParamValueByCmd(QStringLiteral("B04"), QStringLiteral("60")));
        QVERIFY(Model.SetParamValueByCmd(QStringLiteral("M02"), QStringLiteral("5")));
        QVERIFY(Model.SetParamValue(Model.IndexOf(Model.FindByCmd(QStringLiteral("G02"))), QStringLiteral("newsecret"),
                                    QString()));
        // Confirmations arrive through the event loop, so the count is asked for again and again.
        // value(0) gives an empty session while the list has none, where first() would not be
        // allowed.
        QTRY_COMPARE(Rec.Sessions().value(0).Entries.size(), 3);
        const QList<THistoryEntry> E = Rec.Sessions().first().Entries;
        QCOMPARE(E.at(0).Cmd, QStringLiteral("B04"));
        QCOMPARE(E.at(0).OldValue, QStringLiteral("50"));
        QCOMPARE(E.at(0).NewValue, QStringLiteral("60"));
        QCOMPARE(E.at(0).Check, TWriteCheck::Verified);
        // 5 was written and 4 came back, so the entry keeps both the mismatch and the value the
        // device really has.
        QCOMPARE(E.at(1).Check, TWriteCheck::Mismatch);
        QCOMPARE(E.at(1).DeviceValue, QStringLiteral("4"));
        // The entry says that the secret was changed and how the check went, but neither the old
        // nor the new text.
        QVERIFY(E.at(2).Secret);
        QVERIFY(E.at(2).OldValue.isEmpty() && E.at(2).NewValue.isEmpty());

        QVERIFY(Rec.TakeSnapshot(SnapshotReason::ReadAll));
        const QList<TSnapshotInfo> S = Reg.Snapshots(Rec.DeviceId());
        QCOMPARE(S.size(), 1);
        TConfigFile Kept;
        QVERIFY(Reg.Snapshot(S.first().Id, Kept, nullptr));
        QCOMPARE(Kept.Serial, QStringLiteral("T-77"));
        QCOMPARE(Kept.Firmware, QStringLiteral("2.05"));
        QCOMPARE(Kept.Values.value(QStringLiteral("B04")), QStringLiteral("60"));
        // The snapshot holds what the device reported, 4, and not the 5 that was asked for.
        QCOMPARE(Kept.Values.value(QStringLiteral("M02")), QStringLiteral("4"));
        QVERIFY(!Kept.SecretsIncluded);
        // A secret left out is named in the list, so a reader can tell a value withheld from one
        // that was never read.
        QVERIFY(Kept.Omitted.contains(QStringLiteral("G02")));

        Rec.JournalRead({{QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC), QStringLiteral("01-12-26 10:00:00 xphn xnew Тревога")}});
        QCOMPARE(Reg.Journal(Rec.DeviceId(), 10).size(), 1);
        Rec.FileWritten(FileKind::Report, Dir.filePath(QStringLiteral("r.pdf")));
        QCOMPARE(Reg.Files(Rec.DeviceId()).size(), 1);

        // A secret never reaches the register's files, neither value.
        Reg.Close();
        const QByteArray Bytes = RegisterBytes(Path);
        // Without this check, reading no bytes at all would let the two searches below pass.
        QVERIFY(!Bytes.isEmpty());
        QVERIFY(!Bytes.contains("newsecret"));
        QVERIFY(!Bytes.contains("oldsecret"));
    }

    void secretsReachTheRegisterOnlyAsChanged_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<QString>("held");    ///< as the device holds it
        QTest::addColumn<QString>("written"); ///< as the editor gives it
        // The held value has its quotes and the written one does not, as each side really gives
        // it.
        QTest::newRow("GPRS password") << int(DvcModel::TivorII) << "G02" << "\"oldsecret\"" << "newsecret";
        // A bound key's code is as secret as a password.
        QTest::newRow("bound key code") << int(DvcModel::Pelkan) << "UKF-3" << "7350912" << "6620418";
    }
    void secretsReachTheRegisterOnlyAsChanged()
    {
        QFETCH(int, type);
        QFETCH(QString, cmd);
        QFETCH(QString, held);
        QFETCH(QString, written);
        // The file is named after the device type. Two rows of one type would share a register and
        // the serial number S-1, and the second would then find two sessions where one is
        // expected.
        const QString Path = Dir.filePath(QStringLiteral("secret-%1.sqlite").arg(type));
        TRegister Reg;
        QVERIFY(Reg.Open(Path));
        TDvcParamsModel Model;
        Model.LoadSchema(type);
        TParamResponder Device(&Model);
        Device.Store.insert(cmd, held);
        TSessionRecorder Rec(&Model, &Reg);
        connect(&Model, &TDvcParamsModel::SignWriteConfirmed, &Rec, &TSessionRecorder::OnWriteConfirmed);
        TDvcSelInfo DI = tivor(QStringLiteral("S-1"));
        // The helper always gives a Tivor-II, so the type of the row is put over it and must match
        // the loaded schema.
        DI.DvcType = type;
        Rec.Begin(DI, QString());
        const QModelIndex Row = Model.IndexOf(Model.FindByCmd(cmd));
        Model.data(Row, ValueTextsRole);
        QTRY_VERIFY(Model.data(Row, ReadyRole).toBool());
        QVERIFY(Model.SetParamValueByCmd(cmd, written));
        QTRY_COMPARE(Rec.Sessions().size(), 1);
        const THistoryEntry E = Rec.Sessions().first().Entries.first();
        QVERIFY(E.Secret);
        QCOMPARE(E.Cmd, cmd);
        QCOMPARE(E.Check, TWriteCheck::Verified);
        QVERIFY(E.OldValue.isEmpty() && E.NewValue.isEmpty());
        // Taken so that the search of the bytes also covers what a snapshot stores, not only the
        // entry of the change.
        QVERIFY(Rec.TakeSnapshot(SnapshotReason::ReadAll));
        Reg.Close();
        const QByteArray Bytes = RegisterBytes(Path);
        // The quotes are removed first. With them, a secret stored without quotes would not be
        // found.
        QVERIFY(!Bytes.contains(Unquote(held).toUtf8()));
        QVERIFY(!Bytes.contains(written.toUtf8()));
    }

    void aSecondConnectionIsASecondSession()
    {
        TRegister Reg;
        QVERIFY(Reg.Open(Dir.filePath(QStringLiteral("two.sqlite"))));
        TDvcParamsModel Model;
        Model.LoadSchema(DvcModel::TivorII);
        TSessionRecorder Rec(&Model, &Reg);
        // Built by hand and passed straight to the recorder, so the sessions can be tested without
        // a device behind the model.
        TParamChange C;
        C.Cmd = QStringLiteral("B04");
        C.NewValue = QStringLiteral("1");
        C.Check = TWriteCheck::Verified;
        Rec.Begin(tivor(QStringLiteral("9")), QString());
        Rec.OnWriteConfirmed(C);
        // The call that follows has no connection to belong to and must be dropped, not saved up
        // for the next one.
        Rec.End();
        // Nothing is recorded between connections.
        Rec.OnWriteConfirmed(C);
        // The start times of the two sessions are compared with a strict greater-than, so they
        // must differ.
        QTest::qWait(5);
        Rec.Begin(tivor(QStringLiteral("9")), QString());
        Rec.OnWriteConfirmed(C);
        // The list covers earlier connections of the same device as well, newest first.
        QCOMPARE(Rec.Sessions().size(), 2);
        QVERIFY(Rec.Sessions().at(0).Start() > Rec.Sessions().at(1).Start());
        QCOMPARE(Reg.Device(Rec.DeviceId())->Connections, 2);
    }

    void aTivorIsKnownByItsFactoryNumberReadFirst()
    {
        TRegister Reg;
        QVERIFY(Reg.Open(Dir.filePath(QStringLiteral("tivor.sqlite"))));
        TDvcParamsModel Model;
        Model.LoadSchema(DvcModel::TivorII);
        TParamResponder Device(&Model);
        Device.Store.insert(QStringLiteral("I02"), QStringLiteral("\"T2-000777\""));
        Device.Store.insert(QStringLiteral("B04"), QStringLiteral("50"));
        // The answer to I02 is held back until Release, which stretches the time in which the
        // device is not yet known.
        Device.HeldNames.insert(QStringLiteral("I02"));
        TSessionRecorder Rec(&Model, &Reg);
        connect(&Model, &TDvcParamsModel::SignWriteConfirmed, &Rec, &TSessionRecorder::OnWriteConfirmed);
        // The USB link tells no serial number of a Tivor-II.
        Rec.Begin(tivor(QString()), QStringLiteral("1.00"));
        // Without a serial number the recorder cannot say which device this is. It asks for I02
        // itself, once and at once, and waits for the answer.
        QVERIFY(!Rec.IsRecording());
        QCOMPARE(Device.SentOf(QStringLiteral("R")).size(), 1);
        QCOMPARE(Device.SentOf(QStringLiteral("R")).first().Prm, QStringLiteral("I02"));
        // What happens meanwhile waits for the device to be known.
        const QModelIndex Row = Model.IndexOf(Model.FindByCmd(QStringLiteral("B04")));
        Model.data(Row, ValueTextsRole);
        QTRY_VERIFY(Model.data(Row, ReadyRole).toBool());
        QVERIFY(Model.SetParamValueByCmd(QStringLiteral("B04"), QStringLiteral("60")));
        // Waits until the model shows the write as done while I02 is still held, so the
        // confirmation certainly came before the serial number.
        QTRY_COMPARE(Row.data(WriteMarkRole).toInt(), int(WrittenMark));
        // No nameless device is put in the register in the meantime.
        QCOMPARE(Reg.DeviceCount(), 0);
        Device.Release();
        QTRY_VERIFY(Rec.IsRecording());
        // The number is taken without the quotes the device sends around it.
        QCOMPARE(Rec.Serial(), QStringLiteral("T2-000777"));
        QCOMPARE(Reg.FindDevice(DvcModel::TivorII, QStringLiteral("T2-000777")), Rec.DeviceId());
        // The write confirmed during the wait is entered once the device is known, so it is
        // neither lost nor doubled.
        QCOMPARE(Rec.Sessions().value(0).Entries.size(), 1);
        QCOMPARE(Rec.Sessions().first().Entries.first().NewValue, QStringLiteral("60"));
    }

    void withoutARegisterNothingIsRecordedAndThatIsSaid()
    {
        TDvcParamsModel Model;
        Model.LoadSchema(DvcModel::TivorII);
        // Never opened, as when the register file could not be used. The recorder must bear this
        // without failing.
        TRegister Closed;
        TSessionRecorder Rec(&Model, &Closed);
        Rec.Begin(tivor(QStringLiteral("9")), QString());
        QVERIFY(!Rec.IsRecording());
        // Begin returns nothing, so the reason for not recording has to be found in Problem.
        QVERIFY(!Rec.Problem().isEmpty());
        QVERIFY(!Rec.TakeSnapshot(SnapshotReason::ReadAll));
        QCOMPARE(Rec.Sessions().size(), 0);
    }
};

// Gives the tests a QCoreApplication without a graphical one. The waits need its event loop to let
// the answers and signals through.
QTEST_GUILESS_MAIN(TestSessionRecorder)
#include "tst_sessionrecorder.moc"
