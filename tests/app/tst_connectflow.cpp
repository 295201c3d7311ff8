// The road of a connection through the whole program: the simulated device on the USB
// port, the selection screen, the password, the device panel and back.
#include "connect/DvcListModel.h"
#include "model/DvcParamsModel.h"
#include "settings/AppParams.h"
#include "tests/support/ProgramRig.h"
#include "tests/support/TempSettings.h"

#include <QtTest>

#include <memory>

using namespace ProgramRig;

namespace {

const QString kSerial = QStringLiteral("00042");
const QString kPassword = QStringLiteral("1234");
// The list entry's text for the simulated device; it has to end in the same serial number as
// above, or the waits for it time out.
const QString kRow = QStringLiteral("УОО Пелкан № 00042");
const QString kKey = QStringLiteral("4-00042");

// A new device for each call, with its counters at zero. Ownership is shared, so a test can still
// examine it after the program has closed.
std::shared_ptr<TSimDevice> pelkan()
{
    return std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
}

/// A parameter of the model's tree the device also has, for a read or a write.
QString sharedParam(const TSimDevice &Device)
{
    // Sorted so that the choice does not depend on the order the device keeps its parameters in.
    QStringList Names = Device.Params().keys();
    Names.sort();
    for (const QString &Name : qAsConst(Names)) {
        const TParamNode *Node = DvcParamsModel->FindByCmd(Name);
        // Only a writable integer whose range includes 1 and whose value on the device is not yet
        // 1 will do: writing 1 is then valid and a real change.
        if (Node && !(Node->Flags & OnlyRead) && Node->Type == TParamType::Int && Node->MinVal <= 1 && Node->MaxVal >= 1
            && Device.Param(Name) != QStringLiteral("1"))
            return Name;
    }
    // Empty when no parameter fits; a test that writes checks for this first.
    return QString();
}

// Counts requests by command word: W matches a bare W and W followed by a space and arguments, but
// not a longer word that merely starts with W.
int requestsOf(const TSimDevice &Device, const QString &Cmd)
{
    int N = 0;
    for (const QString &Frame : Device.Requests())
        N += Frame == Cmd || Frame.startsWith(Cmd + QLatin1Char(' '));
    return N;
}

} // namespace

// Each test runs the program inside Run against simulated hardware and drives its windows from the
// lambda; when the lambda returns, the program closes. Checks placed after Run therefore also
// cover what was sent to the device on closing. A failed check leaves only the function or lambda
// it stands in, so the code around it still goes on.
class TestConnectFlow : public QObject, TSettingsPerTest {
    Q_OBJECT

    TWindowDriver Ui;

    /// Lists the device, connects with the password typed in and waits for the panel.
    void connectTyped(const QString &Password)
    {
        QVERIFY(Ui.WaitListed(kRow));
        QVERIFY(!Ui.PanelShown());
        Ui.Connect();
        // The dialog pointer is null while no password is being asked. With fresh settings nothing
        // is remembered, so connecting has to bring the dialog up.
        QVERIFY(PwdDialog != nullptr);
        QVERIFY(Ui.EnterPassword(Password));
    }

private slots:
    void init()
    {
        // Fresh settings for every test keep a password or device remembered by one from changing
        // how the next connects.
        QVERIFY(FreshSettings());
    }
    void cleanup() { DropSettings(); }

