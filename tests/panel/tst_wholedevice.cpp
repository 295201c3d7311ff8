// The whole-device work of the device panel in the running program, with a simulated device
// on the USB link: "Прочитать все" with its progress strip, "Найти", the marks of written
// rows, and "История изменений" across runs of the program with "Вернуть".

#include "model/HistorySession.h"
#include "register/HistoryImport.h"
#include "model/ConfigFile.h"
#include "model/ReadAllDriver.h"
#include "model/DvcParamsModel.h"
#include "panel/ConfigActions.h"
#include "panel/HistoryWidget.h"
#include "panel/PanelTools.h"
#include "panel/ProgressStrip.h"
#include "params/ParamSearchWidget.h"
#include "params/ParamsWidget.h"
#include "params/ViewParamWidget.h"
#include "tests/support/KeyboardDrive.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/ProgramRig.h"
#include "tests/support/TempSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <memory>

using namespace ProgramRig;

namespace {

const QString kTivorRow = QStringLiteral("Коммуникатор Тивор-II");
// An upper bound for reading a whole device, which for a Pelkan is over 2000 rows. The waits end
// as soon as their condition holds, so a large value costs time only when something fails.
constexpr int kReadAllMs = 60000;

// Hidden buttons are passed over, so a button counts as found only when the user could click it.
// Null if there is none.
QPushButton *button(QWidget *In, const QString &Text)
{
    for (QPushButton *B : In->findChildren<QPushButton *>())
        if (B->text() == Text && B->isVisible())
            return B;
    return nullptr;
}

} // namespace

// Each test makes a simulated device and hands Run the steps to do while the program is running.
// Device is held by the test as well, so what was written to it can be checked after the program
// has ended, or carried over to a further run.
class TestWholeDevice : public QObject, TSettingsPerTest {
    Q_OBJECT

    TWindowDriver Ui;

    // Asked of the current panel on every call and never kept, because a test may disconnect or
    // run the program several times. It needs a connected panel.
    TProgressStrip *strip() const { return Ui.Panel()->Progress(); }
    // The simulated Tivor-II is made with an empty password, so the panel follows the connection
    // with no password step between.
    void connectTivor()
    {
        QVERIFY(Ui.WaitListed(kTivorRow));
        Ui.Connect();
        QVERIFY(Ui.WaitPanel());
    }
    /// The Pelkan № 00042 with its password, not remembered.
    void connectPelkan()
    {
        QVERIFY(Ui.WaitListed(QStringLiteral("УОО Пелкан № 00042")));
        Ui.Connect();
        // Has to be the password the simulated device was made with, which is the third argument
        // of TSimDevice in the tests.
        QVERIFY(Ui.EnterPassword(QStringLiteral("1234"), false));
        QVERIFY(Ui.WaitPanel());
    }
    /// "Прочитать все" from the menu, until its summary shows.
    void readAll()
    {
        QVERIFY(Ui.ChooseMenu(QStringLiteral("Прочитать все")));
        QVERIFY(strip()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(strip()->IsFinished(), kReadAllMs);
    }
    /// Writes as the editor does and waits for the device's confirmation.
    void write(TSimDevice *Device, const QString &Cmd, const QString &Value)
    {
        // Taken before the write, so that the last check can tell the request really went out and
        // the mark was not set by the program alone.
        const int Confirmed = Device->Requests().size();
        QVERIFY(DvcParamsModel->SetParamValueByCmd(Cmd, Value));
        // The tree marks what the device confirmed.
        const QModelIndex Row = DvcParamsModel->IndexOf(DvcParamsModel->FindByCmd(Cmd));
        // The written mark comes later than the call, so it is waited for. Until then a following
        // step could overtake the write.
        QTRY_COMPARE_WITH_TIMEOUT(Row.data(WriteMarkRole).toInt(), int(WrittenMark), kWaitMs);
        QVERIFY(Device->Requests().size() > Confirmed);
    }
    void disconnect()
    {
        // On the search and history pages the system button means "back" and not the menu. It is
        // pressed first there, since "Отключиться" is chosen from the menu.
        if (Ui.Panel()->SysMenuMode() == SysMenuBack)
            QTest::mouseClick(Ui.Panel()->findChild<QToolButton *>(QStringLiteral("GrayButton")), Qt::LeftButton);
        QVERIFY(Ui.ChooseMenu(QStringLiteral("Отключиться")));
        QVERIFY(Ui.WaitSelection());
    }

private slots:
    // Runs once before all the tests and points Qt's standard data and settings folders at
    // separate test locations, so the user's own files stay out of it.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        QVERIFY(FreshSettings());
    }
    void cleanup()
    {
        DropSettings();
    }

