#pragma once

// The whole program end to end in one test process: RunProgram with the in-process
// simulator behind the USB port (and simulated Bluetooth air), and a driver that finds the
// main window and works it as an installer does. Isolate the settings (TTempSettings)
// before running; the keyring is the real one of the test session.

#include "app/MainWin.h"
#include "app/Program.h"
#include "connect/DvcWidget.h"
#include "connect/SelDvcWidget.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TestScreen.h"
#include "tools/demo/DemoSeams.h"
#include "tools/devsim/SimBtAir.h"
#include "tools/devsim/SimBtBackend.h"
#include "tools/devsim/SimDevice.h"
#include "tools/devsim/SimPorts.h"
#include "ui/PwdDialog.h"

#include <QAbstractItemModel>
#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace ProgramRig {

constexpr int kWaitMs = 8000; ///< longest any awaited screen change may take
const QString kKeyring = QStringLiteral("KorvisaProgramRig");

/// In-process serial ports with the device (if any) behind the first one; the test keeps
/// the device to look at what it received or to pull it out.
inline TUSBThread::TPortFactory PortsWith(std::shared_ptr<TSimDevice> Device)
{
    return [Device] {
        auto Ports = std::make_unique<TSimPorts>();
        if (Device)
            Ports->AddDevice(Device);
        return Ports;
    };
}

/// Bluetooth on the simulated air (empty air: no device found, no adapter error).
inline TBTThread::TBackendFactory BackendOn(std::shared_ptr<TSimBtAir> Air = std::make_shared<TSimBtAir>())
{
    return [Air] { return std::make_unique<TSimBtBackend>(Air); };
}

/// A classic Bluetooth device as it advertises itself ("Pelkan00042").
inline QBluetoothDeviceInfo ClassicInfo(const QString &Address, const QString &Name)
{
    constexpr quint32 kClassOfDevice = 0x001f00;
    QBluetoothDeviceInfo Info{QBluetoothAddress(Address), Name, kClassOfDevice};
    Info.setCoreConfigurations(QBluetoothDeviceInfo::BaseRateCoreConfiguration);
    return Info;
}

