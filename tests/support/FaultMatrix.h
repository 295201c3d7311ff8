#pragma once

// Faults the field produces, at each stage of a session, through the whole program against
// the simulator on the USB link or classic Bluetooth: what the installer sees afterwards (the row's value, the
// device lamp, the page) and what the device keeps. The tests of the stages share this.

#include "app/MainWin.h"
#include "connect/DvcWidget.h"
#include "link/LinkTypes.h"
#include "link/BTThread.h"
#include "link/USBThread.h"
#include "model/DvcParamsModel.h"
#include "model/ValueCodecs.h"
#include "tests/support/BalloonText.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/TempSettings.h"
#include "tools/devsim/SimDevice.h"
#include "tools/devsim/SimPorts.h"

#include <QtTest>

#include <memory>

namespace FaultMatrix {

constexpr int kWaitMs = 10000;
/// Short enough that eight busy answers in a row do not make the test slow.
constexpr int kTestBusyPauseMs = 50;
inline const QString kPassword = QStringLiteral("1234");
inline const QString kSerial = QStringLiteral("42");
inline const QString kParam = QStringLiteral("ZBR-1"); ///< zone 1's type, a choice
inline const QString kOld = QStringLiteral("1");
inline const QString kNew = QStringLiteral("3");

enum class TFault { HangUp, BusyTwice, BusyStorm, SilentOnce, Garbage, Oversize, WrongKey, Refused };
enum class TStage { Read, Write, Flush, Shutdown };
/// Kept: the value is read or reaches the device; Failed: the device keeps the old value and
/// the row does not show the new one; PwdRefused: the password is asked again over the panel,
/// and when that is cancelled the row shows the new value as not written.
enum class TOutcome { Kept, Failed, PwdRefused };

} // namespace FaultMatrix

Q_DECLARE_METATYPE(FaultMatrix::TFault)
Q_DECLARE_METATYPE(FaultMatrix::TStage)
Q_DECLARE_METATYPE(FaultMatrix::TOutcome)

