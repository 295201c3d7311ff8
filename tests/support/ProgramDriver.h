#pragma once

#include "app/MainWin.h"
#include "connect/DvcWidget.h"
#include "connect/PwdDialog.h"
#include "connect/SelDvcWidget.h"
#include "app/Program.h"
#include "params/ParamsWidget.h"
#include "tools/demo/DemoSeams.h"
#include "tools/devsim/SimDevice.h"
#include "tools/devsim/SimPorts.h"
#include "tests/support/ParamsScreen.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include <memory>

// Driving the whole program's window as an installer does, for tests and the screenshot tool.

/// Lets the event loop run until the condition holds or the time is up.
template <typename Cond> bool WaitUntil(Cond Done, int TimeoutMs)
{
    QElapsedTimer Clock;
    Clock.start();
    while (!Done() && !Clock.hasExpired(TimeoutMs)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return Done();
}

/// Connects to the first device the selection screen lists, giving the password if it is
/// asked for (without remembering it); the parameters screen of the device panel, or null.
inline TParamsWidget *ConnectListedDevice(const QString &Password, int TimeoutMs)
{
    TSelDvcWidget *Sel = MainWin->SelectionScreen();
    if (!WaitUntil([Sel] { return Sel->SelectedDevice().has_value(); }, TimeoutMs))
        return nullptr;
    QAbstractButton *Connect = VisibleButton(Sel, QStringLiteral("Подключиться"));
    if (!Connect)
        return nullptr;
    Connect->click();
    const auto Panel = [] { return MainWin->CurrentPage() == TMainWin::PanelPage; };
    if (!WaitUntil([&] { return PwdDialog != nullptr || Panel(); }, TimeoutMs))
        return nullptr;
    if (PwdDialog) {
        PwdDialog->findChild<QLineEdit *>()->setText(Password);
        PwdDialog->findChild<QCheckBox *>()->setChecked(false);
        VisibleButton(PwdDialog, QStringLiteral("OK"))->click();
    }
    if (!WaitUntil(Panel, TimeoutMs))
        return nullptr;
    return MainWin->DevicePanel()->findChild<TParamsWidget *>();
}
