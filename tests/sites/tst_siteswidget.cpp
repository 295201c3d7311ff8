// "Объекты" and a device's page on a real register file, driven by keys and the mouse: the
// list found as the installer types, a device opened, its card saved, a snapshot kept as a
// configuration file, the history and the journal archive shown, nothing to compare or put
// back while the device is not connected, and what is said without a register.

#include "link/LinkTypes.h"
#include "model/DvcParamsModel.h"
#include "panel/HistoryWidget.h"
#include "register/Register.h"
#include "sites/SiteListDelegate.h"
#include "sites/SitePage.h"
#include "sites/SitesWidget.h"
#include "tests/support/ConfigFiles.h"
#include "tests/support/TestScreen.h"
#include "ui/KeyboardUse.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

namespace {

// Adds a time to what ConfigOf builds: Saved becomes the current UTC time, so a snapshot made from
// it is dated to the test run.
TConfigFile configOf(int Type, const QString &Serial, const QMap<QString, QString> &Values)
{
    TConfigFile F = ConfigOf(Type, Serial, Values);
    F.Saved = QDateTime::currentDateTimeUtc();
    return F;
}

/// The site names of the rows as listed.
QStringList names(const QListWidget *L)
{
    // Read from kNameRole, not from the displayed text, so the expected names need nothing else a
    // row shows. A device without a card gives an empty string: one such row yields a list holding
    // one empty string, while no rows yield an empty list.
    QStringList N;
    for (int Row = 0; Row < L->count(); ++Row)
        N << L->item(Row)->data(TSiteListDelegate::kNameRole).toString();
    return N;
}

} // namespace

// Each test gets its own page, model, register and screen from init(), and cleanup() takes them
// down again. Only Dir lasts through the whole run, so whatever a test writes there stays beside
// the files of the others.
class TestSitesWidget : public QObject {
    Q_OBJECT

    QTemporaryDir Dir;
    // Holds the page that is the parent of Sites, so it has to outlive Sites and is released last
    // in cleanup().
    std::unique_ptr<TTestPage> Screen;
    std::unique_ptr<TDvcParamsModel> Model;
    std::unique_ptr<TRegister> Reg;
    // A child of Screen->Page, yet deleted by hand so that it goes before the model it was built
    // with. Set it to null after each delete: a later delete of null does nothing, while a stale
    // pointer would be deleted twice.
    TSitesWidget *Sites = nullptr;
    // Register ids of the two devices that have a card, filled in by init(). The third device's id
    // is not kept, because the tests reach it by its serial number.
    qint64 Shop = 0;
    qint64 Tivor = 0;

    // Builds and shows a new screen and overwrites Sites, so an earlier one must be deleted before
    // the call. init() calls it after filling the register; the last test calls it again with a
    // register that could not be opened.
    void open()
    {
        Sites = new TSitesWidget(Model.get(), &Screen->Page);
        Sites->resize(Screen->Params.WinSize);
        Sites->show();
        QVERIFY(QTest::qWaitForWindowExposed(Sites));
        // The back keys are shortcuts: they act in the active window.
        Screen->Page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Screen->Page));
        // Opened only after the window is active, because a widget reports focus only in the
        // active window and the first test expects the search field to have it.
        Sites->Open();
    }
    QListWidget *list() const { return Sites->List(); }
    TSitePage *page() const { return Sites->Page(); }
    // Rows are not widgets, so the click goes to the list's viewport at the centre of the row's
    // rectangle. The row must exist in the list as it is filtered now. Unfiltered after init(),
    // row 0 is the Ramsel without a card, row 1 is Tivor and row 2 is Shop.
    void clickRow(int Row)
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(list()->item(Row)).center());
    }

