// The binding wait screen against a simulated Pelkan on the USB link: detections as the
// device reports them, the save with its model records, and payloads that do not read.
#include "ui/KeyboardUse.h"
#include "forms/WaitLinkWiget.h"
#include "model/Catalogues.h"
#include "model/DvcParamsModel.h"
#include "model/ValueCodecs.h"
#include "tests/support/CmdRecords.h"
#include "tests/support/KeyboardDrive.h"
#include "tests/support/SimBench.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
// The captions are also the search keys: button() compares the whole text, so a caption changed in
// the form must be changed here too.
const QString kSave = QStringLiteral("Сохранить");
const QString kSkip = QStringLiteral("Продолжить поиск");
} // namespace

// The bench, with its device, model and sounds, is opened once for the whole run, while init()
// places a new form for each test and each data row. Bindings and refusals that a test sets on the
// device are therefore taken back at the end of that test.
class TestWaitLinkWiget : public QObject, public TSimFormTest<TWaitLinkWiget>
{
    Q_OBJECT

    QLabel *title() const { return Form->findChildren<QLabel *>().at(0); }
    // Labels are told apart by their place among the form's children, 0 for the title and 1 for
    // the prompt. A label added in front of them would shift both.
    QLabel *prompt() const { return Form->findChildren<QLabel *>().at(1); }
    // The search takes in hidden buttons as well, which is what lets the tests check that a button
    // is not visible.
    QPushButton *button(const QString &Text) const
    {
        for (QPushButton *B : Form->findChildren<QPushButton *>())
            if (B->text() == Text)
                return B;
        // Callers use the result without a check, so they should ask only for captions that the
        // form has.
        return nullptr;
    }
    /// Starts the form and waits until the device is in the detection mode.
    bool start(const QString &Code, const QString &Number, int Mode)
    {
        Form->Start(Code, Number);
        // Tests queue detections only after this has succeeded, when the device is in the mode
        // they belong to.
        return Bench->WaitMode(Mode);
    }
    // A visible save button is taken as the sign of a detection. The wait runs the event loop, so
    // the link can work meanwhile, and gives false after kWaitMs. It returns at once if the button
    // is already shown, so a test that waits for a second detection must first see the buttons
    // hidden.
    bool waitDetected()
    {
        return QTest::qWaitFor([&] { return button(kSave)->isVisible(); }, TSimBench::kWaitMs);
    }
    QString modelValue(const QString &Cmd) const
    {
        const TParamNode *N = Bench->Model.FindByCmd(Cmd);
        // A missing row gives a text of its own, so a failed comparison tells it from a row with
        // an empty value.
        return N ? N->Value : QStringLiteral("(none)");
    }

private slots:
    // If the bench does not open, the check fails here and QtTest runs none of the tests.
    void initTestCase() { QVERIFY(OpenBench()); }
    void cleanupTestCase() { CloseBench(); }

    void init()
    {
        Bench->Reset();
        Form = Bench->Place<TWaitLinkWiget>();
        // The form hands out its save command and the change records by this signal. The
        // connection brings them to the model, whose confirmed writes the save tests then watch.
        connect(Form, &TWaitLinkWiget::SignChangeSent, &Bench->Model, &TDvcParamsModel::ExpectConfirm);
    }
    void cleanup()
    {
        Form->Stop();
        // The next test starts on the same device, so the old detection mode has to be over before
        // this form goes.
        QVERIFY(Bench->WaitMode(0));
        delete Form;
        Form = nullptr;
    }