    void readAllShowsProgressAndListsRefusedRows()
    {
        auto Device = std::make_shared<TSimDevice>(DvcModel::TivorII, QString(), QString());
        // One refused row out of 42 has to give 41 read and 1 refused, with the reading going on
        // past it.
        Device->SetRefusedParam(QStringLiteral("M09"), true);
        Run(UsbSeams(Device), [&] {
            connectTivor();
            QVERIFY(!strip()->isVisible());
            readAll();
            // The factory number is read as the communicator connects (it is the register's serial
            // number of a Tivor-II), so reading all has one row fewer to do.
            QCOMPARE(strip()->Title(), QStringLiteral("Прочитано 41 из 42, не разрешено устройством: 1."));
            // The row is named by its path in the tree, not by its command M09.
            QCOMPARE(strip()->ListedRows(), QStringList{QStringLiteral("Не разрешено: Прием от УОО › Контроль, с")});
            // A row other than the refused one is valid, so the refusal did not spoil the rest of
            // the reading.
            QCOMPARE(DvcParamsModel->FindByCmd(QStringLiteral("I01"))->State, int(Valid));
            QPushButton *Close = button(strip(), QStringLiteral("Закрыть"));
            QVERIFY(Close);
            QCOMPARE(Close->accessibleName(), QStringLiteral("Закрыть"));
            QTest::mouseClick(Close, Qt::LeftButton);
            QVERIFY(!strip()->isVisible());
        });
    }

    void readAllSkipsARowWhoseReplyCannotBeRead()
    {
        auto Device = std::make_shared<TSimDevice>(DvcModel::TivorII, QString(), QString());
        // Every reply to reads of one row runs past what the link reads, in pieces as a
        // serial line brings it.
        TSimByteFault Flood;
        // The reply grows to 1200000 bytes and arrives in 64 pieces. Prm limits this to M09, so
        // the other 41 rows are answered normally and show that the link recovers after the long
        // reply.
        Flood.OversizeTo = 1200000;
        Flood.Pieces = 64;
        Flood.Prm = QStringLiteral("M09");
        Device->SetByteFault(Flood);
        Run(UsbSeams(Device), [&] {
            connectTivor();
            readAll();
            QCOMPARE(strip()->Title(), QStringLiteral("Прочитано 41 из 42, с ошибкой: 1."));
            // Unlike a refusal, this row counts as an error and carries its reason, so the two
            // cases can be told apart in the strip.
            QCOMPARE(strip()->ListedRows(),
                     QStringList{QStringLiteral("Ошибка: Прием от УОО › Контроль, с — ответ не получен или не прочитан "
                                                "(слишком длинный или слишком медленный)")});
            QCOMPARE(DvcParamsModel->FindByCmd(QStringLiteral("I01"))->State, int(Valid));
        });
    }

