// The binding, sensor and WiFi screens in the whole program: a Pelkan on the in-process
// serial ports, connected through the selection screen, each screen reached from the
// parameter editor as an installer reaches it, the monitoring events played by the simulator.

#include "app/Program.h"
#include "model/HistorySession.h"
#include "register/Register.h"
#include "register/SessionRecorder.h"
#include "tests/support/RegisterFiles.h"
#include "panel/HistoryWidget.h"
#include "panel/PanelTools.h"
#include "forms/SensParamWidget.h"
#include "forms/TermoWidget.h"
#include "params/ParamEdit.h"
#include "params/WiFiListModel.h"
#include "tests/support/ParamsScreen.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/ProgramRig.h"
#include "tests/support/SimBench.h"
#include "tests/support/TempSettings.h"
#include "ui/PwdDialog.h"
#include "ui/SelectDialog.h"

#include <QLineEdit>
#include <QListView>
#include <QMutex>
#include <QRadioButton>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// Upper limit for one wait in milliseconds. The waits end as soon as their condition holds, so a
// long limit only costs time when a test fails.
constexpr int kWaitMs = 10000;
// The device is created with this password and the connection is made with it, so the two must
// stay the same.
const QString kPassword = QStringLiteral("1234");

// Runs the whole program on the simulated device and calls Drive inside it. A failed QVERIFY in
// Drive returns from that function only, so checks belong inside it: code after runWith() would
// still run.
void runWith(std::shared_ptr<TSimDevice> Device, const std::function<void()> &Drive)
{
    TProgramSeams Seams;
    Seams.MakePort = ProgramRig::PortsWith(Device);
    Seams.MakeBackend = ProgramRig::BackendOn();
    ProgramRig::Run(Seams, Drive);
}

// Opens the row found by its captions from the top of the tree down. The result has to be checked
// before use, and taken anew each time the row is opened.
TParamEdit *openRow(TParamsWidget *Screen, const QStringList &Path)
{
    return OpenRowAt(*Screen, Path, kWaitMs);
}

// For page changes that hang on an answer of the device. Where a click changes the page at once,
// the tests compare CurrentPage() directly.
bool waitPage(TParamsWidget *Screen, int Page)
{
    return WaitUntil([&] { return Screen->CurrentPage() == Page; }, kWaitMs);
}

// The pattern needs a blank or the end after the command, so "GS" finds "GS" and "GS $..." but not
// a longer command that starts with the same letters. Cmd goes into the expression unescaped and
// must be plain letters or digits.
QStringList framesOf(const TSimDevice &Device, const QString &Cmd)
{
    return Device.Requests().filter(QRegularExpression(QStringLiteral("^") + Cmd + QStringLiteral("( |$)")));
}

/// The changes of this connection as the history page lists them, once there are Count.
QStringList historyLines(int Count)
{
    const ProgramRig::TWindowDriver Ui;
    TSessionRecorder *Store = Ui.Panel()->findChild<TPanelTools *>()->Recorder();
    // isEmpty() comes first because first() must not be called on an empty list. The wait accepts
    // more than Count entries, so an unexpected extra change reaches the caller's comparison and
    // fails it; a timeout gives an empty list, which fails it as well.
    if (!WaitUntil([&] { return !Store->Sessions().isEmpty() && Store->Sessions().first().Entries.size() >= Count; },
                   kWaitMs))
        return {};
    auto *Page = Ui.Panel()->findChild<THistoryWidget *>();
    QStringList Lines;
    // The named copy keeps the entries alive for the whole loop, even if Sessions() returns a
    // temporary.
    const QList<THistoryEntry> Entries = Store->Sessions().first().Entries;
    for (const THistoryEntry &E : Entries)
        Lines << Page->ChangeText(E);
    return Lines;
}
} // namespace

// Each test sets up Device before runWith(), works the windows from inside the lambda and checks
// both ends: what the screens, model or history show and what the simulator has received or
// stored. Each one closes by asking the simulator for protocol mistakes.
class TestFormsProgram : public QObject, TSettingsPerTest
{
    Q_OBJECT

