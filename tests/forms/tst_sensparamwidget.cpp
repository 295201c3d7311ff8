// The radio sensor parameters screen against a simulated Pelkan on the USB link: the report
// of status messages, the option links and their selection dialog, the "MA" write and its
// "DONE" or refusal, and status messages that do not read.
#include "ui/KeyboardUse.h"
#include "forms/SensParamWidget.h"
#include "forms/SensorOptions.h"
#include "model/Catalogues.h"
#include "tests/support/CmdRecords.h"
#include "tests/support/KeyboardDrive.h"
#include "tests/support/SimBench.h"
#include "ui/ScreenShadow.h"
#include "ui/SelectDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
const QString kSave = QStringLiteral("Сохранить");

} // namespace

// The simulated device and its link are shared by all tests, while init() makes a new form for
// each. The path under test is Start() with a zone, an "MP" request, a status message that brings
// the form to Shown, "Сохранить" with an "MA" write, and "DONE", which makes the form emit
// SignBack. Stop() ends it from any state.
class TestSensParamWidget : public QObject, public TSimFormTest<TSensParamWidget>
{
    Q_OBJECT

    QWidget *Screen = nullptr; ///< stands for the parameters screen the form is a page of

    // Relies on the title being the first label created in the form; the options and the antenna
    // note are labels too.
    QLabel *title() const { return Form->findChildren<QLabel *>().at(0); }
    QPushButton *saveButton() const { return Form->findChild<QPushButton *>(); }
    // Finds an option by its index property and returns null past the last one, which
    // optionTexts() uses as its end mark.
    QLabel *optionLabel(int I) const
    {
        for (QLabel *L : Form->findChildren<QLabel *>())
            if (L->property("PropParamName").toString() == QStringLiteral("P%1").arg(I))
                return L;
        return nullptr;
    }
    QStringList optionTexts() const
    {
        QStringList Texts;
        for (int I = 0; optionLabel(I); ++I)
            Texts << optionLabel(I)->text();
        return Texts;
    }
    // Returns true only if the simulator has a sensor in Zone to report. init() provides one in
    // zone 4; the tests that want the form to keep waiting use zone 9.
    bool startShown(int Zone)
    {
        Form->Start(QString::number(Zone));
        return QTest::qWaitFor([&] { return Form->State() == TSensParamWidget::Shown; }, TSimBench::kWaitMs);
    }
    /// Picks entry Item of option I through its link and the selection dialog.
    void choose(int I, int Item)
    {
        // The checks in this helper return from choose() alone, so after a failure the calling
        // test still goes on.
        emit optionLabel(I)->linkActivated(QString::number(I));
        QVERIFY(SelectDialog);
        const QList<QRadioButton *> Entries = SelectDialog->findChildren<QRadioButton *>();
        QVERIFY(Item < Entries.size());
        // Clicks near the left edge to hit the indicator, since a radio button ignores clicks
        // beside its indicator and text.
        QTest::mouseClick(Entries.at(Item), Qt::LeftButton, {}, QPoint(6, Entries.at(Item)->height() / 2));
        // The dialog is deleted through the event loop, so the pending deletions must run before
        // the global pointer can be seen to be null.
        FlushDeletions();
        QVERIFY(!SelectDialog);
    }

private slots:
    void initTestCase() { QVERIFY(OpenBench()); }
    void cleanupTestCase() { CloseBench(); }

    void init()
    {
        Bench->Reset();
        // Zone 4 holds the example sensor, with the option values 0,1,0,2 that the expected writes
        // below start from.
        Bench->Device->SetRadioSensor(4, ExampleRadioSensor());
        Bench->Sounds->Played.clear();
        Screen = new QWidget(&Bench->Screen.Page);
        Screen->resize(Bench->Screen.Page.size());
        Screen->show();
        Form = new TSensParamWidget(Screen);
        Form->resize(Screen->size());
        Form->show();
        Bench->Attach(Form);
    }
    void cleanup()
    {
        // Stopping first lets the device leave its monitoring mode while the form is still there
        // to send the request. Without the wait the next test could start with the device still in
        // that mode.
        Form->Stop();
        QVERIFY(Bench->WaitMode(0));
        // Takes the form with it, as its child.
        delete Screen;
        FlushDeletions();
        QVERIFY(!SelectDialog);
    }

