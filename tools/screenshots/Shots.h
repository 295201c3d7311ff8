#pragma once

#include <QString>
#include <QStringList>

class TParamsWidget;
class TSimDevice;

// The screenshot tour of the demo program, one function per group of screens. Each runs
// inside the program's event loop, leaves the screens as it found them and returns
// whether every picture of its group was written.

namespace Shots {

constexpr int kWaitMs = 10000; ///< longest any awaited screen may take

/// The pictures written so far, as absolute paths, in order.
QStringList &Written();
/// The program window as the installer sees it, with its open dialogs, into Dir/Name.
bool Save(const QString &Dir, const QString &Name);

/// Back from a page of the device panel to the parameters, with its system button.
void Back();

/// select.png, about.png, password.png and panel.png on the way in; the parameters
/// screen, or null.
TParamsWidget *Connect(const QString &Password, const QString &Dir);
/// about.png: "О программе" from the selection screen's menu.
bool About(const QString &Dir);
/// params-tree.png: the tree with a zone's summary.
bool Tree(TParamsWidget &Screen, const QString &Dir);
/// params-edit-<kind>.png: an editor of each input kind the model's schema has.
bool Editors(TSimDevice &Device, TParamsWidget &Screen, const QString &Dir);
/// select-dialog.png: the selection dialog of a choice.
bool SelectDialog(TParamsWidget &Screen, const QString &Dir);
/// What the binding, sensor, thermo and WiFi screens are shown with.
void StageForms(TSimDevice &Device);
/// bind.png, sensor.png, thermo.png, wifi.png and polls.png.
bool Forms(TSimDevice &Device, TParamsWidget &Screen, const QString &Dir);
/// read-all.png, search.png, history.png and history-restore.png (what "Вернуть" asks):
/// the panel's whole-device work.
bool WholeDevice(const QString &Dir);
/// menu.png: the device panel's menu open over the tree.
bool Menu(const QString &Dir);
/// file-dialog.png (the file dialog of "Загрузить из файла…" in the documents folder),
/// config-compare.png (the comparison list of a file) and config-report.png (the first
/// page of the report) of the connected device with that serial number.
bool ConfigScreens(const QString &Serial, const QString &Dir);
/// waiting.png (a value saved while the device is unplugged) and password-again.png (the
/// password asked again over the panel after the device refused the key of a save).
bool Pending(TSimDevice &Device, TParamsWidget &Screen, const QString &Dir);
/// offline-new.png (the model of a new configuration), offline-panel.png (it open as a
/// device, a changed row marked), offline-disabled.png (a binding without a device) and
/// template-save.png (a template's rows); from the connected device's panel, to the
/// selection screen.
bool Offline(const QString &Dir);
/// The connected device's site card filled in from the panel's "Объект", back to the tree.
bool SiteCard();
/// register-list.png ("Объекты" found by a street) and register-device.png (a device's page),
/// from the selection screen and back to it.
bool RegisterScreens(const QString &Dir);
/// journal.png, journal-open.png (a long record opened by a tap) and state.png of a Tivor-II.
bool TivorScreens(const QString &Dir);

} // namespace Shots
