// The binding, sensor, thermo, WiFi and polling screens, reached from the parameter editor as
// an installer does, with the demo's device playing the events.
#include "tools/screenshots/Shots.h"

#include "app/MainWin.h"
#include "forms/SensParamWidget.h"
#include "forms/TermoWidget.h"
#include "forms/WaitLinkWiget.h"
#include "params/ParamEdit.h"
#include "params/PollsWidget.h"
#include "params/WiFiListModel.h"
#include "params/WiFiWidget.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/ParamsScreen.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/ProgramRig.h"
#include "tests/support/SimExamples.h"
#include "tools/devsim/SimDevice.h"

#include <QApplication>
#include <QListView>
#include <QRadioButton>

#include <cstdio>
#include <functional>
#include <memory>

namespace Shots {
namespace {
// Rows are addressed by their captions from the top of the tree down. kZones is a prefix to which
// bindShot and sensorShot add a zone, while kWiFiNets is a whole path shared by wifiShot and
// pollsShot.
const QStringList kZones{QStringLiteral("Датчики"), QStringLiteral("Зоны охраны")};
const QStringList kWiFiNets{QStringLiteral("Связь"), QStringLiteral("WiFi"), QStringLiteral("Сети WiFi")};

/// Presses a button of the binding group of an item of the row's editor.
bool press(TParamsWidget &Screen, const QStringList &Row, const QString &USBName, const QString &Button)
{
    // A row that cannot be opened and a button that is not in the group both end in false, and
    // nothing is clicked.
    TParamEdit *Edit = OpenRowAt(Screen, Row, kWaitMs);
    QAbstractButton *B = Edit ? BindingButton(Edit, USBName, Button) : nullptr;
    if (!B)
        return false;
    B->click();
    return true;
}

// Goes through the binding of a radio sensor to zone 4: the button puts the device in
// ModeRadioSensor, the queued sensor event answers it, and the form is saved once its save button
// shows.
bool bindShot(TSimDevice &Device, TParamsWidget &Screen, const QString &Dir)
{
    if (!press(Screen, kZones + QStringList{QStringLiteral("Зона 4")}, QStringLiteral("ZSN"), QStringLiteral("Привязать"))
        || !WaitUntil([&] { return Device.Mode() == TSimDevice::ModeRadioSensor; }, kWaitMs))
        return false;
    // Queued only after the wait above has seen the device in its binding mode, so the event falls
    // inside the binding under way.
    Device.QueueSensor(1234567, 17);
    TWaitLinkWiget *Form = Screen.WaitLinkScreen();
    // If the button never shows, && stops before Save and no picture is taken, yet OnBack below
    // still leaves the form for the next shot.
    const bool Ok = WaitUntil([&] { return VisibleButton(Form, QStringLiteral("Сохранить")) != nullptr; }, kWaitMs)
        && Save(Dir, QStringLiteral("bind.png"));
    Screen.OnBack();
    return Ok;
}

// Opens zone 3 because StageForms prepares it, with radio sensor 2310045 in the device and the
// same number in ZSN-3.
bool sensorShot(TParamsWidget &Screen, const QString &Dir)
{
    if (!press(Screen, kZones + QStringList{QStringLiteral("Зона 3")}, QStringLiteral("ZSN"), QStringLiteral("Параметры")))
        return false;
    TSensParamWidget *Form = Screen.SensParamScreen();
    const bool Ok = WaitUntil([&] { return Form->State() == TSensParamWidget::Shown; }, kWaitMs)
        && Save(Dir, QStringLiteral("sensor.png"));
    Screen.OnBack();
    return Ok;
}

bool thermoShot(TParamsWidget &Screen, const QString &Dir)
{
    const QStringList Row{QStringLiteral("Датчики"), QStringLiteral("Термодатчики"), QStringLiteral("Термодатчик 202")};
    if (!press(Screen, Row, QStringLiteral("TMC"), QStringLiteral("Привязать")))
        return false;
    TTermoWidget *Form = Screen.TermoScreen();
    // The form counts as filled at exactly two radio buttons; another number runs into the time
    // limit and fails the shot.
    if (!WaitUntil([&] { return Form->findChildren<QRadioButton *>().size() == 2; }, kWaitMs))
        return false;
    // The click needs no wait of its own, as Save handles pending events before it grabs the
    // window.
    Form->findChildren<QRadioButton *>().first()->click();
    const bool Ok = Save(Dir, QStringLiteral("thermo.png"));
    Screen.OnBack();
    return Ok;
}

bool wifiShot(TSimDevice &Device, TParamsWidget &Screen, const QString &Dir)
{
    TParamEdit *Edit = OpenRowAt(Screen, kWiFiNets, kWaitMs);
    if (!Edit)
        return false;
    qobject_cast<QAbstractButton *>(Edit->FindInput(QStringLiteral("BtNetsWiFi")))->click();
    TWiFiWidget *Form = Screen.WiFiScreen();
    if (!WaitUntil([&] { return Device.Mode() == TSimDevice::ModeWiFi; }, kWaitMs))
        return false;
    // The row count is tested first, so Network(0) is asked for only when the model holds its four
    // networks.
    if (!WaitUntil([&] { return Form->Model()->rowCount() == 4 && Form->Model()->Network(0).Connected; }, kWaitMs))
        return false;
    auto *View = Form->findChild<QListView *>();
    // The picked row shows while the list has the focus, as after a tap on it.
    QApplication::setActiveWindow(MainWin);
    View->setFocus();
    // Row 1 is the second network, so the picked row differs from the connected one in row 0.
    View->setCurrentIndex(Form->Model()->index(1));
    const bool Ok = Save(Dir, QStringLiteral("wifi.png"));
    Screen.OnBack();
    return Ok;
}

bool pollsShot(TParamsWidget &Screen, const QString &Dir)
{
    TParamEdit *Edit = OpenRowAt(Screen, kWiFiNets, kWaitMs);
    if (!Edit)
        return false;
    // Has to stand before the click that brings the box up, so that Ok is pressed when it shows.
    WhenMessageBoxShown([](QMessageBox *Box) { Box->button(QMessageBox::Ok)->click(); });
    qobject_cast<QAbstractButton *>(Edit->FindInput(QStringLiteral("BtWPSWiFi")))->click();
    auto *Status = Screen.PollsScreen()->findChild<QLabel *>();
    // This wait gets twice the usual limit, 20000 ms, and goes by the beginning of the label's
    // text, whatever follows it.
    const bool Ok = WaitUntil([&] { return Status->text().startsWith(QStringLiteral("Подключено")); }, 2 * kWaitMs)
        && Save(Dir, QStringLiteral("polls.png"));
    Screen.OnBack();
    return Ok;
}
} // namespace

// Runs before the demo starts, for either device type, so the program finds these values in place
// when it first reads the device.
void StageForms(TSimDevice &Device)
{
    // The demo's device has the networks and two thermo sensors; these are for the shots.
    Device.SetBinding(QStringLiteral("S"), QStringLiteral("1234567"), QStringLiteral("2"));
    Device.SetParam(QStringLiteral("ZSN-2"), QStringLiteral("1"));
    TSimRadioSensor Sensor = ExampleRadioSensor();
    Sensor.Serial = 2310045;
    Device.SetRadioSensor(3, Sensor);
    // The text is made from the sensor's own number, so the two stay equal when the serial is
    // changed.
    Device.SetParam(QStringLiteral("ZSN-3"), QString::number(Sensor.Serial));
    Device.AddThermoSensor(1234);
    // Must match the thermo sensor added above. thermoShot works on row 202, not on this one.
    Device.SetParam(QStringLiteral("TMC-201"), QStringLiteral("1234"));
}

bool Forms(TSimDevice &Device, TParamsWidget &Screen, const QString &Dir)
{
    // Every later shot stands to the left of &&, so a failed one makes the result false without
    // keeping the rest from being taken.
    bool Ok = bindShot(Device, Screen, Dir);
    Ok = sensorShot(Screen, Dir) && Ok;
    Ok = thermoShot(Screen, Dir) && Ok;
    Ok = wifiShot(Device, Screen, Dir) && Ok;
    return pollsShot(Screen, Dir) && Ok;
}

} // namespace Shots