private slots:
    // Records three devices, the oldest first. The tests count on this order when they click rows
    // by number, so a device added here shifts those numbers.
    void init()
    {
        Screen = std::make_unique<TTestPage>();
        Model = std::make_unique<TDvcParamsModel>();
        Reg = std::make_unique<TRegister>();
        // A new file for each test, named by the millisecond, so no test sees the devices of
        // another. The two waits below also keep two runs of init() from getting the same name.
        QVERIFY(Reg->Open(Dir.filePath(QStringLiteral("r%1.sqlite").arg(QDateTime::currentMSecsSinceEpoch()))));
        Shop = Reg->RecordConnection(DvcModel::Pelkan, QStringLiteral("00042"), QStringLiteral("1.00"), DvcLinkUSB);
        // The card's fields go in the order name, address, contact, notes. The contact is left
        // empty here, and a later test types it in and compares the whole field.
        Reg->SetSiteCard(Shop, {QStringLiteral("Магазин «Ромашка»"), QStringLiteral("ул. Ленина, д. 12"), QString(),
                                QStringLiteral("Сирена над входом")});
        // Lets the clock move on, so that two connections do not fall in the same millisecond and
        // the newest-first order is definite.
        QTest::qWait(3);
        Tivor = Reg->RecordConnection(DvcModel::TivorII, QStringLiteral("T2-7"), QString(), DvcLinkUSB);
        Reg->SetSiteCard(Tivor, {QStringLiteral("Склад"), QStringLiteral("Промзона, корп. 7"), QString(), QString()});
        QTest::qWait(3);
        Reg->RecordConnection(DvcModel::Ramsel, QStringLiteral("10311"), QString(), DvcLinkUSB);
        open();
    }
    void cleanup()
    {
        // The screen goes first, while its model and the register still exist. Deleting a child
        // also takes it off its parent, so releasing Screen at the end does not delete it a second
        // time.
        delete Sites;
        Sites = nullptr;
        Reg.reset();
        Model.reset();
        FlushDeletions();
        Screen.reset();
    }

    void everyKeystrokeFindsAgain()
    {
        // Newest first; a device without a card says so.
        QCOMPARE(names(list()), (QStringList{QString(), QStringLiteral("Склад"), QStringLiteral("Магазин «Ромашка»")}));
        QCOMPARE(Sites->CountText(), QStringLiteral("Найдено: 3"));
        QVERIFY(Sites->SearchField()->hasFocus());
        // The letters add up in the field: П, Пе, Пел, and then a fourth that fits no device. The
        // third step shows it: л alone would also find Склад, but Пел leaves only the Pelkan.
        const QList<QPair<QString, QStringList>> Steps{
            {QStringLiteral("П"), {QStringLiteral("Склад"), QStringLiteral("Магазин «Ромашка»")}}, // Промзона, Пелкан
            {QStringLiteral("е"), {QStringLiteral("Магазин «Ромашка»")}},                        // Пелкан
            {QStringLiteral("л"), {QStringLiteral("Магазин «Ромашка»")}},
            {QStringLiteral("x"), {}},
        };
        for (const auto &Step : Steps) {
            TypeText(Sites->SearchField(), Step.first);
            QCOMPARE(names(list()), Step.second);
        }
        QCOMPARE(Sites->CountText(), QStringLiteral("Ничего не найдено"));
        // Each field of the card, the serial number and the model find their device.
        const QList<QPair<QString, QString>> Fields{{QStringLiteral("лЕНИНА"), QStringLiteral("Магазин «Ромашка»")},
                                                    {QStringLiteral("сирена"), QStringLiteral("Магазин «Ромашка»")},
                                                    {QStringLiteral("T2-"), QStringLiteral("Склад")},
                                                    {QStringLiteral("тивор"), QStringLiteral("Склад")},
                                                    {QStringLiteral("10311"), QString()}};
        // The field is cleared each time, as typing adds to what is there. The first text has the
        // case of the stored Ленина reversed, so Cyrillic must match whatever its case. The last
        // is found by serial number, and its expected name is empty because that device has no
        // card.
        for (const auto &F : Fields) {
            Sites->SearchField()->clear();
            TypeText(Sites->SearchField(), F.first);
            QCOMPARE(names(list()), QStringList{F.second});
        }
    }

    void aDeviceOpensByKeysAndItsCardIsSaved()
    {
        // Return presses the focused button, as the program has it everywhere.
        TKeyboardUse Keys(qApp);
        TypeText(Sites->SearchField(), QStringLiteral("ромашка"));
        // Return in the search goes to the first row, Return there opens it.
        QTest::keyClick(Sites->SearchField(), Qt::Key_Return);
        QVERIFY(list()->hasFocus());
        QCOMPARE(list()->currentRow(), 0);
        QTest::keyClick(list(), Qt::Key_Return);
        QVERIFY(Sites->IsShowingDevice());
        QCOMPARE(page()->DeviceId(), Shop);
        QVERIFY(page()->TitleText().contains(QStringLiteral("Магазин «Ромашка»")));
        QVERIFY(page()->TitleText().contains(QStringLiteral("УОО Пелкан № 00042")));
        QVERIFY(page()->FactsText().contains(QStringLiteral("Подключений: 1, прошивка 1.00")));
        QCOMPARE(page()->AddressEdit()->text(), QStringLiteral("ул. Ленина, д. 12"));
        // Nothing has been edited yet. The button becomes enabled once the contact is typed and is
        // disabled again after the save.
        QVERIFY(!page()->SaveCardButton()->isEnabled());

        // Tab goes through the card in reading order.
        page()->Tabs()->setCurrentIndex(TSitePage::CardTab);
        page()->NameEdit()->setFocus();
        const QList<QWidget *> Order{page()->AddressEdit(), page()->ContactEdit(), page()->NotesEdit()};
        // Each Tab is sent to whichever widget has the focus at that moment, so every step starts
        // where the last one ended: name, address, contact, notes.
        for (QWidget *Next : Order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), Next);
        }
        page()->ContactEdit()->setFocus();
        TypeText(page()->ContactEdit(), QStringLiteral("Иванова, +7 900"));
        QVERIFY(page()->SaveCardButton()->isEnabled());
        page()->SaveCardButton()->setFocus();
        QTest::keyClick(page()->SaveCardButton(), Qt::Key_Return);
        QCOMPARE(page()->StatusText(), QStringLiteral("Сохранено"));
        QCOMPARE(Reg->Device(Shop)->Card.Contact, QStringLiteral("Иванова, +7 900"));
        // Only the contact was typed, so the name must come through the save unchanged.
        QCOMPARE(Reg->Device(Shop)->Card.Name, QStringLiteral("Магазин «Ромашка»"));
        QVERIFY(!page()->SaveCardButton()->isEnabled());

        // Escape: the list again, the device still current; Escape again: back.
        QSignalSpy Back(Sites, &TSitesWidget::SignBack);
        QTest::keyClick(page(), Qt::Key_Escape);
        QVERIFY(!Sites->IsShowingDevice());
        // The row is identified by the register id it carries, not by its position, which depends
        // on the search text.
        QCOMPARE(list()->currentItem()->data(TSitesWidget::kIdRole).toLongLong(), Shop);
        QTest::keyClick(list(), Qt::Key_Escape);
        // The spy was set before the first Escape, so a count of one also proves that leaving the
        // device's page did not emit SignBack.
        QCOMPARE(Back.size(), 1);
    }

    void aCardTypedWithControlCharactersKeepsText()
    {
        clickRow(2);
        QCOMPARE(page()->DeviceId(), Shop);
        // The name loses its outer spaces and the control character, giving "Ромашка 2". In the
        // notes the escape character goes but the line break stays. In both literals the space
        // after the hex escape ends it; a hex digit there would be read as part of the escape.
        page()->NameEdit()->setText(QStringLiteral("  Ромашка\x07 2 "));
        page()->NotesEdit()->setPlainText(QStringLiteral("строка 1\nстрока\x1b 2"));
        QTest::mouseClick(page()->SaveCardButton(), Qt::LeftButton);
        QCOMPARE(Reg->Device(Shop)->Card.Name, QStringLiteral("Ромашка 2"));
        QCOMPARE(Reg->Device(Shop)->Card.Notes, QStringLiteral("строка 1\nстрока 2"));
        // The card shows what the register holds.
        QCOMPARE(page()->NameEdit()->text(), QStringLiteral("Ромашка 2"));
        QCOMPARE(page()->StatusText(), QStringLiteral("Сохранено"));
        // Back with the page's own button: the list shows the new name.
        QToolButton *Back = nullptr;
        // Found by object name among the page's descendants. The pointer stays null if there is no
        // such button, which the check after the loop catches.
        for (QToolButton *B : page()->findChildren<QToolButton *>(QStringLiteral("ScreenBackButton")))
            Back = B;
        QVERIFY(Back);
        QTest::mouseClick(Back, Qt::LeftButton);
        QVERIFY(!Sites->IsShowingDevice());
        QVERIFY(names(list()).contains(QStringLiteral("Ромашка 2")));
    }

    void aSnapshotIsKeptAsAFileButNotComparedWithoutTheDevice()
    {
        const QMap<QString, QString> Values{{QStringLiteral("ZBR-5"), QStringLiteral("3")},
                                            {QStringLiteral("ZNM-5"), QStringLiteral("\"Склад\"")}};
        // Added before the row is clicked, so the snapshot is already in the register when the
        // page opens.
        QVERIFY(Reg->AddSnapshot(Shop, SnapshotReason::ReadAll, configOf(DvcModel::Pelkan, QStringLiteral("00042"), Values)));
        clickRow(2);
        page()->Tabs()->setCurrentIndex(TSitePage::SnapshotsTab);
        QCOMPARE(page()->SnapshotList()->count(), 1);
        QVERIFY(page()->SnapshotList()->item(0)->text().contains(QStringLiteral("прочитано всё · значений 2 · прошивка 1.00")));
        QCOMPARE(page()->SnapshotList()->currentRow(), 0);
        QVERIFY(page()->ExportButton()->isEnabled());
        // Nothing to compare with while the device is not connected.
        QVERIFY(!page()->CompareButton()->isEnabled());
        QSignalSpy Compared(page(), &TSitePage::SignCompare);
        const QString Path = Dir.filePath(QStringLiteral("snapshot.json"));
        QString Suggested;
        QStringList Told;
        // Both prompts are replaced, so the export runs without a dialog waiting for an answer:
        // this one keeps the suggested name and returns a path in Dir, the other collects the
        // messages.
        page()->Prompts.ChooseSaveFile = [&](QWidget *, const QString &S) {
            Suggested = S;
            return Path;
        };
        page()->Prompts.Tell = [&](QWidget *, const QString &Text, bool) { Told << Text; };
        QTest::mouseClick(page()->ExportButton(), Qt::LeftButton);
        QVERIFY(Suggested.endsWith(QStringLiteral("Pelkan-00042-%1-snapshot.json").arg(QDate::currentDate().toString(Qt::ISODate))));
        TConfigFile Saved;
        QVERIFY(TConfigFile::Load(Path, Saved, nullptr));
        // The exported file is read back and must hold the same two values, including the
        // quotation marks inside the value of ZNM-5.
        QCOMPARE(Saved.Values, Values);
        QCOMPARE(Saved.Serial, QStringLiteral("00042"));
        QCOMPARE(Told.size(), 1);
        // The file is listed with the device.
        QTRY_COMPARE(page()->FileList()->count(), 1);
        QVERIFY(page()->FileList()->item(0)->text().contains(QStringLiteral("Настройки: ")));

        // Opened as a file while nothing is connected.
        QSignalSpy Opened(page(), &TSitePage::SignOpenAsFile);
        QVERIFY(page()->OpenAsFileButton()->isVisible());
        QTest::mouseClick(page()->OpenAsFileButton(), Qt::LeftButton);
        // The page itself only emits a signal. Its first argument is the configuration to show,
        // its second the caption for it.
        QCOMPARE(Opened.size(), 1);
        QCOMPARE(Opened.first().at(0).value<TConfigFile>().Values, Values);
        QVERIFY(Opened.first().at(1).toString().startsWith(QStringLiteral("Снимок от ")));

        // Only the page is told that a device is connected; there is none in this test. The choice
        // turns round: opening as a file disappears and comparing becomes possible.
        page()->SetConnected(true);
        QVERIFY(!page()->OpenAsFileButton()->isVisible());
        QVERIFY(page()->CompareButton()->isEnabled());
        QTest::mouseClick(page()->CompareButton(), Qt::LeftButton);
        QCOMPARE(Compared.size(), 1);
        QCOMPARE(Compared.first().first().value<TConfigFile>().Values, Values);
    }

    void historyAndJournalArchiveAreShown()
    {
        THistoryEntry E;
        E.Time = QDateTime::currentDateTimeUtc();
        E.Cmd = QStringLiteral("B04");
        E.OldKnown = true;
        E.OldValue = QStringLiteral("50");
        E.NewValue = QStringLiteral("99");
        // A write that did not take: 50 was there before, 99 was written and the device answered
        // 40. The history row has to show all three.
        E.Check = TWriteCheck::Mismatch;
        E.DeviceValue = QStringLiteral("40");
        QVERIFY(Reg->AddChange(Tivor, E.Time, E));
        const QList<TJournalEntry> Records{
            {QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC), QStringLiteral("01-12-26 10:00:00 xphn xnew E130 Тревога зона 5")},
            {QDateTime(QDate(2026, 12, 2), QTime(11, 30), Qt::UTC), QStringLiteral("02-12-26 11:30:00 xgpr xskp Снятие")}};
        // Handed over with the oldest record first, while the view below must show the second one
        // on top. The result is compared with 2, one for each record.
        QCOMPARE(Reg->AddJournal(Tivor, Records), 2);
        clickRow(1);
        QCOMPARE(page()->DeviceId(), Tivor);
        QVERIFY(page()->Tabs()->isTabVisible(TSitePage::JournalTab));
        page()->Tabs()->setCurrentIndex(TSitePage::HistoryTab);
        THistoryWidget *H = page()->History();
        QCOMPARE(H->SessionList()->count(), 1);
        // Rows are named from the model's schema, also without a device.
        QCOMPARE(H->ChangeList()->item(0)->text(),
                 QStringLiteral("Связь › Баланс SIM › Порог баланса, руб.: 50 → 99; не совпало: в устройстве 40"));
        QVERIFY(!H->RestoreButton()->isEnabled());
        page()->Tabs()->setCurrentIndex(TSitePage::JournalTab);
        QCOMPARE(page()->JournalView()->model()->rowCount(), 2);
        // The newest event first, as the journal screen shows it.
        QCOMPARE(page()->JournalView()->model()->index(0, 0).data().toList().value(5).toString(), QStringLiteral("Снятие"));

        // A Pelkan has no journal.
        QTest::keyClick(page(), Qt::Key_Escape);
        clickRow(2);
        QVERIFY(!page()->Tabs()->isTabVisible(TSitePage::JournalTab));
    }

    void everyControlIsNamed()
    {
        clickRow(1);
        // Searches the whole tree under the screen, hidden widgets included, so the list's
        // controls and those of the opened device's page are checked in one pass.
        for (QWidget *W : Sites->findChildren<QWidget *>()) {
            const bool Control = qobject_cast<QAbstractButton *>(W) || qobject_cast<QLineEdit *>(W)
                || qobject_cast<QPlainTextEdit *>(W) || qobject_cast<QListView *>(W) || qobject_cast<QTabWidget *>(W);
            // Controls that cannot take the focus are left out. For the rest, a failure prints the
            // class and object name, which tells the maintainer which control lacks a name.
            if (Control && W->focusPolicy() != Qt::NoFocus)
                QVERIFY2(!W->accessibleName().isEmpty(),
                         qPrintable(QString::fromLatin1(W->metaObject()->className()) + QLatin1Char(' ') + W->objectName()));
        }
    }

    void withoutARegisterTheScreenSaysWhatIsNotRecorded()
    {
        // The screen from init() was opened on a working register, so it goes before that register
        // does, and open() then builds another.
        delete Sites;
        Sites = nullptr;
        Reg.reset();
        // Opening a path where no file exists creates one, as init() relies on, so a missing file
        // would not make Open fail. A named pipe put at the path first does.
        const QString Fifo = Dir.filePath(QStringLiteral("fifo.sqlite"));
        ::mkfifo(QFile::encodeName(Fifo).constData(), 0600);
        Reg = std::make_unique<TRegister>();
        QVERIFY(!Reg->Open(Fifo));
        open();
        QVERIFY(Sites->NoticeText().contains(QStringLiteral("не записываются")));
        QCOMPARE(Sites->CountText(), QStringLiteral("Реестр недоступен"));
        QCOMPARE(list()->count(), 0);
    }
};

// Creates the QApplication before the test object's functions run, which the widgets and the use
// of qApp here need.
QTEST_MAIN(TestSitesWidget)
#include "tst_siteswidget.moc"
