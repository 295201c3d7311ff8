// The parameters screen in the whole program: a Pelkan on the in-process serial ports,
// connected through the selection screen and the password dialog, its zone edited and saved.

#include "settings/AppParams.h"
#include "connect/DvcWidget.h"
#include "ui/PwdDialog.h"
#include "link/LinkTypes.h"
#include "model/ValueCodecs.h"
#include "params/ParamEdit.h"
#include "tests/support/BalloonText.h"
#include "tests/support/ParamsScreen.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/TempSettings.h"
#include "tools/devsim/SimDevice.h"
#include "ui/SelectDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// Upper limit in milliseconds for each wait. The polling waits end as soon as their condition
// holds, so a generous value costs time only when a test fails.
constexpr int kWaitMs = 10000;
// The password the simulated device is built with. Tests of a wrong password use "9999", which
// must stay different from it.
const QString kPassword = QStringLiteral("1234");
// Row captions from the top of the tree down to the zone, in the form RowAt takes. The first two
// are reused to build the path of zone 2.
const QStringList kZone1{QStringLiteral("Датчики"), QStringLiteral("Зоны охраны"), QStringLiteral("Зона 1")};

// Moves its own share of the device into the rig. The test keeps another share, so Drive can
// change the device and read its values and requests while the program runs.
void runWith(std::shared_ptr<TSimDevice> Device, const std::function<void()> &Drive)
{
    ProgramRig::Run(ProgramRig::UsbSeams(std::move(Device)), Drive);
}

// Connects with the right password. Callers check the result for null before using it.
TParamsWidget *connectDevice()
{
    return ConnectListedDevice(kPassword, kWaitMs);
}

/// Types a zone name into the open editor of zone 1 and saves it.
void saveZoneName(TParamsWidget *Screen, const QString &Name)
{
    // The cast gives null both when there is no such input and when it is not a line edit; QVERIFY
    // then leaves this helper, not the calling test.
    auto *Edit = qobject_cast<QLineEdit *>(Screen->Editor()->FindInput(QStringLiteral("P6")));
    QVERIFY(Edit);
    // With the old text selected, typing replaces it instead of adding to it.
    Edit->selectAll();
    TypeText(Edit, Name);
    QTest::mouseClick(VisibleButton(Screen->Editor(), QStringLiteral("Сохранить")), Qt::LeftButton);
}

/// The values of the summary panel as the installer reads them, without markup.
QString shownValues(TParamsWidget *Screen)
{
    // Converting to plain text lets a test look for "Sklad (не записано)" in one piece, even if
    // markup stands between the name and its mark. The frame must hold at least one text, since
    // last() needs a non-empty list.
    QTextDocument Doc;
    Doc.setHtml(FrameTexts(Screen->View()->Frame()).last());
    return Doc.toPlainText();
}

/// The prompt of the open password dialog.
QString dialogPrompt()
{
    // Empty when no dialog is open. The prompt has to be the first label findChild meets in the
    // dialog.
    return PwdDialog ? PwdDialog->findChild<QLabel *>()->text() : QString();
}

// Picks a radio button by its PropSelectIdx property, so captions and order on screen do not
// matter. SelectDialog must be open and hold a button with this index, because the result is used
// without a check.
void chooseEntry(int Entry)
{
    QRadioButton *Button = nullptr;
    for (QRadioButton *B : SelectDialog->findChildren<QRadioButton *>())
        if (B->property("PropSelectIdx").toInt() == Entry)
            Button = B;
    // A radio button reacts only over its indicator and text. The default click at the centre
    // could miss when the button is stretched wider than its caption, so the click goes near the
    // left edge.
    QTest::mouseClick(Button, Qt::LeftButton, {}, QPoint(6, Button->height() / 2));
}
} // namespace

// Each test builds its own device and runs the program around it, so device state does not pass
// between tests. The checks sit in a lambda, where a failed QVERIFY returns from the lambda only.
class TestParamsProgram : public QObject, TSettingsPerTest
{
    Q_OBJECT


private slots:
    // QtTest calls this before each test function and skips the function if it fails. Passwords
    // are kept in the settings, so one remembered by an earlier test would change how the next one
    // connects.
    void init()
    {
        QVERIFY(FreshSettings());
    }
    void cleanup() { DropSettings(); }