    void connectShowsPanelAndDisconnectSendsD()
    {
        auto Device = pelkan();
        Run(UsbSeams(Device), [&] {
            connectTyped(kPassword);
            QVERIFY(Ui.WaitPanel());
            const QString Header = Ui.Header();
            QVERIFY(Header.startsWith(QStringLiteral("УОО Пелкан")));
            QVERIFY(Header.contains(QStringLiteral("  № <FONT COLOR=GREEN>") + kSerial));
            QVERIFY(Header.contains(QStringLiteral("<BR>(1.00, через  USB)")));
            // The password is stored under the device's own key as soon as the connection is made
            // with it.
            QCOMPARE(AppParams->GetPassword(kKey), kPassword);
            QTRY_COMPARE_WITH_TIMEOUT(Ui.Panel()->ShownDvcState(), int(DvcStat::Ok), kWaitMs);

            QVERIFY(Ui.ChooseMenu(QStringLiteral("Отключиться")));
            QVERIFY(Ui.WaitSelection());
            QCOMPARE(Ui.Header(), QStringLiteral("Нет подключения"));
            // The goodbye travels after the selection screen is already back, so it is waited for.
            // Nothing was written in this session, so no save may precede it.
            QTRY_COMPARE_WITH_TIMEOUT(Device->CloseCount(), 1, kWaitMs);
            QCOMPARE(Device->SaveCount(), 0);
            // The device is found again and offered for the next connection.
            QVERIFY(Ui.WaitListed(kRow));
            QTRY_VERIFY_WITH_TIMEOUT(Ui.ConnectButton()->isEnabled(), kWaitMs);
            QCOMPARE(Ui.ConnectButton()->text(), QStringLiteral("Подключиться"));
        });
        QCOMPARE(Device->Mistakes(), QStringList());
    }

    // Both ways of ending a session run through the same body and must leave the device in the
    // same state.
    void disconnectAfterWriteSavesAndQuitToo_data()
    {
        QTest::addColumn<bool>("quit");
        QTest::newRow("disconnect") << false;
        QTest::newRow("quit") << true;
    }
    void disconnectAfterWriteSavesAndQuitToo()
    {
        QFETCH(bool, quit);
        auto Device = pelkan();
        QString Name;
        Run(UsbSeams(Device), [&] {
            connectTyped(kPassword);
            QVERIFY(Ui.WaitPanel());
            Name = sharedParam(*Device);
            QVERIFY(!Name.isEmpty());
            QVERIFY(DvcParamsModel->SetParamValueByCmd(Name, QStringLiteral("1")));
            // Waits until the write has reached the device. Ending the session earlier could leave
            // nothing to save, and the counts below would prove nothing.
            QTRY_VERIFY_WITH_TIMEOUT(requestsOf(*Device, QStringLiteral("W")) == 1, kWaitMs);
            // Leaves the lambda while still connected, so that closing the program has to end the
            // session by itself.
            if (quit)
                return;
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Отключиться")));
            QTRY_COMPARE_WITH_TIMEOUT(Device->SaveCount(), 1, kWaitMs);
        });
        // Closing the program after a write keeps it: "S" before the closing "D".
        QCOMPARE(Device->SaveCount(), 1);
        // The save has to come after the write: the new value is on the device and none is left
        // unsaved.
        QVERIFY(!Device->HasUnsavedWrites());
        QCOMPARE(Device->Param(Name), QStringLiteral("1"));
        QCOMPARE(Device->Mistakes(), QStringList());
    }

    void wrongPasswordIsForgottenAndAskedAgainOnThePanel()
    {
        auto Device = pelkan();
        // Its replies are encrypted, so the first read tells a wrong key.
        Device->SetEncryptReplies(true);
        Run(UsbSeams(Device), [&] {
            connectTyped(QStringLiteral("9999"));
            // Nothing has contradicted the password yet, so the wrong one is stored and the panel
            // opens with it.
            QCOMPARE(AppParams->GetPassword(kKey), QStringLiteral("9999"));
            QVERIFY(Ui.WaitPanel());
            const QString Name = sharedParam(*Device);
            const QModelIndex Row = DvcParamsModel->IndexOf(DvcParamsModel->FindByCmd(Name));
            // Only the request matters here, the returned value is dropped: asking the model for
            // the value texts makes it read the parameter from the device, and that reply cannot
            // be decrypted with the wrong key.
            DvcParamsModel->data(Row, ValueTextsRole);
            QTRY_VERIFY_WITH_TIMEOUT(PwdDialog != nullptr, kWaitMs);
            QVERIFY(Ui.PanelShown());
            // The wrong password has to be gone from the settings by the time the dialog returns,
            // or the next run would use it without asking.
            QCOMPARE(AppParams->GetPassword(kKey), QString());

            // The right password: the session goes on, and what could not be read is read.
            QVERIFY(Ui.EnterPassword(kPassword));
            // Asked for once more, now with the right key; the value arrives later, so the node's
            // state is waited for before its value is compared.
            DvcParamsModel->data(Row, ValueTextsRole);
            QTRY_COMPARE_WITH_TIMEOUT(DvcParamsModel->FindByCmd(Name)->State, int(Valid), kWaitMs);
            QCOMPARE(DvcParamsModel->FindByCmd(Name)->Value, Device->Param(Name));
            QCOMPARE(AppParams->GetPassword(kKey), kPassword);
            QVERIFY(Ui.PanelShown());
            QTRY_COMPARE_WITH_TIMEOUT(Ui.Panel()->ShownDvcState(), int(DvcStat::Ok), kWaitMs);
        });
        QCOMPARE(Device->Mistakes(), QStringList());
    }