    void startPutsDeviceInDetectionMode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("number");
        // Mode and command go together with the code: UKF gives 3 and MK, UTS gives 2 and MT, ZSN
        // gives 1 and MR.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<QString>("titleText");
        QTest::addColumn<QString>("promptText");
        // Number 0 under UKF is the installer, and the title then carries no number. With 5 the
        // title ends in the user's number.
        QTest::newRow("installer key") << "UKF" << "0" << 3 << "MK"
            << "<U><FONT COLOR=#00A000>Привязка электронного ключа установщика."
            << "<FONT COLOR=#000080>Коснитесь ключом контактора или приложите карту к считывателю...";
        QTest::newRow("user key") << "UKF" << "5" << 3 << "MK"
            << "<U><FONT COLOR=#00A000>Привязка электронного ключа пользователя 5."
            << "<FONT COLOR=#000080>Коснитесь ключом контактора или приложите карту к считывателю...";
        QTest::newRow("user fob") << "UTS" << "12" << 2 << "MT"
            << "<U><FONT COLOR=#00A000>Привязка брелока пользователя 12."
            << "<FONT COLOR=#000080>Нажмите любую кнопку брелока...";
        QTest::newRow("zone sensor") << "ZSN" << "4" << 1 << "MR"
            << "<U><FONT COLOR=#00A000>Привязка радиодатчика к зоне 4"
            << "<FONT COLOR=#000080>Вызовите срабатывание датчика. Датчик должен находиться в режиме привязки (джампер установлен)...";
    }
    void startPutsDeviceInDetectionMode()
    {
        QFETCH(QString, code);
        QFETCH(QString, number);
        QFETCH(int, mode);
        QFETCH(QString, cmd);
        QVERIFY(start(code, number, mode));
        // start() has already seen the mode change, so the command has arrived by now. Exactly one
        // is expected.
        QCOMPARE(Bench->Requests(cmd), 1);
        // QTEST compares with the column of that name in the current data row, so the texts need
        // no QFETCH.
        QTEST(title()->text(), "titleText");
        QTEST(prompt()->text(), "promptText");
        QVERIFY(!button(kSave)->isVisible());
        QVERIFY(!button(kSkip)->isVisible());
        // The link polls while the device watches its readers.
        QVERIFY(Bench->WaitRequests(QStringLiteral("GR"), 2));
    }

    void detectionIsShown_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("id");
        // An empty owner means that the code is bound to nobody. A warning is expected only when
        // the owner's number differs from the number the form was started with.
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("shown");
        const QString P = QStringLiteral("<FONT COLOR=#000080>");
        const QString W = QStringLiteral("<BR><FONT COLOR=#600000>");
        QTest::newRow("free key") << "UKF" << "0" << 3 << "D" << "0000012A3F5C" << ""
            << P + "Обнаружен ключ 1-Wire <FONT COLOR=#0000A0>0000012A3F5C<FONT COLOR=BLACK>";
        QTest::newRow("card of another user") << "UKF" << "5" << 3 << "W" << "123456" << "7"
            << P + "Обнаружена карта Wiegand <FONT COLOR=#0000A0>123456<FONT COLOR=BLACK>" + W
                   + "Данная карта используется пользователем 7. Если Вы сейчас сохраните эту карту, у пользователя 7 она будет стерта";
        // Owners are compared as numbers: "005" is user 5, the one being bound, so no warning
        // follows the code.
        QTest::newRow("key of the same user, leading zeros") << "UKF" << "5" << 3 << "D" << "77AB" << "005"
            << P + "Обнаружен ключ 1-Wire <FONT COLOR=#0000A0>77AB<FONT COLOR=BLACK>";
        QTest::newRow("fob of another user") << "UTS" << "2" << 2 << "T" << "F00D" << "3"
            << P + "Обнаружен брелок <FONT COLOR=#0000A0>F00D<FONT COLOR=BLACK>" + W
                   + "Данный брелок используется пользователем 3. Если Вы сейчас сохраните этот брелок, у пользователя 3 он будет стерт";
        // The serial is filled up to seven digits and split after the third, so 45 becomes 0000045
        // and is shown as 000-0045, while 1234567 is shown as 123-4567.
        QTest::newRow("sensor serial 45") << "ZSN" << "4" << 1 << "S" << "45" << ""
            << P + "Обнаружен радиодатчик " + RadioSensorName(17) + " <FONT COLOR=#0000A0>000-0045<FONT COLOR=BLACK>";
        QTest::newRow("sensor of another zone") << "ZSN" << "4" << 1 << "S" << "1234567" << "2"
            << P + "Обнаружен радиодатчик " + RadioSensorName(17) + " <FONT COLOR=#0000A0>123-4567<FONT COLOR=BLACK>" + W
                   + "Данный датчик используется в зоне 2. Если Вы сейчас сохраните этот датчик, в зоне 2 он будет стерт";
        // The prompt is rich text, so a code has to be escaped before it is put in. Left as it is,
        // this one would appear as a bold 1 without its tags.
        QTest::newRow("markup in a code is shown as text") << "UKF" << "1" << 3 << "D" << "<b>1</b>" << ""
            << P + "Обнаружен ключ 1-Wire <FONT COLOR=#0000A0>&lt;b&gt;1&lt;/b&gt;<FONT COLOR=BLACK>";
    }
    void detectionIsShown()
    {
        QFETCH(QString, code);
        QFETCH(QString, number);
        QFETCH(int, mode);
        QFETCH(QString, kind);
        QFETCH(QString, id);
        QFETCH(QString, owner);
        // Keys and cards share the binding class K, while sensors and fobs have classes named as
        // their kinds. A card of kind W is thus bound under K.
        const QString Class = kind == QLatin1String("S") || kind == QLatin1String("T") ? kind : QStringLiteral("K");
        // The owner is set before the detection is queued, so that it is in place when the device
        // makes its report.
        Bench->Device->SetBinding(Class, id, owner);
        QVERIFY(start(code, number, mode));
        // Each kind has its own queue call. Sensors are queued with model 17, the same number the
        // expected texts pass to RadioSensorName().
        if (kind == QLatin1String("D"))
            Bench->Device->QueueKey(id);
        else if (kind == QLatin1String("W"))
            Bench->Device->QueueCard(id);
        else if (kind == QLatin1String("T"))
            Bench->Device->QueueFob(id);
        else
            Bench->Device->QueueSensor(id.toUInt(), 17);
        QVERIFY(waitDetected());
        QTEST(prompt()->text(), "shown");
        QVERIFY(button(kSkip)->isVisible());
        // Only the presence of the sound is checked, so other sounds played since the start do not
        // matter.
        QVERIFY(Bench->Sounds->Played.contains(TSound::Event));
        Bench->Device->SetBinding(Class, id, QString());
    }

    void saveBindsAndTellsTheModel_data()
    {
        QTest::addColumn<QString>("owner");
        // One record is for the user who gets the key, and a second is for another user who loses
        // it. User 7 therefore gives 2, while "005" is the same user as 5 and gives 1.
        QTest::addColumn<int>("records");
        QTest::newRow("free key") << "" << 1;
        QTest::newRow("key of user 7") << "7" << 2;
        QTest::newRow("key of user 5 with leading zeros") << "005" << 1;
    }
    void saveBindsAndTellsTheModel()
    {
        QFETCH(QString, owner);
        QFETCH(int, records);
        // The device starts with the opposite of what the save should bring: user 7 has a key and
        // user 5 has none. A value that was never written can then not pass for a saved one.
        Bench->Device->SetParam(QStringLiteral("UKF-7"), QStringLiteral("1"));
        Bench->Device->SetParam(QStringLiteral("UKF-5"), QStringLiteral("0"));
        Bench->Device->SetBinding(QStringLiteral("K"), QStringLiteral("ABCD"), owner);
        QVERIFY(start(QStringLiteral("UKF"), QStringLiteral("5"), 3));
        Bench->Device->QueueKey(QStringLiteral("ABCD"));
        QVERIFY(waitDetected());

        // The spies must exist before the click, because the form emits its signals while the
        // click is being handled.
        QSignalSpy Sent(Form, &TWaitLinkWiget::SignChangeSent);
        QSignalSpy Back(Form, &TWaitLinkWiget::SignBack);
        QSignalSpy Confirmed(&Bench->Model, &TDvcParamsModel::SignWriteConfirmed);
        QTest::mouseClick(button(kSave), Qt::LeftButton);
        // The form asks to be left at once, without waiting for the device to confirm.
        QCOMPARE(Back.count(), 1);
        QCOMPARE(Sent.count(), 1);
        // One signal carries the single GS command and the changes that depend on it. The user who
        // loses the key comes first, so the new owner is the last record with either count.
        const QList<TParamChange> Changes = Sent.first().at(1).value<QList<TParamChange>>();
        QCOMPARE(Changes.size(), records);
        QCOMPARE(Changes.last().Cmd, QStringLiteral("UKF-5"));
        QCOMPARE(Sent.first().at(0).value<TCmdData>().Cmd, QStringLiteral("GS"));
        // The rows change once the device has confirmed the save, and each change is reported.
        QVERIFY(QTest::qWaitFor([&] { return Confirmed.count() == records; }, TSimBench::kWaitMs));
        // For a key the row holds only "1" for present or "0" for none, not the code itself.
        QCOMPARE(modelValue(QStringLiteral("UKF-5")), QStringLiteral("1"));
        if (records == 2)
            QCOMPARE(modelValue(QStringLiteral("UKF-7")), QStringLiteral("0"));
        // A key's code is never handed on: the change is a secret's.
        QVERIFY(Confirmed.last().first().value<TParamChange>().Secret);
        // The device stored it (the save went out encrypted, as a Pelkan wants it).
        QVERIFY(Bench->WaitRequests(QStringLiteral("GS")));
        QVERIFY(QTest::qWaitFor([&] { return Bench->Device->BindingOwner(QStringLiteral("K"), QStringLiteral("ABCD")) == QLatin1String("5"); },
                                TSimBench::kWaitMs));
        QVERIFY(Bench->Device->Mistakes().isEmpty());
        QCOMPARE(Bench->Device->Param(QStringLiteral("UKF-5")), QStringLiteral("1"));
        // User 7 loses the mark only if the key was his. In the two rows with one record his "1"
        // must stay, which shows that the save touches no other user.
        QCOMPARE(Bench->Device->Param(QStringLiteral("UKF-7")), records == 2 ? QStringLiteral("0") : QStringLiteral("1"));
        Bench->Device->SetBinding(QStringLiteral("K"), QStringLiteral("ABCD"), QString());
    }

    void sensorOfAnotherZoneIsTakenFromIt()
    {
        Bench->Device->SetParam(QStringLiteral("ZSN-2"), QStringLiteral("1"));
        Bench->Device->SetBinding(QStringLiteral("S"), QStringLiteral("1234567"), QStringLiteral("2"));
        // The model is given the answer to a read of ZSN-2, so its row holds "1" before the save.
        // The old value in the change record, checked below, comes from there; SetParam() alone
        // sets only the device's side. The lambda is used because Answer is set after
        // construction.
        Bench->Model.OnCmdResult([] { TCmdData C(QStringLiteral("R"), QStringLiteral("ZSN-2")); C.Answer = QStringLiteral("1"); return C; }());
        QVERIFY(start(QStringLiteral("ZSN"), QStringLiteral("4"), 1));
        Bench->Device->QueueSensor(1234567, 17);
        QVERIFY(waitDetected());
        QVERIFY(prompt()->text().contains(QStringLiteral("Данный датчик используется в зоне 2.")));
        QSignalSpy Confirmed(&Bench->Model, &TDvcParamsModel::SignWriteConfirmed);
        QTest::mouseClick(button(kSave), Qt::LeftButton);
        // One save gives two confirmed writes, in a fixed order: index 0 is zone 2, which loses
        // the sensor, and index 1 is zone 4, which gets it.
        QVERIFY(QTest::qWaitFor([&] { return Confirmed.count() == 2; }, TSimBench::kWaitMs));
        QCOMPARE(modelValue(QStringLiteral("ZSN-2")), QStringLiteral("0"));
        // The zone holds the serial number of its new sensor.
        QCOMPARE(modelValue(QStringLiteral("ZSN-4")), QStringLiteral("1234567"));
        QCOMPARE(DisplayTexts(*Bench->Model.FindByCmd(QStringLiteral("ZSN-2"))), QStringList{QStringLiteral("0")});
        // Both are recorded: the zone that lost its sensor too.
        const TParamChange Lost = Confirmed.at(0).first().value<TParamChange>();
        QCOMPARE(Lost.Cmd, QStringLiteral("ZSN-2"));
        QCOMPARE(Lost.OldValue, QStringLiteral("1"));
        QCOMPARE(Lost.NewValue, QStringLiteral("0"));
        QCOMPARE(Confirmed.at(1).first().value<TParamChange>().NewValue, QStringLiteral("1234567"));
        // The model and the device are checked separately, since a row with the right value does
        // not show what the device has stored.
        QVERIFY(QTest::qWaitFor([&] { return Bench->Device->Param(QStringLiteral("ZSN-2")) == QLatin1String("0"); },
                                TSimBench::kWaitMs));
        QVERIFY(Bench->Device->HasRadioSensor(4));
        QCOMPARE(Bench->Device->Param(QStringLiteral("ZSN-4")), QStringLiteral("1234567"));
        Bench->Device->SetBinding(QStringLiteral("S"), QStringLiteral("1234567"), QString());
    }

    void refusedSaveChangesNoRow()
    {
        Bench->Device->SetParam(QStringLiteral("UTS-3"), QStringLiteral("0"));
        // The row gets a known value first, so the check after the refusal can tell "unchanged"
        // from "never read".
        Bench->Model.OnCmdResult([] { TCmdData C(QStringLiteral("R"), QStringLiteral("UTS-3")); C.Answer = QStringLiteral("0"); return C; }());
        QVERIFY(start(QStringLiteral("UTS"), QStringLiteral("3"), 2));
        Bench->Device->QueueFob(QStringLiteral("C0DE"));
        QVERIFY(waitDetected());
        // Refusal is switched on just before the save and for GS alone, so the detection before it
        // runs as usual.
        Bench->Device->SetRefused(QStringLiteral("GS"), true);
        QSignalSpy Confirmed(&Bench->Model, &TDvcParamsModel::SignWriteConfirmed);
        QTest::mouseClick(button(kSave), Qt::LeftButton);
        QVERIFY(Bench->WaitRequests(QStringLiteral("GS")));
        // The mark is read from the row of the parameter's parent, not from the parameter's own
        // node.
        const QModelIndex Row = Bench->Model.IndexOf(Bench->Model.FindByCmd(QStringLiteral("UTS-3"))->Parent);
        // Waiting for the failure mark ensures that the refusal has reached the model. Without it,
        // the two checks below could pass merely because no answer had come yet.
        QVERIFY(QTest::qWaitFor([&] { return Row.data(WriteMarkRole).toInt() == FailedMark; }, TSimBench::kWaitMs));
        QCOMPARE(modelValue(QStringLiteral("UTS-3")), QStringLiteral("0"));
        QCOMPARE(Confirmed.count(), 0);
        Bench->Device->SetRefused(QStringLiteral("GS"), false);
    }

    void continueSearchingStartsAgain()
    {
        QVERIFY(start(QStringLiteral("UTS"), QStringLiteral("1"), 2));
        Bench->Device->QueueFob(QStringLiteral("A1"));
        QVERIFY(waitDetected());
        // The first detection has played its own sound. Clearing the list lets the exact
        // comparison below see only what the click plays.
        Bench->Sounds->Played.clear();
        QTest::mouseClick(button(kSkip), Qt::LeftButton);
        // Both buttons must be gone right after the click, or the next waitDetected() would
        // succeed on the old detection.
        QVERIFY(!button(kSave)->isVisible());
        QVERIFY(!button(kSkip)->isVisible());
        QCOMPARE(prompt()->text(), QStringLiteral("<FONT COLOR=#000080>Нажмите любую кнопку брелока..."));
        QCOMPARE(Bench->Sounds->Played, QList<int>{TSound::Switch});
        // The first MT came from the start and the second from the click, so the count to wait for
        // is 2. The next fob is queued only after that.
        QVERIFY(Bench->WaitRequests(QStringLiteral("MT"), 2));
        Bench->Device->QueueFob(QStringLiteral("B2"));
        QVERIFY(waitDetected());
        // The code is checked too, since a visible button alone would not show that the new fob
        // replaced A1.
        QVERIFY(prompt()->text().contains(QStringLiteral("B2")));
    }

    void detectionWorkedByKeys()
    {
        TKeyboardUse Keys(qApp);
        // Qt reports no focus widget while the application has no active window, so the focus
        // checks need this wait.
        QVERIFY(QTest::qWaitForWindowActive(Form->window()));
        // The form has the keys while it waits (the parameters screen gives them to it).
        Form->setFocus();
        QVERIFY(start(QStringLiteral("UTS"), QStringLiteral("1"), 2));
        Bench->Device->QueueFob(QStringLiteral("A1"));
        QVERIFY(waitDetected());
        // The buttons, in reading order; the keys are on the first.
        QCOMPARE(KeyboardDrive::TabRound(), (QStringList{kSkip, kSave}));
        // Return on "Продолжить поиск" waits again, the keys still on the form.
        QVERIFY(KeyboardDrive::Press(Qt::Key_Return));
        QVERIFY(!button(kSkip)->isVisible());
        // The button that had the focus is now hidden, so the form itself must take the keys or
        // they would be lost to this screen.
        QCOMPARE(QApplication::focusWidget(), Form);
        QVERIFY(Bench->WaitRequests(QStringLiteral("MT"), 2));
        Bench->Device->QueueFob(QStringLiteral("B2"));
        QVERIFY(waitDetected());
        // The focus may reach the button a little after it becomes visible, so this comparison is
        // repeated until it holds or times out.
        QTRY_COMPARE(KeyboardDrive::FocusName(), kSkip);
        QVERIFY(KeyboardDrive::TabTo(kSave));
        QSignalSpy Back(Form, &TWaitLinkWiget::SignBack);
        // This is the Enter of the number pad, which Qt reports apart from the Return pressed
        // above. Both must work a button.
        QVERIFY(KeyboardDrive::Press(Qt::Key_Enter));
        QCOMPARE(Back.count(), 1);
        QVERIFY(Bench->WaitRequests(QStringLiteral("GS")));
    }

    void laterDetectionChangesNothing()
    {
        QVERIFY(start(QStringLiteral("UKF"), QStringLiteral("3"), 3));
        Bench->Device->QueueKey(QStringLiteral("FIRST"));
        QVERIFY(waitDetected());
        const QString Shown = prompt()->text();
        // The device stays in its mode, so a second touch is still reported.
        Bench->Device->QueueKey(QStringLiteral("SECOND"));
        // The second touch must have been fetched before the texts are compared, or the check
        // would pass with nothing reported yet.
        QVERIFY(Bench->WaitEventsTaken());
        QCOMPARE(prompt()->text(), Shown);
    }

    void malformedDetectionIsIgnored_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("mode");
        // A good payload is a kind, a code and an owner, which is a number or N, parted by blanks.
        // Sensors need a model number as a fourth field, so three fields are too few for S and
        // four are too many for D.
        QTest::addColumn<QString>("payload");
        QTest::newRow("kind only") << "UKF" << 3 << "D";
        QTest::newRow("owner missing") << "UKF" << 3 << "D 12AB";
        QTest::newRow("unknown kind") << "UKF" << 3 << "X 12AB N";
        QTest::newRow("extra field") << "UKF" << 3 << "D 12AB N 7";
        // A field has to be a number as a whole: the leading 7 does not make "7x" user 7.
        QTest::newRow("owner not a number") << "UKF" << 3 << "D 12AB 7x";
        QTest::newRow("owner negative") << "UTS" << 2 << "T 12AB -3";
        QTest::newRow("sensor without model") << "ZSN" << 1 << "S 1234567 N";
        QTest::newRow("sensor serial not a number") << "ZSN" << 1 << "S 12-45 N 17";
        QTest::newRow("sensor model not a number") << "ZSN" << 1 << "S 1234567 N x";
        QTest::newRow("only blanks") << "UKF" << 3 << "   ";
        // Found by fuzzing: a field of other white space read as an empty code.
        QTest::newRow("code a vertical tab") << "UKF" << 3 << "D \x0b N";
    }
    void malformedDetectionIsIgnored()
    {
        QFETCH(QString, code);
        QFETCH(int, mode);
        QFETCH(QString, payload);
        QVERIFY(start(code, QStringLiteral("6"), mode));
        const QString Waiting = prompt()->text();
        Bench->Device->QueueRaw(payload, mode);
        // An ignored payload leaves no trace on the screen, so the test waits until the device's
        // events are taken before it looks for changes.
        QVERIFY(Bench->WaitEventsTaken());
        QCOMPARE(prompt()->text(), Waiting);
        QVERIFY(!button(kSave)->isVisible());
        // Nothing was detected, so nothing can be saved.
        QSignalSpy Records(Form, &TWaitLinkWiget::SignChangeSent);
        // The slot is called directly because the hidden button cannot be clicked. The form itself
        // has to refuse a save without a detection.
        Form->OnSaveClick();
        QCOMPARE(Records.count(), 0);
        QCOMPARE(Bench->Requests(QStringLiteral("GS")), 0);
        // The screen goes on waiting and takes the next good detection.
        if (mode == 1)
            Bench->Device->QueueSensor(99, 16);
        else if (mode == 2)
            Bench->Device->QueueFob(QStringLiteral("99"));
        else
            Bench->Device->QueueKey(QStringLiteral("99"));
        // This also shows that the bad payload was passed over without ending the search.
        QVERIFY(waitDetected());
    }

    void pollOfAnotherModeIsIgnored()
    {
        QVERIFY(start(QStringLiteral("UTS"), QStringLiteral("2"), 2));
        // A key touch polled while the key mode was on, arriving after the switch to fobs.
        Form->OnCmdResult(pollResult(QStringLiteral("D 55 N"), 3));
        QVERIFY(!button(kSave)->isVisible());
        Form->OnCmdResult(pollResult(QStringLiteral("T 55 N"), 2));
        QVERIFY(button(kSave)->isVisible());
    }

    void stopLeavesDetection()
    {
        QVERIFY(start(QStringLiteral("UKF"), QStringLiteral("2"), 3));
        // cleanup() stops the same form once more, so Stop() has to bear a second call.
        Form->Stop();
        QVERIFY(Bench->WaitRequests(QStringLiteral("MS")));
        QVERIFY(Bench->WaitMode(0));
        // A late detection after leaving is not taken.
        TCmdData Late(QStringLiteral("GR"));
        // The same payload would be a good detection in key mode, so only the stop can be the
        // reason that it is not taken.
        Late.Answer = QStringLiteral("D 55 N");
        Form->OnCmdResult(Late);
        QVERIFY(!button(kSave)->isVisible());
    }

    // Screen readers speak the accessible name, so it has to match the caption that is seen.
    void buttonsHaveAccessibleNames()
    {
        QCOMPARE(button(kSave)->accessibleName(), kSave);
        QCOMPARE(button(kSkip)->accessibleName(), kSkip);
    }
};

// The macro supplies main() with the application object that widgets need. The test class is
// declared in this source file, so its moc output has to be included after it.
QTEST_MAIN(TestWaitLinkWiget)
#include "tst_waitlinkwiget.moc"