    void waitsForTheSensor()
    {
        Form->Start(QStringLiteral("9"));
        QCOMPARE(Form->State(), int(TSensParamWidget::Waiting));
        QCOMPARE(title()->text(), QStringLiteral("<U><FONT COLOR=#00A000>Параметры зоны 9<FONT COLOR=BLACK></U><BR>"
                                                 "Ожидание сообщения от датчика..."));
        QVERIFY(!saveButton()->isVisible());
        // This request is what puts the device into its sensor status mode for the zone, as the
        // next two checks show.
        QVERIFY(Bench->WaitRequests(QStringLiteral("MP 9")));
        QCOMPARE(Bench->Device->Mode(), int(TSimDevice::ModeSensorStatus));
        QCOMPARE(Bench->Device->ModeZone(), 9);
    }

    void statusMessageIsReported()
    {
        QVERIFY(startShown(4));
        const QString Report = title()->text();
        // The whole text is compared, so the order and colours count as well. Raw values are
        // converted on the way: the battery's 2950 is shown as 2.950 В and serial 1234567 as
        // 123-4567.
        QCOMPARE(Report,
                 QStringLiteral("<U><FONT COLOR=#00A000>Параметры зоны 4<FONT COLOR=BLACK></U><BR>Датчик <FONT COLOR=#0000A0>")
                     + RadioSensorName(17)
                     + QStringLiteral("<FONT COLOR=BLACK> версия 1.2, сн <FONT COLOR=#0000A0>123-4567<FONT COLOR=BLACK><BR>"
                                      "Батарея 2.950 В <FONT COLOR=#FF0000>(разряд)<FONT COLOR=BLACK><BR>"
                                      "<FONT COLOR=#C00000>Осн.тревога, Закрыт<FONT COLOR=BLACK><BR>"
                                      "<FONT COLOR=#606060>Сигнал -71 дБ<FONT COLOR=BLACK><BR>"
                                      "<FONT COLOR=#400000>Режим привязки"));
        // The number in each link is the option's index, which comes back through linkActivated
        // when it is chosen.
        QCOMPARE(optionTexts(), (QStringList{
            QStringLiteral("<a href=0 style=text-decoration:none;><FONT COLOR=#0000FF>Максимальная</a>"),
            QStringLiteral("<a href=1 style=text-decoration:none;><FONT COLOR=#0000FF>Замыкающий</a>"),
            QStringLiteral("<a href=2 style=text-decoration:none;><FONT COLOR=#0000FF>Не использ.</a>"),
            QStringLiteral("<a href=3 style=text-decoration:none;><FONT COLOR=#0000FF>Счетчик воды Namur</a>")}));
        QVERIFY(saveButton()->isVisible());
        QVERIFY(Bench->Sounds->Played.contains(TSound::Event));
        // The antenna note of this model follows its power option.
        bool Note = false;
        for (QLabel *L : Form->findChildren<QLabel *>())
            Note = Note || L->text().contains(QStringLiteral("внешней антенны"));
        QVERIFY(Note);
    }

    void alarmLines_data()
    {
        QTest::addColumn<uint>("status");
        QTest::addColumn<QString>("line");
        QTest::newRow("normal") << 0u << "<FONT COLOR=#008000>Норма, Закрыт";
        QTest::newRow("additional") << 4u << "<FONT COLOR=#C00000>Доп.тревога, Закрыт";
        // 0x13 is 0x10 + 0x02 + 0x01 and gives both alarms and an opened case. The row before gets
        // "Доп.тревога" from 4, so more than one bit leads to that text.
        QTest::newRow("both, opened") << 0x13u << "<FONT COLOR=#C00000>Осн.тревога, Доп.тревога, Вскрыт";
        // The battery bit does not count as an alarm: this line stays green and normal.
        QTest::newRow("battery only") << 0x20u << "<FONT COLOR=#008000>Норма, Закрыт";
    }
    void alarmLines()
    {
        QFETCH(uint, status);
        TSimRadioSensor S = ExampleRadioSensor();
        S.Status = status;
        Bench->Device->SetRadioSensor(4, S);
        QVERIFY(startShown(4));
        QFETCH(QString, line);
        // The tags on both sides pin down the complete line. A search for the words alone would
        // also accept a line with one more alarm in it.
        QVERIFY2(title()->text().contains(QStringLiteral("<BR>") + line + QStringLiteral("<FONT COLOR=BLACK><BR>")),
                 qPrintable(title()->text()));
    }

