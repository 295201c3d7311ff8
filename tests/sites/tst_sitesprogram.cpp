// The register through the whole program on simulated devices: a day's work on two devices
// is recorded (the device, its site card, its writes, a snapshot, a Tivor-II's journal), the
// next day one is found by its street, what was changed there is listed, and its snapshot is
// put back through the comparison list; a write the device keeps otherwise shows as failed.

#include "app/MainWin.h"
#include "model/DvcParamsModel.h"
#include "panel/ConfigActions.h"
#include "panel/ConfigDiffDialog.h"
#include "panel/FileSession.h"
#include "panel/HistoryWidget.h"
#include "panel/ProgressStrip.h"
#include "register/Register.h"
#include "sites/SitePage.h"
#include "sites/SitesWidget.h"
#include "tests/support/BalloonText.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/TempSettings.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace ProgramRig;

namespace {

const QString kPassword = QStringLiteral("1234");
constexpr int kReadAllMs = 60000;

} // namespace

class TestSitesProgram : public QObject, TSettingsPerTest {
    Q_OBJECT

    TWindowDriver Ui;

    void connectListed()
    {
        QVERIFY(ConnectListedDevice(kPassword, kWaitMs));
    }
    void disconnect()
    {
        if (Ui.Panel()->SysMenuMode() == SysMenuBack)
            QTest::mouseClick(Ui.Panel()->findChild<QToolButton *>(QStringLiteral("GrayButton")), Qt::LeftButton);
        QVERIFY(Ui.ChooseMenu(QStringLiteral("Отключиться")));
        QVERIFY(Ui.WaitSelection());
    }
    void readAll()
    {
        QVERIFY(Ui.ChooseMenu(QStringLiteral("Прочитать все")));
        QTRY_VERIFY_WITH_TIMEOUT(Ui.Panel()->Progress()->IsFinished(), kReadAllMs);
    }
    /// Writes as the editor does; done once read back the same.
    void write(const QString &Cmd, const QString &Value)
    {
        const TParamNode *N = DvcParamsModel->FindByCmd(Cmd);
        QVERIFY(N);
        const QModelIndex Row = DvcParamsModel->IndexOf(N);
        DvcParamsModel->data(Row, ValueTextsRole);
        QTRY_VERIFY_WITH_TIMEOUT(N->State == Valid, kWaitMs);
        QVERIFY(DvcParamsModel->SetParamValueByCmd(Cmd, Value));
        QTRY_COMPARE_WITH_TIMEOUT(Row.data(WriteMarkRole).toInt(), int(WrittenMark), kWaitMs);
    }
    /// The connected device's page from the panel's menu, its card filled in and saved.
    void fillCard(const QString &Name, const QString &Address)
    {
        QVERIFY(Ui.ChooseMenu(QStringLiteral("Объект")));
        QCOMPARE(Ui.Panel()->CurrentPage(), int(TDvcWidget::SitePage));
        TSitePage *Page = Ui.Panel()->DevicePage();
        QCOMPARE(Page->Tabs()->currentIndex(), int(TSitePage::CardTab));
        TypeText(Page->NameEdit(), Name);
        TypeText(Page->AddressEdit(), Address);
        QTest::mouseClick(Page->SaveCardButton(), Qt::LeftButton);
        QCOMPARE(Page->StatusText(), QStringLiteral("Сохранено"));
        // The caption names the site at once.
        QVERIFY2(Ui.Panel()->HeaderText().contains(Name.toHtmlEscaped()), qPrintable(Ui.Panel()->HeaderText()));
        QTest::mouseClick(Ui.Panel()->findChild<QToolButton *>(QStringLiteral("GrayButton")), Qt::LeftButton);
        QCOMPARE(Ui.Panel()->CurrentPage(), int(TDvcWidget::ParamsPage));
    }

private slots:
    void init() { QVERIFY(FreshSettings()); }
    void cleanup() { DropSettings(); }

    void aDayOfWorkIsFoundByItsStreetAndItsSnapshotPutBack()
    {
        auto Shop = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("00042"), kPassword);
        auto Garage = std::make_shared<TSimDevice>(DvcModel::TivorII, QStringLiteral("T2-9"), QString());
        Garage->SetJournal({QStringLiteral("01-12-26 10:00:00 xphn xnew E130 Тревога зона 5"),
                            QStringLiteral("02-12-26 11:30:15 xgpr xskp Снятие")});
        const QString Kept = Shop->Param(QStringLiteral("ZBR-5"));
        const QString Changed = Kept == QLatin1String("1") ? QStringLiteral("2") : QStringLiteral("1");

