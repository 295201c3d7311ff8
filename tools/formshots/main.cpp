// Writes docs/screens/bind.png, sensor.png, thermo.png, wifi.png and polls.png: each screen
// at the desktop window size, driven against a simulated Pelkan on the in-process USB link
// into the state an installer sees in the field. Usage: formshots OUTPUT_DIR (offscreen).
#include "app/AppStyle.h"
#include "forms/SensParamWidget.h"
#include "forms/TermoWidget.h"
#include "forms/WaitLinkWiget.h"
#include "params/PollsWidget.h"
#include "params/WiFiListModel.h"
#include "params/WiFiWidget.h"
#include "tests/support/SimBench.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace {

bool waitFor(const std::function<bool()> &Cond)
{
    return QTest::qWaitFor(Cond, TSimBench::kWaitMs);
}


bool save(QWidget *W, const QString &Dir, const QString &Name)
{
    QTest::qWait(100);
    const QString Path = QDir(Dir).filePath(Name);
    const bool Ok = W->grab().save(Path, "PNG");
    QTextStream(stdout) << (Ok ? "wrote " : "FAILED ") << Path << '\n';
    return Ok;
}

bool bindShot(TSimBench &Bench, const QString &Dir)
{
    Bench.Device->SetBinding(QStringLiteral("S"), QStringLiteral("1234567"), QStringLiteral("2"));
    auto *Form = Bench.Place<TWaitLinkWiget>();
    Form->Start(QStringLiteral("ZSN"), QStringLiteral("4"));
    if (!waitFor([&] { return Bench.Device->Mode() == TSimDevice::ModeRadioSensor; }))
        return false;
    Bench.Device->QueueSensor(1234567, 17);
    QPushButton *Save = Form->findChildren<QPushButton *>().last();
    const bool Ok = waitFor([&] { return Save->isVisible(); }) && save(Form, Dir, QStringLiteral("bind.png"));
    Form->Stop();
    delete Form;
    return Ok;
}

bool sensorShot(TSimBench &Bench, const QString &Dir)
{
    Bench.Device->SetRadioSensor(4, ExampleRadioSensor());
    auto *Form = Bench.Place<TSensParamWidget>();
    Form->Start(QStringLiteral("4"));
    const bool Ok = waitFor([&] { return Form->State() == TSensParamWidget::Shown; })
        && save(Form, Dir, QStringLiteral("sensor.png"));
    Form->Stop();
    delete Form;
    return Ok;
}

bool thermoShot(TSimBench &Bench, const QString &Dir)
{
    Bench.Device->AddThermoSensor(6485183495025857064ULL);
    Bench.Device->AddThermoSensor(12322168836459178786ULL);
    Bench.Device->AddThermoSensor(1234);
    Bench.Device->SetParam(QStringLiteral("TMC-201"), QStringLiteral("1234"));
    auto *Form = Bench.Place<TTermoWidget>();
    Form->Start(QStringLiteral("202"));
    if (!waitFor([&] { return Form->findChildren<QRadioButton *>().size() == 2; }))
        return false;
    Form->findChildren<QRadioButton *>().first()->click();
    const bool Ok = save(Form, Dir, QStringLiteral("thermo.png"));
    Form->Stop();
    delete Form;
    return Ok;
}


bool wifiShot(TSimBench &Bench, const QString &Dir)
{
    Bench.Device->AddWiFiNetwork(SimNetwork(QStringLiteral("Office"), 3, -45, QStringLiteral("key")));
    Bench.Device->AddWiFiNetwork(SimNetwork(QStringLiteral("Склад-2"), 2, -63, QStringLiteral("key")));
    Bench.Device->AddWiFiNetwork(SimNetwork(QStringLiteral("Guest"), 0, -71, QStringLiteral("key")));
    Bench.Device->AddWiFiNetwork(SimNetwork(QStringLiteral("Kafe_Na_Uglu_5GHz_Extender"), 3, -84, QStringLiteral("key")));
    auto *Form = Bench.Place<TWiFiWidget>();
    Form->StartWiFi();
    // Joined already: the device reports it connected.
    if (!waitFor([&] { return Bench.Device->Mode() == TSimDevice::ModeWiFi; }))
        return false;
    Bench.Device->QueueRaw(QStringLiteral("N \"Office\",3,-45,OK"), TSimDevice::ModeWiFi);
    if (!waitFor([&] { return Form->Model()->rowCount() == 4 && Form->Model()->Network(0).Connected; }))
        return false;
    auto *View = Form->findChild<QListView *>();
    View->setFocus();
    View->setCurrentIndex(Form->Model()->index(1));
    const bool Ok = save(Form, Dir, QStringLiteral("wifi.png"));
    Form->StopWiFi();
    delete Form;
    return Ok;
}

bool pollsShot(TSimBench &Bench, const QString &Dir)
{
    Bench.Device->SetWpsNetwork(QStringLiteral("Office"));
    TUSBThread *L = Bench.Usb.Link.get();
    QMetaObject::invokeMethod(L, [L] { L->OnSendCmd(TCmdData(QStringLiteral("NW"))); }, Qt::QueuedConnection);
    auto *Form = Bench.Place<TPollsWidget>();
    Form->SetPollsMode(1);
    auto *Status = Form->findChild<QLabel *>();
    const bool Ok = QTest::qWaitFor([&] { return Status->text().startsWith(QStringLiteral("Подключено")); }, 3 * TSimBench::kWaitMs)
        && save(Form, Dir, QStringLiteral("polls.png"));
    Form->SetPollsMode(0);
    delete Form;
    return Ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication App(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: formshots OUTPUT_DIR\n");
        return 2;
    }
    const QString Dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(Dir);
    TSimBench Bench;
    App.setStyleSheet(AppStyleSheet(Bench.Screen.Params));
    QApplication::setFont(AppFont(Bench.Screen.Params, QApplication::font()));
    if (!Bench.Connect()) {
        std::fprintf(stderr, "formshots: the simulated device did not connect\n");
        return 1;
    }
    const bool Ok = bindShot(Bench, Dir) && sensorShot(Bench, Dir) && thermoShot(Bench, Dir) && wifiShot(Bench, Dir)
        && pollsShot(Bench, Dir);
    return Ok ? 0 : 1;
}