    void laterMessageKeepsTheEdits()
    {
        QVERIFY(startShown(4));
        choose(1, 2);
        QCOMPARE(optionLabel(1)->text(), QStringLiteral("<a href=1 style=text-decoration:none;><FONT COLOR=#0000FF>Размыкающий</a>"));
        TSimRadioSensor S = ExampleRadioSensor();
        S.Signal = -60;
        // All four values differ from the ones on screen, so if the message replaced any option,
        // edited or not, a check below would fail.
        S.Options = {3, 0, 1, 1};
        Bench->Device->SetRadioSensor(4, S);
        Bench->Device->QueueSensorStatus(4);
        // The new signal level proves that the second message was taken in; without this wait the
        // option checks could pass before it arrived.
        QVERIFY(QTest::qWaitFor([&] { return title()->text().contains(QStringLiteral("Сигнал -60 дБ")); }, TSimBench::kWaitMs));
        QCOMPARE(optionTexts().at(0), QStringLiteral("<a href=0 style=text-decoration:none;><FONT COLOR=#0000FF>Максимальная</a>"));
        QCOMPARE(optionLabel(1)->text(), QStringLiteral("<a href=1 style=text-decoration:none;><FONT COLOR=#0000FF>Размыкающий</a>"));
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        // Traced: zone 4, then 0 as first reported, 2 as chosen, and 0 and 2 as first reported.
        // Nothing of the later 3,0,1,1 is sent.
        QVERIFY(Bench->WaitRequests(QStringLiteral("MA 4,0,2,0,2")));
    }

    void bindingModeEndingGreysTheOptions()
    {
        QVERIFY(startShown(4));
        // The first message has already played its sound, so the list is emptied to count the
        // second one alone.
        Bench->Sounds->Played.clear();
        TSimRadioSensor S = ExampleRadioSensor();
        // With this flag word cleared, the sensor reports normal mode, in which its options cannot
        // be written.
        S.ModeFlags = 0;
        Bench->Device->SetRadioSensor(4, S);
        Bench->Device->QueueSensorStatus(4);
        QVERIFY(QTest::qWaitFor([&] { return !saveButton()->isVisible(); }, TSimBench::kWaitMs));
        QVERIFY(title()->text().endsWith(QStringLiteral("Нормальный режим")));
        // The value stays readable but is grey and has no link, so a user has nothing to click.
        QCOMPARE(optionTexts().at(1), QStringLiteral("<FONT COLOR=#808080>Замыкающий"));
        QCOMPARE(Bench->Sounds->Played, QList<int>{TSound::Event});
        // A grey option opens no dialog.
        Form->OnSelLinkActivated(QStringLiteral("1"));
        // The slot was called directly because the label no longer has a link; the slot itself
        // must refuse as well.
        QVERIFY(!SelectDialog);
    }

    void changedOptionIsWrittenUntilDone()
    {
        QVERIFY(startShown(4));
        choose(3, 0);
        // Created before the click so that an early signal cannot be missed.
        QSignalSpy Back(Form, &TSensParamWidget::SignBack);
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QCOMPARE(Form->State(), int(TSensParamWidget::Writing));
        QCOMPARE(title()->text(), QStringLiteral("<U><FONT COLOR=#00A000>Зона 4<FONT COLOR=BLACK></U><BR>Запись параметров в датчик..."));
        QVERIFY(!saveButton()->isVisible());
        // The chosen value is already shown during the write, but greyed, so it cannot be changed
        // while it is on its way.
        QCOMPARE(optionTexts().at(3), QStringLiteral("<FONT COLOR=#808080>Охрана"));
        QVERIFY(Back.wait(TSimBench::kWaitMs));
        // The zone comes first, then all four options; only the last differs from the example's
        // 0,1,0,2. The count of 1 shows that the write was not repeated.
        QCOMPARE(Bench->Requests(QStringLiteral("MA 4,0,1,0,0")), 1);
        QCOMPARE(Bench->Device->RadioSensor(4).Options, (QList<int>{0, 1, 0, 0}));
        QVERIFY(Bench->Device->Mistakes().isEmpty());
    }