/// Waits until every event posted to the link threads so far has been taken up there, then
/// takes in what they had posted back by then (results and state reports).
inline bool LinksCaughtUp()
{
    auto Bt = std::make_shared<std::atomic<bool>>(false);
    auto Usb = std::make_shared<std::atomic<bool>>(false);
    QMetaObject::invokeMethod(BTThread, [Bt] { *Bt = true; }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(USBThread, [Usb] { *Usb = true; }, Qt::QueuedConnection);
    QElapsedTimer Clock;
    Clock.start();
    while (!(*Bt && *Usb) && !Clock.hasExpired(kWaitMs))
        QTest::qWait(10);
    QCoreApplication::processEvents();
    return *Bt && *Usb;
}

/// Runs the whole program on the seams (keyring service kKeyring unless one is given), with
/// the command-line arguments given. Drive runs once everything has started, inside the
/// program; the event loop then ends with ExitCode, also when a check in Drive failed.
/// Returns RunProgram's result.
inline int Run(TProgramSeams Seams, const std::function<void()> &Drive, int ExitCode = 0,
               const QStringList &Args = QStringList())
{
    if (Seams.KeyringService.isEmpty())
        Seams.KeyringService = kKeyring;
    // The register of a test's programs goes with its settings, never the shared one.
    if (Seams.RegisterPath.isEmpty() && TTempSettings::Current())
        Seams.RegisterPath = TTempSettings::Current()->RegisterPath();
    auto Outer = Seams.OnStarted;
    Seams.OnStarted = [&Drive, Outer, ExitCode] {
        struct TQuitAfter {
            int Code;
            ~TQuitAfter()
            {
                // Queued: the event loop has not begun yet.
                QMetaObject::invokeMethod(
                    qApp, [C = Code] { QCoreApplication::exit(C); }, Qt::QueuedConnection);
            }
        } Quit{ExitCode};
        if (Outer)
            Outer();
        Drive();
    };
    std::vector<QByteArray> Texts{QByteArray("korvisa-device")};
    for (const QString &A : Args)
        Texts.push_back(A.toLocal8Bit());
    std::vector<char *> Argv;
    for (QByteArray &T : Texts)
        Argv.push_back(T.data());
    Argv.push_back(nullptr);
    int Argc = int(Texts.size());
    return RunProgram(Argc, Argv.data(), Seams);
}

/// Seams of a program whose USB port has the device behind it.
inline TProgramSeams UsbSeams(std::shared_ptr<TSimDevice> Device)
{
    return DemoSeams(std::move(Device), QString());
}

/// What the installer sees and touches in the running program's main window.
class TWindowDriver {
public:
    TMainWin *Win() const { return MainWin; }
    TSelDvcWidget *Selection() const { return MainWin->SelectionScreen(); }
    TDvcWidget *Panel() const { return MainWin->DevicePanel(); }
    bool PanelShown() const { return MainWin->CurrentPage() == TMainWin::PanelPage; }

    QListView *List() const { return Selection()->findChild<QListView *>(); }
    QPushButton *ConnectButton() const
    {
        return Selection()->findChild<QPushButton *>(QString(), Qt::FindDirectChildrenOnly);
    }
    QString Status() const { return Selection()->findChild<QLabel *>(QStringLiteral("Status"))->text(); }
    /// The rows of the device list as shown ("УОО Пелкан № 00042").
    QStringList Listed() const { return ShownRows(List()->model()); }
    bool WaitListed(const QString &Row, int Ms = kWaitMs) const
    {
        return QTest::qWaitFor([&] { return Listed().contains(Row); }, Ms);
    }
    bool WaitNotListed(const QString &Row, int Ms = kWaitMs) const
    {
        return QTest::qWaitFor([&] { return !Listed().contains(Row); }, Ms);
    }
    /// Clicks the row, then "Подключиться" (or "Отмена" while connecting).
    void Connect(int Row = 0) const
    {
        QListView *L = List();
        QTest::mouseClick(L->viewport(), Qt::LeftButton, {}, L->visualRect(L->model()->index(Row, 0)).center());
        QTest::mouseClick(ConnectButton(), Qt::LeftButton);
    }
    /// Types into the password dialog, sets "Запомнить" and confirms; false without a dialog.
    bool EnterPassword(const QString &Password, bool Remember = true) const
    {
        if (!QTest::qWaitFor([] { return PwdDialog != nullptr; }, kWaitMs))
            return false;
        QTest::keyClicks(PwdDialog->findChild<QLineEdit *>(), Password);
        PwdDialog->findChild<QCheckBox *>()->setChecked(Remember);
        QTest::keyClick(PwdDialog->findChild<QLineEdit *>(), Qt::Key_Return);
        FlushDeletions();
        return PwdDialog == nullptr;
    }
    bool WaitPanel(int Ms = kWaitMs) const
    {
        return QTest::qWaitFor([this] { return PanelShown(); }, Ms);
    }
    bool WaitSelection(int Ms = kWaitMs) const
    {
        return QTest::qWaitFor([this] { return !PanelShown(); }, Ms);
    }
    QString Header() const
    {
        for (QLabel *L : Panel()->findChildren<QLabel *>())
            if (L->textInteractionFlags() & Qt::TextSelectableByMouse)
                return L->text();
        return QString();
    }
    /// Opens the panel's menu and chooses the entry ("Отключиться").
    bool ChooseMenu(const QString &Entry) const
    {
        QTest::mouseClick(Panel()->findChild<QToolButton *>(QStringLiteral("GrayButton")), Qt::LeftButton);
        QMenu *M = Panel()->findChild<QMenu *>();
        if (!QTest::qWaitFor([M] { return M->isVisible(); }, kWaitMs))
            return false;
        for (QAction *A : M->actions()) {
            if (A->text() == Entry) {
                QTest::mouseClick(M, Qt::LeftButton, {}, M->actionGeometry(A).center());
                return true;
            }
        }
        M->hide();
        return false;
    }
};

} // namespace ProgramRig
