// formshots OUTDIR: connects the whole program to a simulated Pelkan on the in-process serial
// ports, goes from the parameter editor to the binding, sensor, thermo, WiFi and polling
// screens as an installer does, with the simulator playing the device's events, and saves
// bind.png, sensor.png, thermo.png, wifi.png and polls.png of the program window.
// Run it offscreen: QT_QPA_PLATFORM=offscreen formshots docs/screens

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
#include <QDir>
#include <QListView>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

namespace {
// Upper limit in milliseconds for one wait. A wait ends as soon as its condition holds, so a
// larger value slows down only a failing run; pollsShot allows twice as much.
constexpr int kWaitMs = 10000;
const QString kPassword = QStringLiteral("1234");
// Captions from the top of the parameter tree down to a row, as OpenRowAt takes them. This path
// stops at the group, and the shots append the zone's own caption.
const QStringList kZones{QStringLiteral("Датчики"), QStringLiteral("Зоны охраны")};
const QStringList kWiFiNets{QStringLiteral("Связь"), QStringLiteral("WiFi"), QStringLiteral("Сети WiFi")};

// Writes the main window as it looks now and reports the result on stdout. Callers must first wait
// until the wanted screen is filled, since nothing here waits for the device.
bool save(const QString &Dir, const QString &Name)
{
    // Lets queued layout, repaint and signal work run first, or the picture could show the state
    // before the last click.
    QCoreApplication::processEvents();
    const bool Ok = MainWin->grab().save(QDir(Dir).filePath(Name));
    std::printf("%s %s\n", Ok ? "saved" : "FAILED", qPrintable(Name));
    return Ok;
}

/// What the simulated device holds and sees for the shots.
void stage(TSimDevice &Device)
{
    // The waits of the shots depend on what is staged here, so a change in the number of sensors
    // or networks has to be matched in thermoShot and wifiShot.
    Device.SetBinding(QStringLiteral("S"), QStringLiteral("1234567"), QStringLiteral("2"));
    Device.SetParam(QStringLiteral("ZSN-2"), QStringLiteral("1"));
    TSimRadioSensor Sensor = ExampleRadioSensor();
    Sensor.Serial = 2310045;
    Device.SetRadioSensor(3, Sensor);
    // Zone 3 gets the same serial as the radio sensor in slot 3, so the zone's binding and the
    // simulated sensor agree when sensorShot opens its parameters.
    Device.SetParam(QStringLiteral("ZSN-3"), QString::number(Sensor.Serial));
    Device.AddThermoSensor(6485183495025857064ULL);
    Device.AddThermoSensor(12322168836459178786ULL);
    // This third thermo sensor is the one TMC-201 already holds. thermoShot binds 202 and waits
    // for two choices: 3 sensors less the 1 taken.
    Device.AddThermoSensor(1234);
    Device.SetParam(QStringLiteral("TMC-201"), QStringLiteral("1234"));
    Device.AddWiFiNetwork(SimNetwork(QStringLiteral("Office"), 3, -45, QStringLiteral("key")));
    Device.AddWiFiNetwork(SimNetwork(QStringLiteral("Склад-2"), 2, -63, QStringLiteral("key")));
    Device.AddWiFiNetwork(SimNetwork(QStringLiteral("Guest"), 0, -71));
    Device.AddWiFiNetwork(SimNetwork(QStringLiteral("Kafe_Na_Uglu_5GHz_Extender"), 3, -84, QStringLiteral("key")));
    // Names one of the networks added above, for the WPS connection that pollsShot starts.
    Device.SetWpsNetwork(QStringLiteral("Office"));
}

/// Presses a button of the binding group of an item of the row's editor.
bool press(TParamsWidget &Screen, const QStringList &Row, const QString &USBName, const QString &Button)
{
    // A row that does not open within the time limit gives null, and the button is then not looked
    // up. Both a missing row and a missing button end as false.
    TParamEdit *Edit = OpenRowAt(Screen, Row, kWaitMs);
    QAbstractButton *B = Edit ? BindingButton(Edit, USBName, Button) : nullptr;
    if (!B)
        return false;
    B->click();
    return true;
}

// Starts binding for zone 4, lets the simulator play a sensor being heard, and takes the picture
// once the form offers to save it. The binding is left without saving.
bool bindShot(TSimDevice &Device, TParamsWidget &Screen, const QString &Dir)
{
    if (!press(Screen, kZones + QStringList{QStringLiteral("Зона 4")}, QStringLiteral("ZSN"), QStringLiteral("Привязать"))
        || !WaitUntil([&] { return Device.Mode() == TSimDevice::ModeRadioSensor; }, kWaitMs))
        return false;
    // Queued only after the device has entered its radio sensor mode, so the event arrives while
    // the binding form is listening.
    Device.QueueSensor(1234567, 17);
    TWaitLinkWiget *Form = Screen.WaitLinkScreen();
    const bool Ok = WaitUntil([&] { return VisibleButton(Form, QStringLiteral("Сохранить")) != nullptr; }, kWaitMs)
        && save(Dir, QStringLiteral("bind.png"));
    // Runs whether or not the picture was saved, so the next shot starts from the parameter editor
    // again.
    Screen.OnBack();
    return Ok;
}

// Opens the parameters of the sensor that stage() put on zone 3. The form is filled from the
// device, so the picture waits for the Shown state and is skipped if that never comes.
bool sensorShot(TParamsWidget &Screen, const QString &Dir)
{
    if (!press(Screen, kZones + QStringList{QStringLiteral("Зона 3")}, QStringLiteral("ZSN"), QStringLiteral("Параметры")))
        return false;
    TSensParamWidget *Form = Screen.SensParamScreen();
    const bool Ok = WaitUntil([&] { return Form->State() == TSensParamWidget::Shown; }, kWaitMs)
        && save(Dir, QStringLiteral("sensor.png"));
    Screen.OnBack();
    return Ok;
}

bool thermoShot(TParamsWidget &Screen, const QString &Dir)
{
    const QStringList Row{QStringLiteral("Датчики"), QStringLiteral("Термодатчики"), QStringLiteral("Термодатчик 202")};
    if (!press(Screen, Row, QStringLiteral("TMC"), QStringLiteral("Привязать")))
        return false;
    TTermoWidget *Form = Screen.TermoScreen();
    if (!WaitUntil([&] { return Form->findChildren<QRadioButton *>().size() == 2; }, kWaitMs))
        return false;
    // Picks a sensor so that the picture shows the list with a choice made.
    Form->findChildren<QRadioButton *>().first()->click();
    const bool Ok = save(Dir, QStringLiteral("thermo.png"));
    Screen.OnBack();
    return Ok;
}

bool wifiShot(TSimDevice &Device, TParamsWidget &Screen, const QString &Dir)
{
    // The network row has no binding group, so its button is found by input name in the opened
    // editor instead of through press().
    TParamEdit *Edit = OpenRowAt(Screen, kWiFiNets, kWaitMs);
    if (!Edit)
        return false;
    qobject_cast<QAbstractButton *>(Edit->FindInput(QStringLiteral("BtNetsWiFi")))->click();
    TWiFiWidget *Form = Screen.WiFiScreen();
    if (!WaitUntil([&] { return Device.Mode() == TSimDevice::ModeWiFi; }, kWaitMs))
        return false;
    // Joined already: the device reports it connected.
    Device.QueueRaw(QStringLiteral("N \"Office\",3,-45,OK"), TSimDevice::ModeWiFi);
    // Four rows alone are not enough: they can be there before the queued line has marked Office
    // as connected. Row 0 is checked too, so the picture has both the full list and the mark.
    if (!WaitUntil([&] { return Form->Model()->rowCount() == 4 && Form->Model()->Network(0).Connected; }, kWaitMs))
        return false;
    auto *View = Form->findChild<QListView *>();
    // The picked row shows while the list has the focus, as after a tap on it.
    QApplication::setActiveWindow(MainWin);
    View->setFocus();
    // Row 1 rather than 0, so the selected network and the joined one are seen apart.
    View->setCurrentIndex(Form->Model()->index(1));
    const bool Ok = save(Dir, QStringLiteral("wifi.png"));
    Screen.OnBack();
    return Ok;
}

bool pollsShot(TParamsWidget &Screen, const QString &Dir)
{
    TParamEdit *Edit = OpenRowAt(Screen, kWiFiNets, kWaitMs);
    if (!Edit)
        return false;
    // Set up before the click, because the click brings up the message box and nobody else is
    // there to press OK.
    WhenMessageBoxShown([](QMessageBox *Box) { Box->button(QMessageBox::Ok)->click(); });
    qobject_cast<QAbstractButton *>(Edit->FindInput(QStringLiteral("BtWPSWiFi")))->click();
    auto *Status = Screen.PollsScreen()->findChild<QLabel *>();
    // Waits up to 20 seconds (2 * 10000 ms) for the status to start with the word for connected;
    // on a timeout no picture is written.
    const bool Ok = WaitUntil([&] { return Status->text().startsWith(QStringLiteral("Подключено")); }, 2 * kWaitMs)
        && save(Dir, QStringLiteral("polls.png"));
    Screen.OnBack();
    return Ok;
}
} // namespace