    std::shared_ptr<TSimDevice> Device;

private slots:
    // Sends the standard locations to Qt's test directories. It has to happen before the program
    // first asks for a path, or the tests would work on the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        // A failure here makes QtTest skip the test function, so no test runs on settings left by
        // another.
        QVERIFY(FreshSettings());
        Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("42"), kPassword);
    }
    void cleanup()
    {
        Device.reset();
        DropSettings();
    }

    void bindKeyToUser5()
    {
        runWith(Device, [&] {
            TParamsWidget *Screen = ConnectListedDevice(kPassword, kWaitMs);
            QVERIFY(Screen);
            TParamEdit *Edit = openRow(Screen, {QStringLiteral("Пользователи"), QStringLiteral("Список пользователей"),
                                                QStringLiteral("Пользователь 5")});
            QVERIFY(Edit);
            QAbstractButton *Erase = BindingButton(Edit, QStringLiteral("UKF"), QStringLiteral("Стереть"));
            QVERIFY(Erase);
            // Without a key there is nothing to erase. The check also gives the later isEnabled()
            // its meaning: the button changed because of the binding.
            QVERIFY(!Erase->isEnabled());
            QAbstractButton *Bind = BindingButton(Edit, QStringLiteral("UKF"), QStringLiteral("Привязать"));
            QVERIFY(Bind);
            QTest::mouseClick(Bind, Qt::LeftButton);
            // The click opens the page within the same call, so no wait is needed.
            QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::WaitLinkPage));
            TWaitLinkWiget *Form = Screen->WaitLinkScreen();
            QCOMPARE(LabelTexts(Form).value(0), QStringLiteral("<U><FONT COLOR=#00A000>Привязка электронного ключа пользователя 5."));
            // The key is queued only after the device has entered its key mode, as an installer
            // would present it once the screen asks for it.
            QVERIFY(WaitUntil([&] { return Device->Mode() == TSimDevice::ModeKey; }, kWaitMs));

            Device->QueueKey(QStringLiteral("0000012A3F5C"));
            // VisibleButton() gives null until the button is shown, and the form shows it only
            // after a key has arrived.
            QVERIFY(WaitUntil([&] { return VisibleButton(Form, QStringLiteral("Сохранить")) != nullptr; }, kWaitMs));
            QVERIFY(LabelTexts(Form).value(1).contains(QStringLiteral("0000012A3F5C")));
            QTest::mouseClick(VisibleButton(Form, QStringLiteral("Сохранить")), Qt::LeftButton);
            // The form closes on the click, before the device has confirmed anything; that is why
            // the parameter value is waited for and not compared at once.
            QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
            // The row holds the binding once the device has confirmed it, without a new read:
            // opened again, its key can be erased.
            QVERIFY(WaitUntil([&] { return DvcParamsModel->FindByCmd(QStringLiteral("UKF-5"))->Value == QLatin1String("1"); },
                              kWaitMs));
            Edit = openRow(Screen, {QStringLiteral("Пользователи"), QStringLiteral("Список пользователей"),
                                    QStringLiteral("Пользователь 5")});
            QVERIFY(Edit);
            QVERIFY(BindingButton(Edit, QStringLiteral("UKF"), QStringLiteral("Стереть"))->isEnabled());
            Screen->OnBack();

            // The device keeps the binding in two places, both checked: the table entry that names
            // user 5 as owner of the key, and parameter UKF-5, which only says that there is one.
            QVERIFY(WaitUntil([&] { return Device->BindingOwner(QStringLiteral("K"), QStringLiteral("0000012A3F5C")) == QLatin1String("5"); },
                              kWaitMs));
            QCOMPARE(Device->Param(QStringLiteral("UKF-5")), QStringLiteral("1"));
            // The save went out encrypted, and the device left its detection mode.
            QCOMPARE(framesOf(*Device, QStringLiteral("GS")).size(), 1);
            QVERIFY(framesOf(*Device, QStringLiteral("GS")).first().startsWith(QStringLiteral("GS $")));
            // Mode() is the simulator's own state, which changes when the program's request
            // reaches it, hence the wait.
            QVERIFY(WaitUntil([&] { return Device->Mode() == TSimDevice::ModeNone; }, kWaitMs));
            QCOMPARE(Device->Mistakes(), QStringList());
        });
    }

    void bindSensorOfAnotherZone()
    {
        // The parameter and the binding table are set together and before the connection, so that
        // the program finds zone 2 occupied by sensor 1234567.
        Device->SetParam(QStringLiteral("ZSN-2"), QStringLiteral("1"));
        Device->SetBinding(QStringLiteral("S"), QStringLiteral("1234567"), QStringLiteral("2"));
        runWith(Device, [&] {
            TParamsWidget *Screen = ConnectListedDevice(kPassword, kWaitMs);
            QVERIFY(Screen);
            const QStringList Zones{QStringLiteral("Датчики"), QStringLiteral("Зоны охраны")};
            // The other zone's row has been read: it shows its sensor.
            QVERIFY(SelectReadyRow(*Screen, RowAt(*DvcParamsModel, Zones + QStringList{QStringLiteral("Зона 2")}), kWaitMs));
            QCOMPARE(DvcParamsModel->FindByCmd(QStringLiteral("ZSN-2"))->Value, QStringLiteral("1"));
            TParamEdit *Edit = openRow(Screen, Zones + QStringList{QStringLiteral("Зона 4")});
            QVERIFY(Edit);
            QTest::mouseClick(BindingButton(Edit, QStringLiteral("ZSN"), QStringLiteral("Привязать")), Qt::LeftButton);
            QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::WaitLinkPage));
            QVERIFY(WaitUntil([&] { return Device->Mode() == TSimDevice::ModeRadioSensor; }, kWaitMs));

            TWaitLinkWiget *Form = Screen->WaitLinkScreen();
            // The serial is the one zone 2 already holds, which is what brings up the warning on
            // the form.
            Device->QueueSensor(1234567, 17);
            QVERIFY(WaitUntil([&] { return VisibleButton(Form, QStringLiteral("Сохранить")) != nullptr; }, kWaitMs));
            QVERIFY(LabelTexts(Form).value(1).contains(
                QStringLiteral("Данный датчик используется в зоне 2. Если Вы сейчас сохраните этот датчик, в зоне 2 он будет стерт")));
            QTest::mouseClick(VisibleButton(Form, QStringLiteral("Сохранить")), Qt::LeftButton);
            QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
            // The row of zone 2 changes although only zone 4 was edited: a sensor can belong to
            // one zone, so saving it in one clears the other.
            QVERIFY(WaitUntil([&] { return DvcParamsModel->FindByCmd(QStringLiteral("ZSN-2"))->Value == QLatin1String("0"); },
                              kWaitMs));
            // Compared without a wait of its own, so the model must have zone 4 set by the time
            // zone 2 is cleared. The new value is the serial number itself.
            QCOMPARE(DvcParamsModel->FindByCmd(QStringLiteral("ZSN-4"))->Value, QStringLiteral("1234567"));
            // The model and the device are updated separately; this waits for the device's side.
            QVERIFY(WaitUntil([&] { return Device->Param(QStringLiteral("ZSN-2")) == QLatin1String("0"); }, kWaitMs));
            QVERIFY(Device->HasRadioSensor(4));
            // Both zones are in the history: the one that lost its sensor too.
            QCOMPARE(historyLines(2), (QStringList{QStringLiteral("Датчики › Зоны охраны › Зона 2 › Радиодатчик: 1 → 0"),
                                                   QStringLiteral("Датчики › Зоны охраны › Зона 4 › Радиодатчик: 0 → 1234567")}));
            QCOMPARE(Device->Mistakes(), QStringList());
        });
    }

    void sensorOptionIsWrittenAndDoneReturnsToTheTree()
    {
        TSimRadioSensor Sensor = ExampleRadioSensor();
        Device->SetRadioSensor(3, Sensor);
        // The serial in the parameter marks zone 3 as having a sensor, and the "Параметры" button
        // is expected to be enabled for it.
        Device->SetParam(QStringLiteral("ZSN-3"), QString::number(Sensor.Serial));
        runWith(Device, [&] {
            TParamsWidget *Screen = ConnectListedDevice(kPassword, kWaitMs);
            QVERIFY(Screen);
            TParamEdit *Edit = openRow(Screen, {QStringLiteral("Датчики"), QStringLiteral("Зоны охраны"), QStringLiteral("Зона 3")});
            QVERIFY(Edit);
            QAbstractButton *Params = BindingButton(Edit, QStringLiteral("ZSN"), QStringLiteral("Параметры"));
            QVERIFY(Params);
            QVERIFY(Params->isEnabled());
            QTest::mouseClick(Params, Qt::LeftButton);
            QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::SensParamPage));
            TSensParamWidget *Form = Screen->SensParamScreen();
            // The page opens while the form is still waiting for a status message; the labels and
            // options can be read only in the Shown state.
            QVERIFY(WaitUntil([&] { return Form->State() == TSensParamWidget::Shown; }, kWaitMs));
            // A serial is displayed with a hyphen before its last four digits: 1234567 becomes
            // 123-4567.
            QVERIFY(LabelTexts(Form).value(0).contains(QStringLiteral("123-4567")));

            // "Режим:" from "Счетчик воды Namur" to "Охрана".
            QLabel *Mode = nullptr;
            // Option labels are told apart by a property that holds their index counted from zero,
            // so "P3" is the fourth option.
            for (QLabel *L : Form->findChildren<QLabel *>())
                if (L->property("PropParamName").toString() == QLatin1String("P3"))
                    Mode = L;
            QVERIFY(Mode);
            // The link text is the option's index. Emitting the signal spares the test from
            // finding the link's position within the label.
            emit Mode->linkActivated(QStringLiteral("3"));
            QVERIFY(SelectDialog);
            QRadioButton *Entry = SelectDialog->findChildren<QRadioButton *>().value(0);
            // A radio button reacts only within its indicator and text, so the middle of a wide
            // row could miss it. A point near the left edge at half height hits the indicator.
            QTest::mouseClick(Entry, Qt::LeftButton, {}, QPoint(6, Entry->height() / 2));
            QVERIFY(Mode->text().contains(QStringLiteral("Охрана")));
            QTest::mouseClick(VisibleButton(Form, QStringLiteral("Сохранить")), Qt::LeftButton);

            // Unlike the binding form, this one stays open until the device reports the write as
            // done, so the tree page has to be waited for.
            QVERIFY(waitPage(Screen, TParamsWidget::TreePage));
            QCOMPARE(Device->RadioSensor(3).Options, (QList<int>{0, 1, 0, 0}));
            QCOMPARE(framesOf(*Device, QStringLiteral("MA")).size(), 1);
            // The write carries the zone and then all option values, not just the changed one: 3
            // is the zone, 0,1,0 are as before, and the last 0 is the new mode.
            QCOMPARE(framesOf(*Device, QStringLiteral("MA")).first().trimmed(), QStringLiteral("MA 3,0,1,0,0"));
            QCOMPARE(historyLines(1), QStringList{QStringLiteral("Датчики › Зоны охраны › Зона 3 › Радиодатчик › Параметры "
                                                                 "датчика: Режим: Счетчик воды Namur → Режим: Охрана")});
            QVERIFY(WaitUntil([&] { return Device->Mode() == TSimDevice::ModeNone; }, kWaitMs));
            QCOMPARE(Device->Mistakes(), QStringList());
        });
    }

    void bindThermoSensorToItsSlot()
    {
        Device->AddThermoSensor(6485183495025857064ULL);
        runWith(Device, [&] {
            TParamsWidget *Screen = ConnectListedDevice(kPassword, kWaitMs);
            QVERIFY(Screen);
            TParamEdit *Edit = openRow(Screen, {QStringLiteral("Датчики"), QStringLiteral("Термодатчики"),
                                                QStringLiteral("Термодатчик 202")});
            QVERIFY(Edit);
            QTest::mouseClick(BindingButton(Edit, QStringLiteral("TMC"), QStringLiteral("Привязать")), Qt::LeftButton);
            QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TermoPage));
            TTermoWidget *Form = Screen->TermoScreen();
            // Exactly one entry, for the one sensor added above.
            QVERIFY(WaitUntil([&] { return Form->findChildren<QRadioButton *>().size() == 1; }, kWaitMs));
            QRadioButton *Sensor = Form->findChildren<QRadioButton *>().first();
            // The name shows only the middle six bytes of the number. 6485183495025857064 is 5A
            // 0000075C3E12 28 in hexadecimal: the first and the last byte are left out.
            QCOMPARE(Sensor->text(), QStringLiteral("DS1820 0000075C3E12"));
            QTest::mouseClick(Sensor, Qt::LeftButton, {}, QPoint(6, Sensor->height() / 2));
            QTest::mouseClick(VisibleButton(Form, QStringLiteral("Привязать")), Qt::LeftButton);
            QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
            // The parameter keeps the complete 64-bit number in decimal, not the shortened name
            // from the screen.
            QVERIFY(WaitUntil([&] { return Device->Param(QStringLiteral("TMC-202")) == QLatin1String("6485183495025857064"); },
                              kWaitMs));
            // Opened again, the slot names its sensor.
            Edit = openRow(Screen, {QStringLiteral("Датчики"), QStringLiteral("Термодатчики"), QStringLiteral("Термодатчик 202")});
            QVERIFY(Edit);
            QVERIFY(LabelTexts(Edit).join(QString()).contains(QStringLiteral("DS1820 0000075C3E12")));
            QCOMPARE(Device->Mistakes(), QStringList());
        });
    }

    void joinSecuredNetwork()
    {
        Device->AddWiFiNetwork(SimNetwork(QStringLiteral("Office"), 3, -48, QStringLiteral("s3cret key")));
        Device->AddWiFiNetwork(SimNetwork(QStringLiteral("Guest"), 0, -70));
        // The logger is stored in Device, which lives until cleanup() and so longer than this
        // function's locals. Shared pointers captured by value keep the list and its mutex valid
        // for as long as the logger can be called.
        auto Decrypted = std::make_shared<QStringList>();
        auto Lock = std::make_shared<QMutex>();
        Device->SetLogger([Decrypted, Lock](const QString &Line) {
            QMutexLocker L(Lock.get());
            // The join command travels encrypted, so the simulator's log line after decryption is
            // the place where its fields can be checked.
            if (Line.contains(QLatin1String("(decrypted)")))
                *Decrypted << Line;
        });
        runWith(Device, [&] {
            TParamsWidget *Screen = ConnectListedDevice(kPassword, kWaitMs);
            QVERIFY(Screen);
            TParamEdit *Edit = openRow(Screen, {QStringLiteral("Связь"), QStringLiteral("WiFi"), QStringLiteral("Сети WiFi")});
            QVERIFY(Edit);
            QTest::mouseClick(qobject_cast<QAbstractButton *>(Edit->FindInput(QStringLiteral("BtNetsWiFi"))), Qt::LeftButton);
            QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::WiFiPage));
            TWiFiWidget *Form = Screen->WiFiScreen();
            QVERIFY(WaitUntil([&] { return Form->Model()->rowCount() == 2; }, kWaitMs));
            QCOMPARE(Form->Model()->Network(0).Name, QStringLiteral("Office"));

            // The connect button acts on the current row, so the row has to be set before the
            // click.
            Form->findChild<QListView *>()->setCurrentIndex(Form->Model()->index(0));
            QTest::mouseClick(VisibleButton(Form, QStringLiteral("Подключить")), Qt::LeftButton);
            // The click returns with the dialog still open, which lets the test fill it in from
            // the same function.
            QVERIFY(PwdDialog);
            PwdDialog->findChild<QLineEdit *>()->setText(QStringLiteral("s3cret key"));
            VisibleButton(PwdDialog, QStringLiteral("OK"))->click();

            QVERIFY(WaitUntil([&] { return Device->WiFiConnected() == QLatin1String("Office"); }, kWaitMs));
            {
                // The braces release the lock before the waits that follow. Held any longer, it
                // would block the logger and with it the simulator.
                QMutexLocker L(Lock.get());
                // The simulator masks the key in its log, so the line shows the fields 3 and
                // "Office" and four asterisks. Exactly one such line means that the command was
                // not repeated.
                QVERIFY2(Decrypted->filter(QStringLiteral("WFI 3,\"Office\",\"****\"")).size() == 1,
                         qPrintable(Decrypted->join(QLatin1Char('\n'))));
            }
            // Monitoring goes on, and the next scan marks the network joined.
            QVERIFY(WaitUntil([&] { return Form->Model()->Network(0).Connected; }, kWaitMs));
            // The joined network is still the current row, and there is nothing left to connect.
            QVERIFY(!VisibleButton(Form, QStringLiteral("Подключить"))->isEnabled());
            Screen->OnBack();
            QVERIFY(WaitUntil([&] { return Device->Mode() == TSimDevice::ModeNone; }, kWaitMs));
            // The history keeps that the network was joined, by its name; never its key.
            QCOMPARE(historyLines(1), QStringList{QStringLiteral("Сети WiFi: подключение к сети «Office»")});
            const QByteArray Kept = RegisterBytes(Register->FilePath());
            // An empty or unread file would pass the next check without proving anything.
            QVERIFY(!Kept.isEmpty());
            // Searches the raw bytes of the register file, so the key would be found in whatever
            // field it was stored as plain text.
            QVERIFY(!Kept.contains("s3cret"));
            QCOMPARE(Device->Mistakes(), QStringList());
        });
    }
};

// Creates no application object, because the program started inside each test has to bring its own
// and Qt allows just one at a time.
QTEST_APPLESS_MAIN(TestFormsProgram)
#include "tst_formsprogram.moc"
