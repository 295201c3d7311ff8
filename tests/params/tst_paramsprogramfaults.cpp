// The parameters screen in the whole program on a line that misbehaves: a Pelkan on a real
// pseudo-terminal behind the byte-level fault proxy. A write the device refuses, whose
// refusal is torn by a pause, is shown failed on its own row, and the next row's write,
// saved right after it, is shown written and kept.

#include "link/ComPortWin.h"
#include "link/LinkTypes.h"
#include "params/ParamEdit.h"
#include "ui/SelectDialog.h"
#include "tests/support/ParamsScreen.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/TempSettings.h"
#include "tools/devsim/FaultProxy.h"
#include "tools/devsim/PtyServer.h"
#include "tools/devsim/SimDevice.h"

#include <QRadioButton>
#include <QtTest>

#include <memory>

namespace {

/// Two lost exchanges (2.5 s each) and their re-probes fit in it.
constexpr int kWaitMs = 20000;
const QString kPassword = QStringLiteral("1234");
/// Longer than the link's idle limit for a command's reply (2500 ms).
constexpr int kTornPauseMs = 2700;

QStringList zonePath(int Zone)
{
    return {QStringLiteral("Датчики"), QStringLiteral("Зоны охраны"), QStringLiteral("Зона %1").arg(Zone)};
}

/// Opens the zone's editor, chooses the type with that entry and saves.
bool saveZoneType(TParamsWidget &Screen, int Zone, int Entry)
{
    if (!OpenRow(Screen, RowAt(*DvcParamsModel, zonePath(Zone)), kWaitMs))
        return false;
    TParamEdit *Edit = Screen.Editor();
    emit qobject_cast<QLabel *>(Edit->FindInput(QStringLiteral("P0")))->linkActivated(QStringLiteral("0"));
    if (!SelectDialog)
        return false;
    for (QRadioButton *B : SelectDialog->findChildren<QRadioButton *>())
        if (B->property("PropSelectIdx").toInt() == Entry)
            QTest::mouseClick(B, Qt::LeftButton, {}, QPoint(6, B->height() / 2));
    QTest::mouseClick(VisibleButton(Edit, QStringLiteral("Сохранить")), Qt::LeftButton);
    return Screen.CurrentPage() == TParamsWidget::TreePage;
}

int markOf(int Zone)
{
    return RowAt(*DvcParamsModel, zonePath(Zone)).data(WriteMarkRole).toInt();
}

} // namespace

class TestParamsProgramFaults : public QObject, TSettingsPerTest {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(FreshSettings());
    }
    void cleanup() { DropSettings(); }

    void tornRefusalIsPinnedOnItsRow()
    {
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("42"), kPassword);
        Device->SetParam(QStringLiteral("ZBR-1"), QStringLiteral("1"));
        Device->SetParam(QStringLiteral("ZBR-2"), QStringLiteral("1"));
        TPtyServer Server(Device);
        QVERIFY(Server.Start());
        TFaultProxy Proxy(Server.PortName());
        QVERIFY(Proxy.Start());

        TProgramSeams Seams = ProgramRig::UsbSeams(nullptr);
        const QStringList Ports{Proxy.PortName()};
        Seams.MakePort = [Ports] { return std::make_unique<TComPortWin>(Ports); };
        ProgramRig::Run(Seams, [&] {
            TParamsWidget *Screen = ConnectListedDevice(kPassword, kWaitMs);
            QVERIFY(Screen);
            // Both zones read, then zone 1's type is one the device no longer takes.
            QVERIFY(SelectReadyRow(*Screen, RowAt(*DvcParamsModel, zonePath(2)), kWaitMs));
            QVERIFY(SelectReadyRow(*Screen, RowAt(*DvcParamsModel, zonePath(1)), kWaitMs));
            Device->RemoveParam(QStringLiteral("ZBR-1"));
            // Its refusal comes as "#", a pause, then "ERROR 2\r\n": the old reading took the
            // "#" for a confirmation and the rest for the answer to zone 2's write.
            Proxy.AddFault(TProxyFault::Tear("#W", 1, kTornPauseMs));

            QVERIFY(saveZoneType(*Screen, 1, 3));
            QVERIFY(saveZoneType(*Screen, 2, 3));
            QTRY_COMPARE_WITH_TIMEOUT(markOf(2), int(WrittenMark), kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(markOf(1), int(FailedMark), kWaitMs);
            QCOMPARE(Device->Param(QStringLiteral("ZBR-2")), QStringLiteral("3"));
            QVERIFY(!Device->HasParam(QStringLiteral("ZBR-1")));
            QCOMPARE(Proxy.Faulted(), 1);
        });
    }
};

QTEST_APPLESS_MAIN(TestParamsProgramFaults)
#include "tst_paramsprogramfaults.moc"
