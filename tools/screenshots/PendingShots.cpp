// Values not on the device yet: one saved while the device is unplugged, waiting for it, and
// the password asked again over the panel after the device refused the key of a save.
#include "tools/screenshots/Shots.h"

#include "panel/ProgressStrip.h"
#include "ui/PwdDialog.h"
#include "model/DvcParamsModel.h"
#include "params/ParamsWidget.h"
#include "tests/support/ProgramDriver.h"
#include "tools/devsim/SimDevice.h"

#include <QLineEdit>
#include <QPushButton>

namespace Shots {
namespace {

/// The tree's row of zone N, read and made current, so that its summary shows.
QModelIndex showZone(TParamsWidget &Screen, const QString &Number)
{
    const QModelIndex Row = RowAt(*DvcParamsModel, {QStringLiteral("Датчики"), QStringLiteral("Зоны охраны"),
                                                    QStringLiteral("Зона ") + Number});
    return Row.isValid() && SelectReadyRow(Screen, Row, kWaitMs) ? Row : QModelIndex();
}

} // namespace

bool Pending(TSimDevice &Device, TParamsWidget &Screen, const QString &Dir)
{
    const ProgramRig::TWindowDriver Ui;
    // The summary of the last reading is closed, as an installer would.
    TProgressStrip *Strip = Ui.Panel()->Progress();
    for (QPushButton *B : Strip->findChildren<QPushButton *>())
        if (B->isVisible() && Strip->IsFinished())
            QTest::mouseClick(B, Qt::LeftButton);
    const QModelIndex Zone3 = showZone(Screen, QStringLiteral("3"));
    if (!Zone3.isValid())
        return false;
    Device.SetPlugged(false);
    bool Ok = WaitUntil([&] { return Ui.Panel()->ShownDvcState() == DvcStat::NoLink; }, kWaitMs)
        && DvcParamsModel->SetParamValueByCmd(QStringLiteral("ZNM-3"), QStringLiteral("Гараж"))
        && WaitUntil([&] { return Zone3.data(WriteMarkRole).toInt() == WaitingMark; }, kWaitMs)
        && Save(Dir, QStringLiteral("waiting.png"));
    Device.SetPlugged(true);
    Ok = WaitUntil([&] { return Zone3.data(WriteMarkRole).toInt() == WrittenMark; }, kWaitMs) && Ok;

    // The device now wants another password; the session was opened with the old one.
    const QModelIndex Zone4 = showZone(Screen, QStringLiteral("4"));
    if (!Zone4.isValid())
        return false;
    Device.SetPassword(QStringLiteral("5678"));
    Ok = DvcParamsModel->SetParamValueByCmd(QStringLiteral("ZNM-4"), QStringLiteral("Склад 2"))
        && WaitUntil([] { return PwdDialog != nullptr && PwdDialog->isVisible(); }, kWaitMs) && Ok;
    if (!PwdDialog)
        return false;
    QTest::keyClicks(PwdDialog->findChild<QLineEdit *>(), QStringLiteral("5678"));
    PwdDialog->findChild<QCheckBox *>()->setChecked(false);
    Ok = Save(Dir, QStringLiteral("password-again.png")) && Ok;
    QTest::keyClick(PwdDialog->findChild<QLineEdit *>(), Qt::Key_Return);
    return WaitUntil([&] { return Zone4.data(WriteMarkRole).toInt() == WrittenMark; }, kWaitMs) && Ok;
}

} // namespace Shots
