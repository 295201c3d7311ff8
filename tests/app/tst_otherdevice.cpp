// Another device where the connected one was, through the whole program: a Pelkan is
// connected, then a Pelkan with another serial number answers on the same link (plugged in
// on USB in its place, or behind the same Bluetooth address). The panel closes to the
// selection with a message naming both, and nothing meant for the first reaches the second.

#include "link/LinkTypes.h"
#include "model/DvcParamsModel.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/ProgramRig.h"
#include "tests/support/TempSettings.h"
#include "tools/devsim/SimBtAir.h"
#include "tools/devsim/SimDevice.h"
#include "tools/devsim/SimPorts.h"

#include <QtTest>

#include <memory>

using namespace ProgramRig;

namespace {

const QString kPassword = QStringLiteral("1234");
const QString kAddress = QStringLiteral("00:11:22:33:44:55");
constexpr int kLongWaitMs = 20000;

std::shared_ptr<TSimDevice> pelkan(const QString &Serial)
{
    return std::make_shared<TSimDevice>(DvcModel::Pelkan, Serial, kPassword);
}

} // namespace

class TestOtherDevice : public QObject, TSettingsPerTest {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(FreshSettings());
    }
    void cleanup() { DropSettings(); }

    void anotherDeviceClosesThePanel_data()
    {
        QTest::addColumn<bool>("Bluetooth");
        QTest::newRow("USB") << false;
        QTest::newRow("classic Bluetooth") << true;
    }

    void anotherDeviceClosesThePanel()
    {
        QFETCH(bool, Bluetooth);
        auto First = pelkan(QStringLiteral("00042"));
        auto Second = pelkan(QStringLiteral("00077"));
        const QString Zone = QStringLiteral("ZBR-1");
        const QString Before = Second->Param(Zone);

        TProgramSeams Seams;
        auto Air = std::make_shared<TSimBtAir>();
        Seams.MakeBackend = BackendOn(Air);
        if (Bluetooth) {
            Air->AddClassic(ClassicInfo(kAddress, QStringLiteral("Pelkan00042")), First);
            Seams.MakePort = PortsWith(nullptr);
        } else {
            // The second device's port is there only once it is plugged in.
            Second->SetPlugged(false);
            Seams.MakePort = [First, Second] {
                auto Ports = std::make_unique<TSimPorts>();
                Ports->AddDevice(First);
                Ports->AddDevice(Second);
                return Ports;
            };
        }

        QString Message;
        Run(Seams, [&] {
            TWindowDriver Ui;
            QVERIFY(Ui.WaitListed(QStringLiteral("УОО Пелкан № 00042")));
            Ui.Connect();
            QVERIFY(Ui.EnterPassword(kPassword, false));
            QVERIFY(Ui.WaitPanel());

            WhenMessageBoxShown([&](QMessageBox *Box) {
                Message = Box->text();
                Box->accept();
            });
            if (Bluetooth) {
                Air->ReplaceClassic(kAddress, Second);
                Air->DropLink(kAddress);
            } else {
                First->SetPlugged(false);
                Second->SetPlugged(true);
            }
            // A change made meanwhile is for the first device only.
            QVERIFY(DvcParamsModel->SetParamValueByCmd(Zone, Before == QLatin1String("3") ? QStringLiteral("2")
                                                                                           : QStringLiteral("3")));

            QVERIFY(Ui.WaitSelection(kLongWaitMs));
            QTRY_VERIFY_WITH_TIMEOUT(!Message.isEmpty(), kLongWaitMs);
            QCOMPARE(Ui.Header(), QStringLiteral("Нет подключения"));
            QVERIFY(Ui.Selection()->ConnState() == TSelDvcWidget::Idle);
            QVERIFY(LinksCaughtUp());
        });
        QVERIFY2(Message.contains(QStringLiteral("УОО Пелкан № 00042")), qPrintable(Message));
        QVERIFY2(Message.contains(QStringLiteral("УОО Пелкан № 00077")), qPrintable(Message));
        QVERIFY2(Message.indexOf(QStringLiteral("00042")) < Message.indexOf(QStringLiteral("00077")), qPrintable(Message));

        // The second device was asked who it is, and nothing more: no write, no save, no close.
        for (const QString &F : Second->Requests()) {
            const QString Cmd = F.section(QLatin1Char(' '), 0, 0);
            QVERIFY2(Cmd == QLatin1String("V") || Cmd == QLatin1String("FR") || Cmd == QLatin1String("Y"), qPrintable(F));
        }
        QCOMPARE(Second->Param(Zone), Before);
        QCOMPARE(Second->SaveCount(), 0);
        QCOMPARE(Second->CloseCount(), 0);
    }
};

QTEST_APPLESS_MAIN(TestOtherDevice)
#include "tst_otherdevice.moc"