    void optionsByKeys()
    {
        TKeyboardUse Keys(qApp);
        // Key presses go to the active window, so nothing below works before the window is active.
        QVERIFY(QTest::qWaitForWindowActive(Form->window()));
        // The form has the keys while it waits (the parameters screen gives them to it).
        Form->setFocus();
        QVERIFY(startShown(4));
        QTRY_VERIFY(saveButton()->isVisible());
        // In binding mode each option is one stop, in reading order, then "Сохранить".
        QStringList Stops;
        // The expected stops come from the same option table as the form's labels, so the test
        // follows the table if its names change. The first element of each entry is the option's
        // name.
        for (const QStringList &Option : SensorOptions(ExampleRadioSensor().Type))
            Stops << Option.value(0);
        Stops << kSave;
        // The keys move on to the first option once it is there.
        QTRY_COMPARE(KeyboardDrive::FocusName(), Stops.first());
        QCOMPARE(KeyboardDrive::TabRound(), Stops);
        // The fourth option by keys: Return opens its choice, Up and Return take the first entry.
        QVERIFY(KeyboardDrive::TabTo(Stops.at(3)));
        QVERIFY(KeyboardDrive::Press(Qt::Key_Return));
        QVERIFY(SelectDialog);
        // Home goes to the first entry from whichever one the dialog opened on.
        QVERIFY(KeyboardDrive::Press(Qt::Key_Home));
        QVERIFY(KeyboardDrive::Press(Qt::Key_Return));
        FlushDeletions();
        QVERIFY(!SelectDialog);
        // Closing the dialog gives the focus back to the option that opened it, so the user goes
        // on from the same place.
        QCOMPARE(KeyboardDrive::FocusName(), Stops.at(3));
        QVERIFY(KeyboardDrive::TabTo(kSave));
        QSignalSpy Back(Form, &TSensParamWidget::SignBack);
        QVERIFY(KeyboardDrive::Press(Qt::Key_Return));
        QCOMPARE(Form->State(), int(TSensParamWidget::Writing));
        // The keys stay on the form while it writes.
        QVERIFY(Form->hasFocus() || Form->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(Back.wait(TSimBench::kWaitMs));
        QCOMPARE(Bench->Device->RadioSensor(4).Options, (QList<int>{0, 1, 0, 0}));
    }

    void sensorWithFewerOptionsWritesAllValuesBack()
    {
        TSimRadioSensor S = ExampleRadioSensor();
        S.Type = 16;
        // Three values for a sensor type that shows only two options. The third has no label, yet
        // it must go back unchanged, as the expected "MA 4,1,2,3" shows.
        S.Options = {1, 2, 3};
        Bench->Device->SetRadioSensor(4, S);
        QVERIFY(startShown(4));
        QCOMPARE(optionTexts().size(), 2);
        QSignalSpy Back(Form, &TSensParamWidget::SignBack);
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QVERIFY(Back.wait(TSimBench::kWaitMs));
        QCOMPARE(Bench->Requests(QStringLiteral("MA 4,1,2,3")), 1);
    }

    void refusedWriteCanBeSavedAgain()
    {
        QVERIFY(startShown(4));
        choose(0, 4);
        // The jumper was pulled meanwhile: the device refuses the write.
        TSimRadioSensor S = ExampleRadioSensor();
        S.ModeFlags = 0;
        // The state is changed without queueing a message, so the form still believes in binding
        // mode and keeps the button that the test needs.
        Bench->Device->SetRadioSensor(4, S);
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        // The click sets the state to Writing at once, so this wait cannot end on the Shown state
        // from before the write.
        QVERIFY(QTest::qWaitFor([&] { return Form->State() == TSensParamWidget::Shown; }, TSimBench::kWaitMs));
        QCOMPARE(title()->text(), QStringLiteral("<U><FONT COLOR=#00A000>Параметры зоны 4<FONT COLOR=BLACK></U><BR><FONT COLOR=#C00000>")
                                      + ErrorText(23));
        QVERIFY(saveButton()->isVisible());
        // The refused edit stays on screen, and a second try needs no new selection.
        QCOMPARE(optionTexts().at(0), QStringLiteral("<a href=0 style=text-decoration:none;><FONT COLOR=#0000FF>-18дБ</a>"));
        // The sensor is asked for again.
        QVERIFY(Bench->WaitRequests(QStringLiteral("MP 4"), 2));
    }

    void malformedStatusIsIgnored_data()
    {
        QTest::addColumn<QString>("payload");
        // A message that reads correctly for zone 9. The last rows but one append to it, and the
        // other status rows each spoil one such message in a single place.
        const QString Ok = QStringLiteral("P 9,17,1.2,-71,1234567,33,2950,128,0,1,0,2");
        QTest::newRow("another zone") << "P 5,17,1.2,-71,1234567,33,2950,128,0,1,0,2";
        QTest::newRow("seven elements") << "P 9,17,1.2,-71,1234567,33,2950";
        QTest::newRow("not a status word") << "Q 9,17,1.2,-71,1234567,33,2950,128,0";
        QTest::newRow("no blank") << "P9,17,1.2,-71,1234567,33,2950,128,0";
        QTest::newRow("type not a number") << "P 9,x,1.2,-71,1234567,33,2950,128,0";
        QTest::newRow("signal not a number") << "P 9,17,1.2,weak,1234567,33,2950,128,0";
        QTest::newRow("negative serial") << "P 9,17,1.2,-71,-5,33,2950,128,0";
        // Options are bytes, so 300 is out of range and the whole message is refused, not just
        // that value.
        QTest::newRow("option not a byte") << "P 9,17,1.2,-71,1234567,33,2950,128,0,300";
        QTest::newRow("option empty") << "P 9,17,1.2,-71,1234567,33,2950,128,0,,1";
        QTest::newRow("cut after a comma") << "P 9,17,1.2,-71,1234567,33,2950,128,";
        QTest::newRow("a second word") << Ok + " P";
        // Four options plus forty more make 44.
        QTest::newRow("too many options") << Ok + QString(",0").repeated(40);
        // "DONE" means something only during a write. Taken here, it would close the form before a
        // sensor was seen.
        QTest::newRow("done while waiting") << "DONE";
    }
    void malformedStatusIsIgnored()
    {
        QFETCH(QString, payload);
        Form->Start(QStringLiteral("9"));
        // The message is meant for the status mode, so the request that starts this mode must have
        // arrived first.
        QVERIFY(Bench->WaitRequests(QStringLiteral("MP 9")));
        QSignalSpy Back(Form, &TSensParamWidget::SignBack);
        Bench->Device->QueueRaw(payload, TSimDevice::ModeSensorStatus);
        // The checks below expect that nothing changed, so they must not run until the device's
        // queued message has been fetched.
        QVERIFY(Bench->WaitEventsTaken());
        QCOMPARE(Form->State(), int(TSensParamWidget::Waiting));
        QVERIFY(title()->text().endsWith(QStringLiteral("Ожидание сообщения от датчика...")));
        QVERIFY(optionTexts().isEmpty());
        QCOMPARE(Back.count(), 0);
        // Still usable: the next good message shows the sensor.
        Bench->Device->QueueRaw(QStringLiteral("P 9,16,2.0,-50,45,0,3100,128,1,1"), TSimDevice::ModeSensorStatus);
        QVERIFY(QTest::qWaitFor([&] { return Form->State() == TSensParamWidget::Shown; }, TSimBench::kWaitMs));
        // Short serials are padded to seven digits before the hyphen is put in: 45 becomes
        // 000-0045.
        QVERIFY(title()->text().contains(QStringLiteral("000-0045")));
    }

    void pollOfAnotherModeIsIgnored()
    {
        Form->Start(QStringLiteral("9"));
        const QString Status = QStringLiteral("P 9,16,2.0,-50,45,0,3100,128,1,1");
        // The second argument is the mode that the poll belongs to. The same text is ignored for 4
        // and accepted for 5, so only the mode decides.
        Form->OnCmdResult(pollResult(Status, 4));
        QCOMPARE(Form->State(), int(TSensParamWidget::Waiting));
        Form->OnCmdResult(pollResult(Status, 5));
        QCOMPARE(Form->State(), int(TSensParamWidget::Shown));
        QSignalSpy Back(Form, &TSensParamWidget::SignBack);
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        // "DONE" counts only as the answer of the write's own polls.
        Form->OnCmdResult(pollResult(QStringLiteral("DONE"), 5));
        QCOMPARE(Back.count(), 0);
        Form->OnCmdResult(pollResult(QStringLiteral("DONE"), 6));
        QCOMPARE(Back.count(), 1);
    }

    void stopClosesAnOpenDialog()
    {
        QVERIFY(startShown(4));
        // Emitted directly and not through choose(), which would pick an entry and close the
        // dialog.
        emit optionLabel(2)->linkActivated(QStringLiteral("2"));
        QVERIFY(SelectDialog);
        QVERIFY(ScreenShadow);
        // Has to take the dialog and the shadow down with it, as both are reached through globals
        // and would otherwise stay over the next screen. cleanup() calls Stop() again, so a second
        // call on an idle form must do no harm.
        Form->Stop();
        FlushDeletions();
        QVERIFY(!SelectDialog);
        QVERIFY(!ScreenShadow);
        QCOMPARE(Form->State(), int(TSensParamWidget::Idle));
        QVERIFY(Bench->WaitRequests(QStringLiteral("MS")));
    }
};

// Supplies the application object that the widgets and the qApp in optionsByKeys() need.
QTEST_MAIN(TestSensParamWidget)
#include "tst_sensparamwidget.moc"