    void unpluggedDeviceEndsTheReadAll()
    {
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("00042"), QStringLiteral("1234"));
        Run(UsbSeams(Device), [&] {
            connectPelkan();
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Прочитать все")));
            // Waits for ten rows before pulling the plug, so the break falls inside the reading
            // and not before it has begun.
            QTRY_VERIFY_WITH_TIMEOUT(strip()->Done() >= 10, kWaitMs);
            Device->SetPlugged(false);
            QTRY_VERIFY_WITH_TIMEOUT(strip()->IsFinished(), kReadAllMs);
            // Only the beginning is compared, because how far the reading got differs from run to
            // run.
            QVERIFY2(strip()->Title().startsWith(QStringLiteral("Чтение прервано: нет связи с устройством. ")),
                     qPrintable(strip()->Title()));
            // The strip counts as finished although rows are left: finished means ended, not
            // complete.
            QVERIFY(strip()->Done() < strip()->Total());
        });
    }

    // The panel makes one set of file entries, the one its menu lists: saving runs the
    // panel's own "Прочитать все" with its strip, and the identification of the connection
    // gives the file its firmware.
    void savingFromTheMenuRunsThePanelsReadAll()
    {
        auto Device = std::make_shared<TSimDevice>(DvcModel::TivorII, QString(), QString());
        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("tivor.json"));
        Run(UsbSeams(Device), [&] {
            connectTivor();
            // A second set of file entries would have prompts of its own, and the replacements
            // below would then miss the one the menu uses.
            QCOMPARE(Ui.Panel()->findChildren<TConfigActions *>().size(), 1);
            TConfigActions *Files = Ui.Panel()->FileActions();
            QStringList Told;
            // The prompts are replaced by functions that answer at once, so no file or question
            // window opens and holds up the test. This one always picks the same path.
            Files->Prompts.ChooseFile = [&Path](QWidget *, const QString &, const QString &, const QString &, bool) {
                return Path;
            };
            // The return value says to go on; the answer itself, no secrets, goes out through the
            // pointer.
            Files->Prompts.AskSecrets = [](QWidget *, bool *WithSecrets) {
                *WithSecrets = false;
                return true;
            };
            // An error gets "!" in front, so the check that the message starts with "Сохранено
            // параметров: " fails for an error even if its text were the same.
            Files->Prompts.Tell = [&Told](QWidget *, const QString &Text, bool Error) {
                Told << (Error ? QStringLiteral("!") : QString()) + Text;
            };
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Сохранить в файл…")));
            QVERIFY(strip()->isVisible());
            QCOMPARE(strip()->Title(), QStringLiteral("Чтение всех параметров"));
            // The progress belongs to the strip alone; a progress window beside it would mean a
            // second way of reading.
            QCOMPARE(Ui.Panel()->findChild<QProgressDialog *>(), nullptr);
            // The message is the last step of saving, after the whole device has been read, hence
            // the long limit.
            QTRY_COMPARE_WITH_TIMEOUT(Told.size(), 1, kReadAllMs);
            QVERIFY2(Told.first().startsWith(QStringLiteral("Сохранено параметров: ")), qPrintable(Told.first()));
            QVERIFY(strip()->IsFinished());
        });
        TConfigFile F;
        QString Error;
        // Read back from disk after the program has ended, so the file is checked as a later user
        // of it would find it.
        QVERIFY2(TConfigFile::Load(Path, F, &Error), qPrintable(Error));
        QCOMPARE(F.Firmware, Device->Firmware());
        QVERIFY(!F.Values.isEmpty());
    }

    void cancelFromTheStrip()
    {
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("00042"), QStringLiteral("1234"));
        Run(UsbSeams(Device), [&] {
            connectPelkan();
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Прочитать все")));
            QCOMPARE(strip()->Title(), QStringLiteral("Чтение всех параметров"));
            // Some rows are done before the strip is asked for its estimate, which needs a reading
            // under way.
            QTRY_VERIFY_WITH_TIMEOUT(strip()->Done() >= 10, kWaitMs);
            // With more than 2000 rows to read, the click on "Отмена" surely comes long before the
            // end.
            QVERIFY(strip()->Total() > 2000);
            QVERIFY(strip()->Remaining().startsWith(QStringLiteral("Осталось около ")));
            QPushButton *Cancel = button(strip(), QStringLiteral("Отмена"));
            QVERIFY(Cancel);
            QTest::mouseClick(Cancel, Qt::LeftButton);
            // Checked without waiting: cancelling has to end the reading within the click itself.
            QVERIFY(strip()->IsFinished());
            QVERIFY(strip()->Title().startsWith(QStringLiteral("Чтение остановлено. Прочитано ")));
            // A disconnection with the summary up: the next connection starts without it.
            disconnect();
        });
    }

    void findAndHistoryByKeys()
    {
        using namespace KeyboardDrive;
        auto Device = std::make_shared<TSimDevice>(DvcModel::TivorII, QString(), QString());
        Run(UsbSeams(Device), [&] {
            // Key presses go by the focus, and a window has that only while it is active.
            QVERIFY(QTest::qWaitForWindowActive(Ui.Win()));
            connectTivor();
            QTreeView *Tree = Ui.Panel()->findChild<TParamsWidget *>()->View()->Tree();
            // The tree takes the keyboard by itself once the panel is up; the steps below start
            // from there.
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), Tree, kWaitMs);
            // The menu by keys: back to its button, Return, down to the entry, Return.
            const auto choose = [&](const QString &Entry) {
                QVERIFY(TabTo(QStringLiteral("Меню"), true));
                QVERIFY(Press(Qt::Key_Return));
                QMenu *Menu = Ui.Panel()->findChild<QMenu *>();
                QTRY_VERIFY_WITH_TIMEOUT(Menu->isVisible(), kWaitMs);
                // Moves down until the wanted entry is the active one. The menu may have no active
                // entry at first, so that is tested before its text. The limit on presses ends the
                // loop if the entry is not there.
                for (int I = 0; I < kMostPresses && !(Menu->activeAction() && Menu->activeAction()->text() == Entry); ++I)
                    QVERIFY(Press(Qt::Key_Down));
                QVERIFY(Press(Qt::Key_Return));
            };
            choose(QStringLiteral("Найти"));
            QCOMPARE(Ui.Panel()->CurrentPage(), int(TDvcWidget::SearchPage));
            auto *Search = Ui.Panel()->findChild<TParamSearchWidget *>();
            // The field has the focus as soon as the page opens, so typing needs no click. The
            // cast gives both sides of the comparison the same type.
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(Search->Field()), kWaitMs);
            // Typed in capitals while the caption reads "Порог баланса, руб.", so the search must
            // not depend on case.
            TypeText(Search->Field(), QStringLiteral("ПОРОГ"));
            QCOMPARE(Search->CountText(), QStringLiteral("Найдено: 1"));
            // Tab to the results, Return on the one found: the tree shows it, with the keys.
            QVERIFY(TabTo(QStringLiteral("Найденные параметры")));
            QVERIFY(Press(Qt::Key_Down));
            QVERIFY(Press(Qt::Key_Return));
            QCOMPARE(Ui.Panel()->CurrentPage(), int(TDvcWidget::ParamsPage));
            QCOMPARE(Tree->currentIndex().data().toString(), QStringLiteral("Порог баланса, руб."));
            // The focus comes back to the tree with the page; otherwise a keyboard user would be
            // left on a page no longer shown.
            QCOMPARE(QApplication::focusWidget(), Tree);

            // The history page, left by Escape: the keys are on the tree again.
            choose(QStringLiteral("История изменений"));
            QCOMPARE(Ui.Panel()->CurrentPage(), int(TDvcWidget::HistoryPage));
            // Any control of the history page will do, as long as the focus has moved into it.
            QVERIFY(Ui.Panel()->findChild<THistoryWidget *>()->isAncestorOf(QApplication::focusWidget()));
            QVERIFY(Press(Qt::Key_Escape));
            QCOMPARE(Ui.Panel()->CurrentPage(), int(TDvcWidget::ParamsPage));
            QCOMPARE(QApplication::focusWidget(), Tree);
        });
    }

    void findOpensTheRowInACollapsedGroup()
    {
        auto Device = std::make_shared<TSimDevice>(DvcModel::TivorII, QString(), QString());
        Run(UsbSeams(Device), [&] {
            connectTivor();
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Найти")));
            QCOMPARE(Ui.Panel()->CurrentPage(), int(TDvcWidget::SearchPage));
            // While the search page is up the system button leads back; choosing a result below
            // has to turn it into the menu button again.
            QCOMPARE(Ui.Panel()->SysMenuMode(), SysMenuBack);
            auto *Search = Ui.Panel()->findChild<TParamSearchWidget *>();
            TypeText(Search->Field(), QStringLiteral("ПОРОГ"));
            QCOMPARE(Search->CountText(), QStringLiteral("Найдено: 1"));
            QCOMPARE(Search->Results()->item(0)->text(), QStringLiteral("Связь › Баланс SIM › Порог баланса, руб."));
            ClickListItem(Search->Results(), 0);

            QCOMPARE(Ui.Panel()->CurrentPage(), int(TDvcWidget::ParamsPage));
            QCOMPARE(Ui.Panel()->SysMenuMode(), SysMenuOpen);
            QTreeView *Tree = Ui.Panel()->findChild<TParamsWidget *>()->View()->Tree();
            const QModelIndex Current = Tree->currentIndex();
            QCOMPARE(Current.data().toString(), QStringLiteral("Порог баланса, руб."));
            // The path is "Связь › Баланс SIM › Порог баланса, руб.", so the parent is "Баланс
            // SIM" and the one above it "Связь". Both have to be open for the row to show.
            QVERIFY(Tree->isExpanded(Current.parent()));
            QVERIFY(Tree->isExpanded(Current.parent().parent()));
            // Open folders alone are not enough: the tree also has to be scrolled so that part of
            // the row lies in view.
            QVERIFY(Tree->viewport()->rect().intersects(Tree->visualRect(Current)));
            // Made current, so its value is asked for.
            QTRY_VERIFY_WITH_TIMEOUT(Current.data(ReadyRole).toBool(), kWaitMs);

            // Nothing found; back with the system button.
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Найти")));
            // The same search widget is used again, so the text of the last search has to be gone
            // when the page is reopened.
            QVERIFY(Search->Field()->text().isEmpty());
            TypeText(Search->Field(), QStringLiteral("Эльбрус"));
            QCOMPARE(Search->CountText(), QStringLiteral("Ничего не найдено"));
            QTest::mouseClick(Ui.Panel()->findChild<QToolButton *>(QStringLiteral("GrayButton")), Qt::LeftButton);
            QCOMPARE(Ui.Panel()->CurrentPage(), int(TDvcWidget::ParamsPage));
        });
    }

    void historyOfTwoRunsIsListedAndTheFirstPutBack()
    {
        // Lives outside the three runs, so they share one register; this is what lets the third
        // run list the sessions of the first two.
        QTemporaryDir Data;
        auto Device = std::make_shared<TSimDevice>(DvcModel::TivorII, QString(), QString());
        TProgramSeams Seams = UsbSeams(Device);
        Seams.RegisterPath = Data.filePath(QStringLiteral("register.sqlite"));
        // Taken from the device before anything is written. These are the values that putting back
        // the first session must restore.
        const QString I01Before = Device->Param(QStringLiteral("I01"));
        const QString M02Before = Device->Param(QStringLiteral("M02"));
        Run(Seams, [&] {
            connectTivor();
            readAll();
            // I01 is written in both runs, M02 only in the first and B04 only in the second, so
            // undoing the first session can be told apart from undoing everything.
            write(Device.get(), QStringLiteral("I01"), QStringLiteral("1234"));
            write(Device.get(), QStringLiteral("M02"), QStringLiteral("7"));
            disconnect();
        });
        const QString I01First = Device->Param(QStringLiteral("I01"));
        // Makes sure the write really changed the device; without that, restoring the old value
        // would prove nothing.
        QVERIFY(I01First != I01Before);
        Run(Seams, [&] {
            connectTivor();
            readAll();
            write(Device.get(), QStringLiteral("I01"), QStringLiteral("4321"));
            write(Device.get(), QStringLiteral("B04"), QStringLiteral("99"));
            disconnect();
        });
        // Kept for the end: the second session's B04 has to survive when the first session is put
        // back.
        const QString B04Second = Device->Param(QStringLiteral("B04"));
        const QString I01Second = Device->Param(QStringLiteral("I01"));
        // Two runs with two writes each give 2 saves and not 4: the device is told to save once
        // per session.
        QCOMPARE(Device->SaveCount(), 2);

        Run(Seams, [&] {
            connectTivor();
            QVERIFY(Ui.ChooseMenu(QStringLiteral("История изменений")));
            QCOMPARE(Ui.Panel()->CurrentPage(), int(TDvcWidget::HistoryPage));
            auto *History = Ui.Panel()->findChild<THistoryWidget *>();
            QListWidget *Sessions = History->SessionList();
            // Listed once the communicator is known by its factory number.
            QTRY_COMPARE_WITH_TIMEOUT(Sessions->count(), 2, kWaitMs);
            // The newest session is listed first: this one is the second run, with its changes to
            // I01 and B04.
            QVERIFY(Sessions->item(0)->text().endsWith(QStringLiteral(" · 2 изменения")));
            QCOMPARE(History->ProblemText(), QString());
            // The older session, with what it changed.
            ClickListItem(Sessions, 1);
            // The changes stand in the order they were written, I01 and then M02.
            QCOMPARE(History->ChangeList()->count(), 2);
            QVERIFY(History->ChangeList()->item(0)->text().startsWith(QStringLiteral("Основные параметры › Номер объекта: ")));
            QCOMPARE(History->ChangeList()->item(1)->text(),
                     QStringLiteral("Связь › Телефонная линия › Линия › Попыток: %1 → 7").arg(M02Before));
            QVERIFY(History->RestoreButton()->isEnabled());

            // It asks first, listing the rows and the values they get back; "Нет" writes nothing.
            QString Asked;
            // The answer is arranged before the click, because the message box holds the click
            // until it is closed. That is also why Asked can be checked straight after it.
            WhenMessageBoxShown([&](QMessageBox *Box) {
                Asked = Box->text();
                MessageBoxButton(Box, QStringLiteral("Нет"))->click();
            });
            const int SavesBefore = Device->SaveCount();
            const QStringList RequestsBefore = Device->Requests();
            QTest::mouseClick(History->RestoreButton(), Qt::LeftButton);
            QVERIFY(Asked.contains(QStringLiteral("Будет записано:\nОсновные параметры › Номер объекта: ")));
            QVERIFY2(Asked.contains(QStringLiteral("\nСвязь › Телефонная линия › Линия › Попыток: %1").arg(M02Before)),
                     qPrintable(Asked));
            // Gives a write sent by mistake the time to reach the device before the requests are
            // counted.
            QTest::qWait(200);
            // Only requests beginning with "W " are compared, since reads may go on in the
            // meantime and would change the total.
            QCOMPARE(Device->Requests().filter(QStringLiteral("W ")).size(), RequestsBefore.filter(QStringLiteral("W ")).size());
            QCOMPARE(Device->SaveCount(), SavesBefore);
            QCOMPARE(Device->Param(QStringLiteral("I01")), I01Second);

            WhenMessageBoxShown([](QMessageBox *Box) { MessageBoxButton(Box, QStringLiteral("Да"))->click(); });
            QTest::mouseClick(History->RestoreButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(strip()->IsFinished(), kWaitMs);
            QCOMPARE(strip()->Title(), QStringLiteral("Возвращено: 2, не удалось: 0."));
            // I01 was changed again in the second session, yet goes back to its value from before
            // the first one, not to the one between the two.
            QCOMPARE(Device->Param(QStringLiteral("I01")), I01Before);
            QCOMPARE(Device->Param(QStringLiteral("M02")), M02Before);
            // B04 was not part of the first session, so its value from the second run stays.
            QCOMPARE(Device->Param(QStringLiteral("B04")), B04Second);
            // The putting back is a session of its own, listed first.
            QCOMPARE(Sessions->count(), 3);
            disconnect();
        });
        // The two earlier sessions gave 2 saves and the putting back adds 1 for both its rows; the
        // answer "Нет" added none.
        QCOMPARE(Device->SaveCount(), 3);
        // Covers all three runs, as the same simulated device served them.
        QCOMPARE(Device->Mistakes(), QStringList());
    }

    void saveAndReportFromTheMenuStartInTheDocumentsFolder()
    {
        auto Device = std::make_shared<TSimDevice>(DvcModel::TivorII, QString(), QString());
        QTemporaryDir Dir;
        Run(UsbSeams(Device), [&] {
            connectTivor();
            TConfigActions *Files = Ui.Panel()->FileActions();
            QStringList Suggested;
            QString Chosen;
            // Notes the path the program suggests and answers with Chosen, which is captured by
            // reference. Setting Chosen before each menu entry therefore decides where that file
            // goes.
            Files->Prompts.ChooseFile = [&](QWidget *, const QString &, const QString &Path, const QString &, bool) {
                Suggested << Path;
                return Chosen;
            };
            Files->Prompts.AskSecrets = [](QWidget *, bool *WithSecrets) {
                *WithSecrets = false;
                return true;
            };
            QStringList Told;
            Files->Prompts.Tell = [&](QWidget *, const QString &Text, bool) { Told << Text; };

            // Saving reads the device through the panel's own read-all, its strip showing.
            Chosen = Dir.filePath(QStringLiteral("tivor.json"));
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Сохранить в файл…")));
            QVERIFY(strip()->isVisible());
            QTRY_COMPARE_WITH_TIMEOUT(Told.size(), 1, kReadAllMs);
            // The result is taken from the panel's own read-all, which shows that saving used it
            // and did not read the device in some other way.
            QVERIFY(Ui.Panel()->findChild<TPanelTools *>()->ReadAll()->Result().Total > 0);
            TConfigFile Saved;
            QVERIFY(TConfigFile::Load(Chosen, Saved, nullptr));
            // The file says which version of the program wrote it.
            QVERIFY2(QRegularExpression(QStringLiteral("^korvisa-device \\d+(\\.\\d+)+$")).match(Saved.Program).hasMatch(),
                     qPrintable(Saved.Program));

            Chosen = Dir.filePath(QStringLiteral("tivor.pdf"));
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Отчёт…")));
            // Told keeps the message of the saving, so the report's message is the second one.
            QTRY_COMPARE_WITH_TIMEOUT(Told.size(), 2, kWaitMs);
            QCOMPARE(Told.last(), QStringLiteral("Отчёт сохранён"));
            // Both begin in the same folder: the documents folder, there even on a new account.
            QCOMPARE(Suggested.size(), 2);
            const QString Docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            // absolutePath of a file gives its folder, so the suggested file names may differ
            // while the folders must agree.
            QCOMPARE(QFileInfo(Suggested.at(0)).absolutePath(), QDir(Docs).absolutePath());
            QCOMPARE(QFileInfo(Suggested.at(1)).absolutePath(), QDir(Docs).absolutePath());
            // A folder that is only named but does not exist would leave the file dialog without a
            // place to begin, so it has to be there.
            QVERIFY(QFileInfo(Docs).isDir());
        });
    }

    // The history files of earlier versions are taken into a new register: a damaged line is
    // named where the program starts, the rest is listed, and the file stays as it was.
    void historyFilesOfEarlierVersionsAreTakenIn()
    {
        QTemporaryDir Data;
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("00042"), QStringLiteral("1234"));
        const QString Folder = LegacyHistoryFolder();
        // Cleared first, so history left by an interrupted run is not taken in along with this
        // file.
        QDir(Folder).removeRecursively();
        QVERIFY(QDir().mkpath(Folder));
        const QString Path = QDir(Folder).filePath(QStringLiteral("Pelkan-00042.jsonl"));
        const QByteArray Bytes("{\"format\":\"korvisa-history\",\"version\":1,\"model\":\"Pelkan\",\"serial\":\"00042\"}\n"
                               "{\"session\":\"2026-12-20T10:00:00.000Z\",\"time\":\"2026-12-20T10:00:05.000Z\",\"cmd\":\"ZBR-5\",\"old\":\"0\",\"new\":\"1\"}\n"
                               "{\"session\":\"2026-12-");
        {
            // The inner block closes the file, which puts its contents on disk before the program
            // starts and reads it.
            QFile F(Path);
            QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
            F.write(Bytes);
        }
        TProgramSeams Seams = UsbSeams(Device);
        // A register in a new folder starts out empty, which is the case in which the old files
        // are taken in.
        Seams.RegisterPath = Data.filePath(QStringLiteral("register.sqlite"));
        Run(Seams, [&] {
            // Checked before connecting, as the notice belongs to the selection page and needs no
            // device.
            QVERIFY(Ui.Selection()->RegisterNotice().contains(QStringLiteral("Pelkan-00042.jsonl: не прочитаны и не перенесены строки 3")));
            QVERIFY(Ui.WaitListed(QStringLiteral("УОО Пелкан № 00042")));
            Ui.Connect();
            QVERIFY(Ui.EnterPassword(QStringLiteral("1234"), false));
            QVERIFY(Ui.WaitPanel());
            QVERIFY(Ui.ChooseMenu(QStringLiteral("История изменений")));
            auto *History = Ui.Panel()->findChild<THistoryWidget *>();
            QCOMPARE(History->ProblemText(), QString());
            QCOMPARE(History->SessionList()->count(), 1);
            // No session is clicked: the only one listed already shows its changes. The stored 0
            // and 1 appear by their names, "Выключена" and "Периметр".
            QCOMPARE(History->ChangeList()->item(0)->text(),
                     QStringLiteral("Датчики › Зоны охраны › Зона 5 › Рубеж: Выключена → Периметр"));
            disconnect();
        });
        QFile F(Path);
        QVERIFY(F.open(QIODevice::ReadOnly));
        // Compared byte for byte, the broken third line included, so the old file was neither
        // repaired nor rewritten.
        QCOMPARE(F.readAll(), Bytes);
        QDir(Folder).removeRecursively();
    }
};

// This form of main makes no application object, which leaves creating one to each run of the
// program.
QTEST_APPLESS_MAIN(TestWholeDevice)
#include "tst_wholedevice.moc"