        // Morning: the shop's device read in full, its card filled in, a zone changed.
        Run(UsbSeams(Shop), [&] {
            connectListed();
            readAll();
            fillCard(QStringLiteral("Склад «Север»"), QStringLiteral("ул. Садовая, д. 12"));
            write(QStringLiteral("ZBR-5"), Changed);
            disconnect();
        });
        QCOMPARE(Shop->Param(QStringLiteral("ZBR-5")), Changed);
        // Afternoon: the garage's communicator, its journal looked at.
        Run(UsbSeams(Garage), [&] {
            connectListed();
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Журнал")));
            QTRY_VERIFY_WITH_TIMEOUT(Register->Journal(Register->FindDevice(DvcModel::TivorII, QStringLiteral("T2-9")), 10).size() == 2,
                                     kWaitMs);
            QTest::mouseClick(Ui.Panel()->findChild<QToolButton *>(QStringLiteral("GrayButton")), Qt::LeftButton);
            fillCard(QStringLiteral("Гараж"), QStringLiteral("пр. Мира, 3"));
            disconnect();
        });

        // The next day: the shop found by its street before anything is connected.
        Run(UsbSeams(Shop), [&] {
            QTest::mouseClick(Ui.Selection()->SitesButton(), Qt::LeftButton);
            QCOMPARE(Ui.Win()->CurrentPage(), int(TMainWin::SitesPage));
            TSitesWidget *Sites = Ui.Win()->SitesScreen();
            QCOMPARE(Sites->List()->count(), 2);
            TypeText(Sites->SearchField(), QStringLiteral("садовая"));
            QCOMPARE(Sites->List()->count(), 1);
            ClickListItem(Sites->List(), 0);
            TSitePage *Page = Sites->Page();
            QVERIFY(Page->TitleText().contains(QStringLiteral("Склад «Север»")));
            QVERIFY(Page->FactsText().contains(QStringLiteral("Подключений: 1")));
            // What was changed there, and when.
            Page->Tabs()->setCurrentIndex(TSitePage::HistoryTab);
            QCOMPARE(Page->History()->SessionList()->count(), 1);
            QCOMPARE(Page->History()->ChangeList()->count(), 1);
            QVERIFY(Page->History()->ChangeList()->item(0)->text().startsWith(
                QStringLiteral("Датчики › Зоны охраны › Зона 5 › Рубеж: ")));
            Page->Tabs()->setCurrentIndex(TSitePage::SnapshotsTab);
            QCOMPARE(Page->SnapshotList()->count(), 1);
            QVERIFY(!Page->CompareButton()->isEnabled());
            // The morning's snapshot opened as a configuration file: the panel shows it, with
            // the morning's values, without any device.
            QTest::mouseClick(Page->OpenAsFileButton(), Qt::LeftButton);
            QVERIFY(Ui.WaitPanel());
            QVERIFY(Ui.Panel()->ShowsFile());
            QVERIFY2(Ui.Header().contains(QStringLiteral("Снимок от")), qPrintable(Ui.Header()));
            const TParamNode *Zone5 = DvcParamsModel->FindByCmd(QStringLiteral("ZBR-5"));
            QVERIFY(Zone5);
            DvcParamsModel->data(DvcParamsModel->IndexOf(Zone5), ValueTextsRole);
            QTRY_COMPARE_WITH_TIMEOUT(Zone5->Value, Kept, kWaitMs);
            QVERIFY(Ui.Panel()->Files()->Close());
            QVERIFY(Ui.WaitSelection());
            QTest::mouseClick(Ui.Selection()->SitesButton(), Qt::LeftButton);
            Sites->OpenDevice(Page->DeviceId());
            // Escape twice, where the keys are: the list, then the selection.
            QVERIFY(QTest::qWaitForWindowActive(Ui.Win()));
            QVERIFY(Page->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!Sites->IsShowingDevice());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QCOMPARE(Ui.Win()->CurrentPage(), int(TMainWin::SelectionPage));

            // Connected: the caption names the site, and the morning's snapshot goes back.
            connectListed();
            QVERIFY2(Ui.Header().contains(QStringLiteral("Склад «Север»").toHtmlEscaped()), qPrintable(Ui.Header()));
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Объект")));
            TSitePage *Own = Ui.Panel()->DevicePage();
            Own->Tabs()->setCurrentIndex(TSitePage::SnapshotsTab);
            QCOMPARE(Own->SnapshotList()->count(), 1);
            QVERIFY(Own->CompareButton()->isEnabled());
            QTest::mouseClick(Own->CompareButton(), Qt::LeftButton);
            TConfigActions *Files = Ui.Panel()->FileActions();
            QTRY_VERIFY_WITH_TIMEOUT(Files->DiffDialog() != nullptr, kReadAllMs);
            TConfigDiffDialog *Diff = Files->DiffDialog();
            QCOMPARE(Diff->ListedNames(), QStringList{QStringLiteral("ZBR-5")});
            QTest::mouseClick(VisibleButton(Diff, QStringLiteral("Записать")), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!Diff->IsWriting() && !Diff->StatusText().isEmpty(), kWaitMs);
            QCOMPARE(Diff->StatusText(), QStringLiteral("Записано и проверено: 1, не записано: 0, не совпало: 0"));
            QCOMPARE(Shop->Param(QStringLiteral("ZBR-5")), Kept);
            Diff->close();
            FlushDeletions();
            disconnect();
        });
        QCOMPARE(Shop->Param(QStringLiteral("ZBR-5")), Kept);
        QCOMPARE(Shop->Mistakes(), QStringList());
        // Two connections of the shop, each its own session; the putting back is the last.
        TRegister R;
        QVERIFY(R.Open(Settings->RegisterPath()));
        const qint64 Id = R.FindDevice(DvcModel::Pelkan, QStringLiteral("00042"));
        QCOMPARE(R.Device(Id)->Connections, 2);
        // The communicator is known by its factory number, which its link does not tell.
        QCOMPARE(R.Device(R.FindDevice(DvcModel::TivorII, QStringLiteral("T2-9")))->Card.Name, QStringLiteral("Гараж"));
        const QList<THistorySession> S = R.Sessions(Id);
        QCOMPARE(S.size(), 2);
        QCOMPARE(S.first().Entries.first().NewValue, Kept);
        QCOMPARE(S.first().Entries.first().Check, TWriteCheck::Verified);
    }

    void aWriteTheDeviceKeepsOtherwiseShowsFailedWithBothValues()
    {
        auto Shop = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("00042"), kPassword);
        // The device confirms any name of zone 1 and keeps this one.
        Shop->SetStoresOther(QStringLiteral("ZNM-1"), QStringLiteral("\"Other\""));
        Run(UsbSeams(Shop), [&] {
            connectListed();
            const TParamNode *N = DvcParamsModel->FindByCmd(QStringLiteral("ZNM-1"));
            const QModelIndex Row = DvcParamsModel->IndexOf(N->Parent);
            DvcParamsModel->data(Row, ValueTextsRole);
            QTRY_VERIFY_WITH_TIMEOUT(Row.data(ReadyRole).toBool(), kWaitMs);
            QVERIFY(DvcParamsModel->SetParamValueByCmd(QStringLiteral("ZNM-1"), QStringLiteral("Склад")));
            QTRY_COMPARE_WITH_TIMEOUT(Row.data(WriteMarkRole).toInt(), int(FailedMark), kWaitMs);
            // The row shows what the device holds; the balloon names both values.
            QCOMPARE(N->Value, QStringLiteral("Other"));
            QTRY_VERIFY_WITH_TIMEOUT(!BalloonTexts().isEmpty(), kWaitMs);
            QCOMPARE(BalloonTexts(), (QStringList{QStringLiteral("Ошибка записи"),
                                                  QStringLiteral("Датчики › Зоны охраны › Зона 1 › Название: записано "
                                                                 "«Склад», а в устройстве «Other»")}));
            // The history says so too.
            QVERIFY(Ui.ChooseMenu(QStringLiteral("История изменений")));
            auto *History = Ui.Panel()->findChild<THistoryWidget *>();
            QCOMPARE(History->ChangeList()->item(0)->text(),
                     QStringLiteral("Датчики › Зоны охраны › Зона 1 › Название: (пусто) → Склад; не совпало: в устройстве Other"));
            disconnect();
        });
    }
};

QTEST_APPLESS_MAIN(TestSitesProgram)
#include "tst_sitesprogram.moc"
