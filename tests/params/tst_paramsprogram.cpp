// The parameters screen in the whole program: a Pelkan on the in-process serial ports,
// connected through the selection screen and the password dialog, its zone edited and saved.

#include "connect/DvcWidget.h"
#include "link/LinkTypes.h"
#include "params/ParamEdit.h"
#include "tests/support/BalloonText.h"
#include "tests/support/ParamsScreen.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/TempSettings.h"
#include "tools/devsim/SimDevice.h"
#include "ui/SelectDialog.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
constexpr int kWaitMs = 10000;
const QString kPassword = QStringLiteral("1234");
const QStringList kZone1{QStringLiteral("Датчики"), QStringLiteral("Зоны охраны"), QStringLiteral("Зона 1")};

void runWith(std::shared_ptr<TSimDevice> Device, const std::function<void()> &Drive)
{
    ProgramRig::Run(ProgramRig::UsbSeams(std::move(Device)), Drive);
}

TParamsWidget *connectDevice()
{
    return ConnectListedDevice(kPassword, kWaitMs);
}

void chooseEntry(int Entry)
{
    QRadioButton *Button = nullptr;
    for (QRadioButton *B : SelectDialog->findChildren<QRadioButton *>())
        if (B->property("PropSelectIdx").toInt() == Entry)
            Button = B;
    QTest::mouseClick(Button, Qt::LeftButton, {}, QPoint(6, Button->height() / 2));
}
} // namespace

class TestParamsProgram : public QObject, TSettingsPerTest
{
    Q_OBJECT


private slots:
    void init()
    {
        QVERIFY(FreshSettings());
    }
    void cleanup() { DropSettings(); }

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
            QCOMPARE(Edit->EditItems().value(0).USBName, QStringLiteral("ZBR"));
            emit qobject_cast<QLabel *>(Edit->FindInput(QStringLiteral("P0")))->linkActivated(QStringLiteral("0"));
            QVERIFY(SelectDialog);
            chooseEntry(3);
            qobject_cast<QAbstractButton *>(Edit->FindInput(QStringLiteral("P1")))->click();
            auto *Part = qobject_cast<QLineEdit *>(Edit->FindInput(QStringLiteral("P5")));
            QCOMPARE(Edit->EditItems().value(5).USBName, QStringLiteral("ZPR"));
            Part->selectAll();
            QTest::keyClicks(Part, QStringLiteral("3"));
            QTest::mouseClick(VisibleButton(Edit, QStringLiteral("Сохранить")), Qt::LeftButton);
            QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
            QCOMPARE(MainWin->DevicePanel()->SysMenuMode(), SysMenuOpen);

            QTRY_COMPARE_WITH_TIMEOUT(Device->Param(QStringLiteral("ZBR-1")), QStringLiteral("3"), kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(Device->Param(QStringLiteral("ZIO-1")), QStringLiteral("1"), kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(Device->Param(QStringLiteral("ZPR-1")), QStringLiteral("3"), kWaitMs);
            // Exactly the three changed values went out, each encrypted.
            QStringList Writes;
            for (const QString &Frame : Device->Requests())
                if (Frame.startsWith(QLatin1Char('W')))
                    Writes << Frame;
            QCOMPARE(Writes.size(), 3);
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

    void treeFillsInAsRowsAreOpened()
    {
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("42"), kPassword);
        runWith(Device, [&] {
            TParamsWidget *Screen = connectDevice();
            QVERIFY(Screen);
            const int ReadsAtStart = Device->Requests().filter(QRegularExpression(QStringLiteral("^R "))).size();
            const QModelIndex Zone = RowAt(*DvcParamsModel, kZone1);
            QVERIFY(SelectReadyRow(*Screen, Zone, kWaitMs));
            const int ReadsOfZone = Device->Requests().filter(QRegularExpression(QStringLiteral("^R "))).size()
                - ReadsAtStart;
            // One read per value of the zone; nothing else of the 2367 nodes is asked for.
            QCOMPARE(ReadsOfZone, 8);
            const QModelIndex Zone2 = RowAt(*DvcParamsModel, {kZone1.at(0), kZone1.at(1), QStringLiteral("Зона 2")});
            QVERIFY(!Zone2.data(ReadyRole).toBool());
            QVERIFY(SelectReadyRow(*Screen, Zone2, kWaitMs));
        });
    }
};

QTEST_APPLESS_MAIN(TestParamsProgram)
#include "tst_paramsprogram.moc"
