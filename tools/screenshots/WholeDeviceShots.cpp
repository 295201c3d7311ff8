// The whole-device work of the panel: reading everything under way, a search and the change
// history, each chosen from the device panel's menu.
#include "tools/screenshots/Shots.h"

#include "connect/DvcWidget.h"
#include "model/DvcParamsModel.h"
#include "panel/HistoryWidget.h"
#include "panel/ProgressStrip.h"
#include "params/ParamSearchWidget.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/ProgramDriver.h"

#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

namespace Shots {
namespace {

// The reading is photographed after this many rows, so that the strip shows work well under way.
constexpr int kRowsBeforeShot = 60;

void clickStripButton(TProgressStrip *Strip)
{
    // Visibility is tested when each button's turn comes, so one hidden by an earlier click is
    // passed over.
    for (QPushButton *B : Strip->findChildren<QPushButton *>())
        if (B->isVisible())
            QTest::mouseClick(B, Qt::LeftButton);
}

/// Reads a zone's row and writes its name, as the editor would; true once confirmed.
bool renameZone(const QString &Number, const QString &Name)
{
    // The number completes the command name: "1" looks up ZNM-1. An unknown name gives null and
    // ends in false.
    const TParamNode *N = DvcParamsModel->FindByCmd(QStringLiteral("ZNM-") + Number);
    if (!N)
        return false;
    const QModelIndex Row = DvcParamsModel->IndexOf(N->Parent);
    // The returned value is dropped on purpose: asking for the texts is what makes the model read
    // the row, and the wait below sees it become ready.
    DvcParamsModel->data(Row, ValueTextsRole);
    if (!WaitUntil([&] { return Row.data(ReadyRole).toBool(); }, kWaitMs))
        return false;
    // A write that the model accepts is not enough; the row's mark must also change to WrittenMark
    // within the time limit.
    return DvcParamsModel->SetParamValueByCmd(N->USBName + QLatin1Char('-') + Number, Name)
        && WaitUntil([&] { return Row.data(WriteMarkRole).toInt() == WrittenMark; }, kWaitMs);
}

} // namespace

bool WholeDevice(const QString &Dir)
{
    const ProgramRig::TWindowDriver Ui;
    TProgressStrip *Strip = Ui.Panel()->Progress();
    if (!renameZone(QStringLiteral("1"), QStringLiteral("Склад")) || !renameZone(QStringLiteral("2"), QStringLiteral("Офис")))
        return false;

    if (!Ui.ChooseMenu(QStringLiteral("Прочитать все")))
        return false;
    bool Ok = WaitUntil([&] { return Strip->Done() >= kRowsBeforeShot && !Strip->Remaining().isEmpty(); }, kWaitMs)
        && Save(Dir, QStringLiteral("read-all.png"));
    clickStripButton(Strip); // cancel
    clickStripButton(Strip); // close the summary

    auto *Search = Ui.Panel()->findChild<TParamSearchWidget *>();
    if (!Search || !Ui.ChooseMenu(QStringLiteral("Найти")))
        return false;
    for (const QChar Ch : QStringLiteral("склад"))
        QTest::sendKeyEvent(QTest::Click, Search->Field(), Qt::Key_unknown, QString(Ch), Qt::NoModifier);
    Ok = Search->Results()->count() > 0 && Save(Dir, QStringLiteral("search.png")) && Ok;
    Back();

    if (!Ui.ChooseMenu(QStringLiteral("История изменений")))
        return false;
    Ok = Save(Dir, QStringLiteral("history.png")) && Ok;
    // "Вернуть" asks first; the question is taken and answered "Нет".
    auto *History = Ui.Panel()->findChild<THistoryWidget *>();
    bool Asked = false;
    WhenMessageBoxShown([&](QMessageBox *Box) {
        Asked = Save(Dir, QStringLiteral("history-restore.png"));
        MessageBoxButton(Box, QStringLiteral("Нет"))->click();
    });
    QTest::mouseClick(History->RestoreButton(), Qt::LeftButton);
    Ok = Asked && Ok;
    Back();
    return Ok;
}

} // namespace Shots