    // Two runs within one test share its settings, which are renewed only between tests. That is
    // what carries the password from the first run to the second.
    void rememberedPasswordConnectsWithoutDialogNextRun()
    {
        auto Device = pelkan();
        Run(UsbSeams(Device), [&] {
            connectTyped(kPassword);
            QVERIFY(Ui.WaitPanel());
        });
        // A failure inside the lambda does not end the test by itself; without this stop the
        // second run would fail too and hide the real cause.
        if (QTest::currentTestFailed())
            return;

        // A second device with no history, so the requests counted at the end can only come from
        // the second run.
        auto Again = pelkan();
        Run(UsbSeams(Again), [&] {
            QVERIFY(Ui.WaitListed(kRow));
            Ui.Connect();
            // Checked right after the click, before any waiting: the stored password is used and
            // no dialog opens.
            QCOMPARE(PwdDialog, nullptr);
            QVERIFY(Ui.WaitPanel());
        });
        QVERIFY(requestsOf(*Again, QStringLiteral("V")) >= 1);
    }

    void passwordNotRememberedWhenUnticked()
    {
        auto Device = pelkan();
        Run(UsbSeams(Device), [&] {
            QVERIFY(Ui.WaitListed(kRow));
            Ui.Connect();
            // The false leaves the password unremembered: the session works as usual, yet the
            // settings hold nothing for this device even while it is connected.
            QVERIFY(Ui.EnterPassword(kPassword, false));
            QVERIFY(Ui.WaitPanel());
            QCOMPARE(AppParams->GetPassword(kKey), QString());
        });
    }

    void cancelWhileConnectingOverBluetooth()
    {
        const QString Address = QStringLiteral("00:11:22:33:44:55");
        auto Device = pelkan();
        auto Air = std::make_shared<TSimBtAir>();
        Air->AddClassic(ClassicInfo(Address, QStringLiteral("Pelkan") + kSerial), Device);
        // The device never offers its serial port: the link keeps trying.
        Air->SetServiceNotFound(Address, true);
        TProgramSeams Seams;
        // No device on the USB port, so the entry in the list can only have come over Bluetooth.
        Seams.MakePort = PortsWith(nullptr);
        Seams.MakeBackend = BackendOn(Air);
        Run(Seams, [&] {
            QVERIFY(Ui.WaitListed(kRow));
            QCOMPARE(Ui.List()->model()->index(0, 0).data(TDvcListModel::LinkNameRole).toString(),
                     QStringLiteral("Bluetooth"));
            Ui.Connect();
            QVERIFY(Ui.EnterPassword(kPassword));
            QCOMPARE(Ui.Status(), QStringLiteral("Подключение..."));
            QCOMPARE(Ui.ConnectButton()->text(), QStringLiteral("Отмена"));
            // Connecting remembers the device for the next runs.
            TDvcSelInfo Saved;
            QVERIFY(AppParams->GetBTDevice(0, Saved));
            QCOMPARE(Saved.Address, Address);

            // Too soon after the connect click: taken for a double click.
            QTest::mouseClick(Ui.ConnectButton(), Qt::LeftButton);
            // The first click changes nothing: the button already reads as cancel, but a click
            // within the guard time is ignored.
            QCOMPARE(Ui.Selection()->ConnState(), int(TSelDvcWidget::Connecting));
            // Waits out the guard time with 100 ms to spare, so that the next click counts as a
            // cancel.
            QTest::qWait(TSelDvcWidget::kCancelGuardMs + 100);
            QTRY_VERIFY_WITH_TIMEOUT(Ui.ConnectButton()->isEnabled(), kWaitMs);
            QTest::mouseClick(Ui.ConnectButton(), Qt::LeftButton);
            // Compared without waiting, since cancelling has to take effect within the click
            // itself.
            QCOMPARE(Ui.Selection()->ConnState(), int(TSelDvcWidget::Idle));
            QVERIFY(!Ui.PanelShown());
            // Back to discovery: the entry is found again.
            QTRY_COMPARE_WITH_TIMEOUT(Ui.List()->model()->index(0, 0).data(TDvcListModel::StateRole).toInt(),
                                      int(DvcPresence::Found), kWaitMs);
            QCOMPARE(Ui.ConnectButton()->text(), QStringLiteral("Подключиться"));
        });
        // The serial link never opened, so not a single request may have reached the device.
        QCOMPARE(Device->Requests(), QStringList());
    }