    // Changes three values through three kinds of input: a selection dialog, a button and a text
    // field. Then follows them to the device and back to the summary panel.
    void editZoneAndSave()
    {
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("42"), kPassword);
        runWith(Device, [&] {
            TParamsWidget *Screen = connectDevice();
            QVERIFY(Screen);
            QVERIFY(Screen->isVisible());
            const QModelIndex Zone = RowAt(*DvcParamsModel, kZone1);
            QVERIFY(Zone.isValid());
            QVERIFY(OpenRow(*Screen, Zone, kWaitMs));
            QCOMPARE(MainWin->DevicePanel()->SysMenuMode(), SysMenuBack);

            TParamEdit *Edit = Screen->Editor();
            // Ties input P0 to the value it edits, so a changed order of items fails here and not
            // later as a write to the wrong parameter.
            QCOMPARE(Edit->EditItems().value(0).USBName, QStringLiteral("ZBR"));
            // The signal is emitted directly because the place of the link inside the label
            // depends on fonts and layout.
            emit qobject_cast<QLabel *>(Edit->FindInput(QStringLiteral("P0")))->linkActivated(QStringLiteral("0"));
            QVERIFY(SelectDialog);
            // Entry 3 is what the device must later hold as ZBR-1 = "3", and what the panel shows
            // as "Круглосуточная".
            chooseEntry(3);
            qobject_cast<QAbstractButton *>(Edit->FindInput(QStringLiteral("P1")))->click();
            auto *Part = qobject_cast<QLineEdit *>(Edit->FindInput(QStringLiteral("P5")));
            QCOMPARE(Edit->EditItems().value(5).USBName, QStringLiteral("ZPR"));
            Part->selectAll();
            QTest::keyClicks(Part, QStringLiteral("3"));
            QTest::mouseClick(VisibleButton(Edit, QStringLiteral("Сохранить")), Qt::LeftButton);
            // Compared without waiting: the editor gives way to the tree on saving, before the
            // device's answers are waited for.
            QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
            QCOMPARE(MainWin->DevicePanel()->SysMenuMode(), SysMenuOpen);

            // Writes travel over the link, so each value is waited for. Once all three have
            // arrived, the frames can be counted.
            QTRY_COMPARE_WITH_TIMEOUT(Device->Param(QStringLiteral("ZBR-1")), QStringLiteral("3"), kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(Device->Param(QStringLiteral("ZIO-1")), QStringLiteral("1"), kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(Device->Param(QStringLiteral("ZPR-1")), QStringLiteral("3"), kWaitMs);
            // Exactly the three changed values went out, each encrypted.
            QStringList Writes;
            for (const QString &Frame : Device->Requests())
                if (Frame.startsWith(QLatin1Char('W')))
                    Writes << Frame;
            QCOMPARE(Writes.size(), 3);
            // The whole frame must be "W $" followed by lower-case hex digits: "W $3fa0" would
            // pass, while a frame naming the parameter in clear, such as "W ZBR-1", would not.
            for (const QString &Frame : qAsConst(Writes))
                QVERIFY2(QRegularExpression(QStringLiteral("^W \\$[0-9a-f]+$")).match(Frame).hasMatch(),
                         qPrintable(Frame));
            QCOMPARE(Device->Mistakes(), QStringList());
            const QStringList Panel = FrameTexts(Screen->View()->Frame());
            QVERIFY(Panel.last().contains(QStringLiteral("Круглосуточная")));
        });
    }

    void refusedWriteShowsErrorAndBalloon()
    {
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("42"), kPassword);
        runWith(Device, [&] {
            TParamsWidget *Screen = connectDevice();
            QVERIFY(Screen);
            const QModelIndex Zone = RowAt(*DvcParamsModel, kZone1);
            QVERIFY(OpenRow(*Screen, Zone, kWaitMs));
            // Refusal starts only after the zone is open, so connecting and reading work as usual
            // and just the write fails.
            Device->SetRefused(QStringLiteral("W"), true);
            auto *Name = qobject_cast<QLineEdit *>(Screen->Editor()->FindInput(QStringLiteral("P6")));
            QVERIFY(Name);
            Name->selectAll();
            QTest::keyClicks(Name, QStringLiteral("Sklad"));
            QTest::mouseClick(VisibleButton(Screen->Editor(), QStringLiteral("Сохранить")), Qt::LeftButton);

            QTRY_VERIFY_WITH_TIMEOUT(FrameTexts(Screen->View()->Frame()).last().contains(QStringLiteral("Ошибка!")),
                                     kWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(BalloonTexts().contains(QStringLiteral("Ошибка записи")), kWaitMs);
            QVERIFY(!Device->Param(QStringLiteral("ZNM-1")).contains(QStringLiteral("Sklad")));
        });
    }

    void wrongPasswordIsAskedAgainAndTheEditsSent()
    {
        // Replies in clear: the panel opens on a wrong password; the first save tells it.
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("42"), kPassword);
        // The key the program stores this device's password under; it ends in the device number,
        // 42.
        const QString Key = QStringLiteral("4-42");
        runWith(Device, [&] {
            const ProgramRig::TWindowDriver Ui;
            // Storing the wrong password before connecting lets the panel open with no password
            // typed in.
            AppParams->SetPassword(Key, QStringLiteral("9999"));
            QVERIFY(Ui.WaitListed(QStringLiteral("УОО Пелкан № 42")));
            Ui.Connect();
            QVERIFY(Ui.WaitPanel());
            TParamsWidget *Screen = Ui.Panel()->findChild<TParamsWidget *>();
            QVERIFY(OpenRow(*Screen, RowAt(*DvcParamsModel, kZone1), kWaitMs));
            saveZoneName(Screen, QStringLiteral("Sklad"));

            // Asked again in place: the panel stays, the remembered password is forgotten.
            QTRY_VERIFY_WITH_TIMEOUT(PwdDialog != nullptr, kWaitMs);
            QCOMPARE(dialogPrompt(), QStringLiteral("Неверный пароль. Введите пароль ещё раз"));
            QVERIFY(PwdDialog->isVisible());
            QVERIFY(Ui.PanelShown());
            QTRY_COMPARE_WITH_TIMEOUT(AppParams->GetPassword(Key), QString(), kWaitMs);
            QVERIFY(shownValues(Screen).contains(QStringLiteral("Sklad (не записано)")));
            QVERIFY(!Device->Param(QStringLiteral("ZNM-1")).contains(QStringLiteral("Sklad")));

            // The test does not save again: the pending name has to go out by itself once the
            // right password is entered.
            QVERIFY(Ui.EnterPassword(kPassword));
            QTRY_VERIFY_WITH_TIMEOUT(Device->Param(QStringLiteral("ZNM-1")).contains(QStringLiteral("Sklad")), kWaitMs);
            const QModelIndex Zone = RowAt(*DvcParamsModel, kZone1);
            QTRY_COMPARE_WITH_TIMEOUT(Zone.data(WriteMarkRole).toInt(), int(WrittenMark), kWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(!shownValues(Screen).contains(ValueText::Unwritten), kWaitMs);
            QVERIFY(shownValues(Screen).contains(QStringLiteral("Sklad")));
            QCOMPARE(AppParams->GetPassword(Key), kPassword);
            QVERIFY(Ui.PanelShown());
            QCOMPARE(Device->Mistakes(), QStringList());
        });
    }

    void cancelledPasswordKeepsTheEditsShownAsNotWritten()
    {
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("42"), kPassword);
        runWith(Device, [&] {
            const ProgramRig::TWindowDriver Ui;
            TParamsWidget *Screen = ConnectListedDevice(QStringLiteral("9999"), kWaitMs);
            QVERIFY(Screen);
            QVERIFY(OpenRow(*Screen, RowAt(*DvcParamsModel, kZone1), kWaitMs));
            saveZoneName(Screen, QStringLiteral("Sklad"));
            QTRY_VERIFY_WITH_TIMEOUT(PwdDialog != nullptr, kWaitMs);
            for (QPushButton *B : PwdDialog->findChildren<QPushButton *>())
                if (B->text() == QStringLiteral("Отмена"))
                    QTest::mouseClick(B, Qt::LeftButton);
            // Carries out deferred deletions now, so the closed dialog is gone before PwdDialog is
            // compared with null.
            FlushDeletions();
            QCOMPARE(PwdDialog, nullptr);

            // The edit stays on show, marked as not written; the device keeps its value.
            QVERIFY(Ui.PanelShown());
            // A plain QModelIndex is not updated when rows move. It is reused below, which relies
            // on the rows keeping their places.
            const QModelIndex Zone = RowAt(*DvcParamsModel, kZone1);
            QCOMPARE(Zone.data(WriteMarkRole).toInt(), int(UnwrittenMark));
            QVERIFY(shownValues(Screen).contains(QStringLiteral("Sklad (не записано)")));
            QVERIFY(!Device->Param(QStringLiteral("ZNM-1")).contains(QStringLiteral("Sklad")));
            // Values are still read: another zone opens.
            const QStringList Zone2{kZone1.at(0), kZone1.at(1), QStringLiteral("Зона 2")};
            QVERIFY(SelectReadyRow(*Screen, RowAt(*DvcParamsModel, Zone2), kWaitMs));
            // Saving again asks again.
            QVERIFY(OpenRow(*Screen, Zone, kWaitMs));
            // The text is the same as the one already shown, yet it must count as a change to
            // send, because the device never took it.
            saveZoneName(Screen, QStringLiteral("Sklad"));
            QTRY_VERIFY_WITH_TIMEOUT(PwdDialog != nullptr, kWaitMs);
            QVERIFY(Ui.EnterPassword(kPassword, false));
            QTRY_VERIFY_WITH_TIMEOUT(Device->Param(QStringLiteral("ZNM-1")).contains(QStringLiteral("Sklad")), kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(Zone.data(WriteMarkRole).toInt(), int(WrittenMark), kWaitMs);
        });
    }

    void valueSavedWhileUnpluggedWaitsForTheDevice()
    {
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("42"), kPassword);
        runWith(Device, [&] {
            const ProgramRig::TWindowDriver Ui;
            TParamsWidget *Screen = connectDevice();
            QVERIFY(Screen);
            QVERIFY(OpenRow(*Screen, RowAt(*DvcParamsModel, kZone1), kWaitMs));
            Device->SetPlugged(false);
            // Saving must wait until the program has noticed the loss of the link, or the value
            // might not be queued as waiting.
            QTRY_COMPARE_WITH_TIMEOUT(Ui.Panel()->ShownDvcState(), int(DvcStat::NoLink), kWaitMs);
            saveZoneName(Screen, QStringLiteral("Ceh"));

            // The new value, and beside it that it waits for the device: neither written nor failed.
            const QModelIndex Zone = RowAt(*DvcParamsModel, kZone1);
            QCOMPARE(Zone.data(WriteMarkRole).toInt(), int(WaitingMark));
            QVERIFY(shownValues(Screen).contains(QStringLiteral("Ceh (ожидает связи)")));
            // The parent row carries the mark too, so a waiting value inside the branch can be
            // seen from above.
            QCOMPARE(Zone.parent().data(WriteMarkRole).toInt(), int(WaitingMark));
            QVERIFY(!Device->Param(QStringLiteral("ZNM-1")).contains(QStringLiteral("Ceh")));

            // Plugging in is all the test does; the program has to restore the link and send the
            // waiting name itself.
            Device->SetPlugged(true);
            QTRY_VERIFY_WITH_TIMEOUT(Device->Param(QStringLiteral("ZNM-1")).contains(QStringLiteral("Ceh")), kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(Zone.data(WriteMarkRole).toInt(), int(WrittenMark), kWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(!shownValues(Screen).contains(ValueText::Waiting), kWaitMs);
            QCOMPARE(Device->Mistakes(), QStringList());
        });
    }

    void treeFillsInAsRowsAreOpened()
    {
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("42"), kPassword);
        runWith(Device, [&] {
            TParamsWidget *Screen = connectDevice();
            QVERIFY(Screen);
            // Reads made while connecting are counted first and subtracted below: 12 before and 20
            // after would give the expected 8.
            const int ReadsAtStart = Device->Requests().filter(QRegularExpression(QStringLiteral("^R "))).size();
            const QModelIndex Zone = RowAt(*DvcParamsModel, kZone1);
            QVERIFY(SelectReadyRow(*Screen, Zone, kWaitMs));
            const int ReadsOfZone = Device->Requests().filter(QRegularExpression(QStringLiteral("^R "))).size()
                - ReadsAtStart;
            // One read per value of the zone; nothing else of the 2367 nodes is asked for.
            QCOMPARE(ReadsOfZone, 8);
            const QModelIndex Zone2 = RowAt(*DvcParamsModel, {kZone1.at(0), kZone1.at(1), QStringLiteral("Зона 2")});
            // Opening zone 1 must not have loaded its sibling; zone 2 becomes ready only once it
            // is selected.
            QVERIFY(!Zone2.data(ReadyRole).toBool());
            QVERIFY(SelectReadyRow(*Screen, Zone2, kWaitMs));
        });
    }
};

// This main creates no application object. Widgets need one, so it has to exist by the time a
// test's Drive function runs.
QTEST_APPLESS_MAIN(TestParamsProgram)
#include "tst_paramsprogram.moc"