namespace FaultMatrix {

/// Switches the fault on for the stage's command.
inline void applyFault(TSimDevice &D, TFault F, const QString &Cmd)
{
    TSimByteFault B;
    B.Cmd = Cmd;
    B.Replies = 1;
    switch (F) {
    case TFault::HangUp:
        B.NoEnd = true;
        B.HangUp = true;
        D.SetByteFault(B);
        break;
    case TFault::BusyTwice:
        D.SetBusy(Cmd, 2);
        break;
    case TFault::BusyStorm:
        D.SetBusy(Cmd, 100);
        break;
    case TFault::SilentOnce:
        D.SetNoAnswer(1);
        break;
    case TFault::Garbage:
        B.Before = QByteArray("\xff~\x01", 3);
        D.SetByteFault(B);
        break;
    case TFault::Oversize:
        // A reply that never ends within what a port takes.
        B.OversizeTo = TSimPorts::kMaxReplyChars + 16;
        B.NoEnd = true;
        D.SetByteFault(B);
        break;
    case TFault::WrongKey:
        D.SetPassword(QStringLiteral("9999"));
        break;
    case TFault::Refused:
        D.SetRefused(Cmd, true);
        break;
    }
}

/// The lamp's text, as a tap on it shows it.
inline QString lampText(TDvcWidget *Panel)
{
    Panel->OnIconStateClick();
    const QStringList Texts = BalloonTexts();
    return Texts.isEmpty() ? QString() : Texts.last();
}

inline const TParamNode *node()
{
    return DvcParamsModel->FindByCmd(kParam);
}

inline int framesOf(const TSimDevice &D, const QString &Prefix)
{
    int N = 0;
    for (const QString &F : D.Requests())
        N += F.startsWith(Prefix) ? 1 : 0;
    return N;
}


/// The columns of a table of cases.
inline void AddColumns()
{
    QTest::addColumn<TStage>("Stage");
    QTest::addColumn<TFault>("Fault");
    QTest::addColumn<TOutcome>("Outcome");
    QTest::addColumn<int>("Lamp");
}

/// Runs the program on a Pelkan with the fault switched on at the stage, and checks what
/// the installer sees and what the device keeps.
inline void RunCase(TStage Stage, TFault Fault, TOutcome Outcome, int Lamp, bool Bluetooth = false)
{
    const TTempSettings Settings;
    QVERIFY(Settings.IsValid());

    auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
    Device->SetParam(kParam, Stage == TStage::Read ? kNew : kOld);
    TProgramSeams Seams = ProgramRig::UsbSeams(Device);
    if (Bluetooth) {
        // The same device reached over classic Bluetooth instead, with nothing on USB.
        auto Air = std::make_shared<TSimBtAir>();
        Air->AddClassic(ProgramRig::ClassicInfo(QStringLiteral("00:11:22:33:44:55"), QStringLiteral("Pelkan") + kSerial),
                        Device);
        Seams.MakePort = ProgramRig::PortsWith(nullptr);
        Seams.MakeBackend = ProgramRig::BackendOn(Air);
    }
    const ProgramRig::TWindowDriver Ui;
    ProgramRig::Run(Seams, [&] {
        USBThread->SetBusyPauseMs(kTestBusyPauseMs);
        BTThread->SetBusyPauseMs(kTestBusyPauseMs);
        QVERIFY(ConnectListedDevice(kPassword, kWaitMs));
        QVERIFY(node());
        const QModelIndex Row = DvcParamsModel->IndexOf(node());

        // A device pulled out mid-reply shows as lost until the installer plugs it back.
        auto plugBackAfterHangUp = [&] {
            if (Fault != TFault::HangUp)
                return;
            QTRY_VERIFY_WITH_TIMEOUT(!Device->IsPlugged(), kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(Ui.Panel()->ShownDvcState(), DvcStat::NoLink, kWaitMs);
            QCOMPARE(lampText(Ui.Panel()), QStringLiteral("Нет связи с устройством"));
            Device->SetPlugged(true);
        };

        if (Stage == TStage::Read) {
            applyFault(*Device, Fault, QStringLiteral("R"));
            DvcParamsModel->data(Row, ValueTextsRole);
            plugBackAfterHangUp();
            if (Outcome == TOutcome::Kept) {
                QTRY_COMPARE_WITH_TIMEOUT(node()->State, int(Valid), kWaitMs);
                QCOMPARE(node()->Value, kNew);
            } else {
                QTRY_COMPARE_WITH_TIMEOUT(Ui.Panel()->ShownDvcState(), Lamp, kWaitMs);
                QVERIFY(node()->State != Valid);
                QVERIFY(!DvcParamsModel->data(Row, ValueTextsRole).toStringList().contains(kNew));
            }
            QTRY_COMPARE_WITH_TIMEOUT(Ui.Panel()->ShownDvcState(), Lamp, kWaitMs);
            QCOMPARE(lampText(Ui.Panel()), Lamp == DvcStat::Ok ? QStringLiteral("Связь с устройством OK")
                                                               : Lamp == DvcStat::Denied
                                                                   ? QStringLiteral("Доступ не разрешен")
                                                                   : QStringLiteral("Нет связи с устройством"));
            return;
        }

        applyFault(*Device, Fault, QStringLiteral("W"));
        QVERIFY(DvcParamsModel->SetParamValueByCmd(kParam, kNew));
        if (Stage == TStage::Write)
            plugBackAfterHangUp();
        if (Stage == TStage::Flush) {
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Отключиться")));
            QVERIFY(Ui.WaitSelection());
            QTRY_VERIFY_WITH_TIMEOUT(Device->CloseCount() + Device->SaveCount() > 0, kWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(Device->Requests().last().startsWith(QLatin1Char('D'))
                                         || Device->Requests().last().startsWith(QLatin1Char('S')),
                                     kWaitMs);
            return;
        }
        if (Stage == TStage::Shutdown)
            return; // the program closes at once
        if (Outcome == TOutcome::PwdRefused) {
            QTRY_VERIFY_WITH_TIMEOUT(PwdDialog != nullptr, kWaitMs);
            QVERIFY(Ui.PanelShown());
            QTRY_COMPARE_WITH_TIMEOUT(Ui.Panel()->ShownDvcState(), Lamp, kWaitMs);
            PwdDialog->OnCancelClick();
            FlushDeletions();
            QVERIFY(Ui.PanelShown());
            QCOMPARE(DvcParamsModel->data(Row, WriteMarkRole).toInt(), int(UnwrittenMark));
            DvcParamsModel->data(Row, ValueTextsRole);
            QTRY_COMPARE_WITH_TIMEOUT(node()->State, int(Valid), kWaitMs);
            QCOMPARE(node()->Value, kNew);
            QCOMPARE(DvcParamsModel->data(Row, ValueNotesRole).toStringList(), QStringList{ValueText::Unwritten});
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(Ui.Panel()->ShownDvcState(), Lamp, kWaitMs);
        if (Outcome == TOutcome::Kept) {
            QTRY_COMPARE_WITH_TIMEOUT(node()->State, int(Valid), kWaitMs);
            QCOMPARE(Device->Param(kParam), kNew);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(node()->State, int(Failed), kWaitMs);
            QCOMPARE(DvcParamsModel->data(Row, ValueTextsRole).toStringList().value(0), ValueText::Error);
        }
    });

    if (Stage == TStage::Read)
        return;
    // What the device keeps once the session is over: a write it took, or its old value.
    QCOMPARE(Device->Param(kParam), Outcome == TOutcome::Kept ? kNew : kOld);
    QVERIFY(!Device->HasUnsavedWrites());
    if (Fault == TFault::BusyStorm)
        QCOMPARE(framesOf(*Device, QStringLiteral("W ")), 9);
    QCOMPARE(Device->Mistakes(), QStringList());
}

/// RunCase with the columns of the current row of a table made by AddColumns.
inline void RunFetchedCase(bool Bluetooth = false)
{
    QFETCH(TStage, Stage);
    QFETCH(TFault, Fault);
    QFETCH(TOutcome, Outcome);
    QFETCH(int, Lamp);
    RunCase(Stage, Fault, Outcome, Lamp, Bluetooth);
}

} // namespace FaultMatrix

