#pragma once

// Shorthands over the program rig for the whole-program tests of the work screens and for
// the screenshot tools: connecting the listed device and waiting for what follows.

#include "settings/PasswordRules.h"
#include "tests/support/ParamsScreen.h"
#include "tests/support/ProgramRig.h"

#include <memory>

/// Lets the event loop run until the condition holds or the time is up.
template <typename Cond> bool WaitUntil(Cond Done, int TimeoutMs)
{
    return QTest::qWaitFor(Done, TimeoutMs);
}

/// Connects to the first device the selection screen lists, giving the password when its
/// type asks for one (without remembering it); the parameters screen of the device panel,
/// or null.
inline TParamsWidget *ConnectListedDevice(const QString &Password, int TimeoutMs)
{
    const ProgramRig::TWindowDriver Ui;
    if (!WaitUntil([&] { return !Ui.Listed().isEmpty(); }, TimeoutMs))
        return nullptr;
    const std::optional<TDvcSelInfo> Listed = Ui.Selection()->SelectedDevice();
    Ui.Connect();
    if (Listed && NeedsPassword(Listed->DvcType) && !Ui.EnterPassword(Password, false))
        return nullptr;
    if (!Ui.WaitPanel(TimeoutMs))
        return nullptr;
    return Ui.Panel()->findChild<TParamsWidget *>();
}