int main(int argc, char **argv)
{
    const QString Dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screens");
    QDir().mkpath(Dir);
    // The settings of the session stay out of the developer's own.
    QTemporaryDir Home;
    // Has to be set before the program starts and opens its settings. Home is declared in main so
    // that the folder outlives the whole run, and it is deleted on exit.
    qputenv("XDG_CONFIG_HOME", Home.path().toLocal8Bit());

    auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("00042"), kPassword);
    stage(*Device);
    // Stays false if the connection fails, so that early return also gives exit code 1.
    bool Ok = false;
    ProgramRig::Run(SimulatorSeams(Device, QStringLiteral("KorvisaFormShots")), [&] {
        MainWin->show();
        TParamsWidget *Screen = ConnectListedDevice(kPassword, kWaitMs);
        if (!Screen) {
            std::printf("could not connect\n");
            return;
        }
        Ok = bindShot(*Device, *Screen, Dir);
        // The call stands to the left of &&, so a shot is still taken after an earlier one failed,
        // while Ok remembers the failure.
        Ok = sensorShot(*Screen, Dir) && Ok;
        Ok = thermoShot(*Screen, Dir) && Ok;
        Ok = wifiShot(*Device, *Screen, Dir) && Ok;
        Ok = pollsShot(*Screen, Dir) && Ok;
    });
    return Ok ? 0 : 1;
}