    void unpluggedDeviceGoesAndComesBack()
    {
        auto Device = pelkan();
        Run(UsbSeams(Device), [&] {
            connectTyped(kPassword);
            QVERIFY(Ui.WaitPanel());
            QTRY_COMPARE_WITH_TIMEOUT(Ui.Panel()->ShownDvcState(), int(DvcStat::Ok), kWaitMs);

            Device->SetPlugged(false);
            // The panel stays open on a lost link and only its state changes, while the entry
            // leaves the list once the port no longer answers.
            QTRY_COMPARE_WITH_TIMEOUT(Ui.Panel()->ShownDvcState(), int(DvcStat::NoLink), kWaitMs);
            QVERIFY(Ui.WaitNotListed(kRow));

            // No password is entered after plugging back in: the session has to resume with the
            // one it was opened with.
            Device->SetPlugged(true);
            QVERIFY(Ui.WaitListed(kRow));
            // Identified again: the panel stays and its lamp turns green.
            QTRY_COMPARE_WITH_TIMEOUT(Ui.Panel()->ShownDvcState(), int(DvcStat::Ok), kWaitMs);
            QVERIFY(Ui.PanelShown());
        });
    }

    void unpluggedWhileConnectingComesBackConnected()
    {
        auto Device = pelkan();
        Run(UsbSeams(Device), [&] {
            QVERIFY(Ui.WaitListed(kRow));
            // Pulled out while the installer types the password: nothing connects.
            Ui.Connect();
            QVERIFY(PwdDialog != nullptr);
            Device->SetPlugged(false);
            QVERIFY(Ui.WaitNotListed(kRow));
            // The dialog outlives the device and still accepts the password, but there is nothing
            // left to connect to: the state stays idle and the button disabled.
            QVERIFY(Ui.EnterPassword(kPassword));
            QCOMPARE(Ui.Selection()->ConnState(), int(TSelDvcWidget::Idle));
            QVERIFY(!Ui.ConnectButton()->isEnabled());

            Device->SetPlugged(true);
            QVERIFY(Ui.WaitListed(kRow));
            QTRY_VERIFY_WITH_TIMEOUT(Ui.ConnectButton()->isEnabled(), kWaitMs);
            // A new attempt from the start, password included, since the earlier one never became
            // a connection.
            Ui.Connect();
            QVERIFY(Ui.EnterPassword(kPassword));
            QVERIFY(Ui.WaitPanel());
        });
    }
};

// This main creates no application object, and widgets cannot exist without one, so windows may be
// touched only inside Run.
QTEST_APPLESS_MAIN(TestConnectFlow)
#include "tst_connectflow.moc"
