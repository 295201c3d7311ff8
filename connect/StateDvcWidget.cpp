/*
 * Shows the state of a device's GSM and Ethernet modules and keeps it fresh by polling. SetActive
 * starts the timer; each tick sends BG and BE through the hub, and the replies come back to
 * OnCmdResult, which parses them and redraws the table concerned. A pending flag per command joins
 * the two ends: OnTimer raises it, and the reply or SetActive(false) lowers it.
 */
#include "connect/StateDvcWidget.h"

#include "link/LinkHub.h"
#include "ui/ScreenParams.h"
#include "ui/WidgetHelpers.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor kBackground(240, 255, 240);
const QString kNone = QStringLiteral("Нет");

// The line break is part of the result, so the caller appends the next value directly: 0 reads as
// "Нет", 5 as the number itself.
QString errorLine(unsigned Error)
{
    return Error == 0 ? kNone + QStringLiteral("<BR>") : QStringLiteral("%1<BR>").arg(Error);
}

/// The device's own texts go into rich text: whatever they hold is shown, never obeyed.
QString plain(const QString &Text)
{
    return Text.toHtmlEscaped();
}

QLabel *tableLabel(QWidget *Parent, const QString &Name, Qt::Alignment Align)
{
    auto *L = new QLabel(Parent);
    L->setObjectName(Name);
    L->setAlignment(Align | Qt::AlignTop);
    L->setTextFormat(Qt::RichText);
    return L;
}

QHBoxLayout *tableRow(QLabel *Captions, QLabel *Values, int Spacing)
{
    auto *Row = new QHBoxLayout;
    Row->setContentsMargins(0, 0, 0, 0);
    Row->setSpacing(Spacing);
    // Equal halves: the captions end and the values begin in the middle of the screen.
    Row->addWidget(Captions, 1);
    Row->addWidget(Values, 1);
    return Row;
}

} // namespace

TStateDvcWidget::TStateDvcWidget(TLinkHub &Hub, QWidget *Parent)
    : QWidget(Parent), Timer(new QTimer(this)),
      GsmCaptions(tableLabel(this, QStringLiteral("GsmCaptions"), Qt::AlignRight)),
      GsmValues(tableLabel(this, QStringLiteral("GsmValues"), Qt::AlignLeft)),
      EthCaptions(tableLabel(this, QStringLiteral("EthCaptions"), Qt::AlignRight)),
      EthValues(tableLabel(this, QStringLiteral("EthValues"), Qt::AlignLeft))
{
    setObjectName(QStringLiteral("StateDvcWidget"));
    setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    SetBackgroundColour(this, kBackground);

    const int U = ScreenParams ? ScreenParams->ControlPx() : 0;
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, U / 4, 0, U / 4);
    Layout->setSpacing(0);
    Layout->addLayout(tableRow(GsmCaptions, GsmValues, U / 6));
    Layout->addSpacing(U / 4);
    Layout->addLayout(tableRow(EthCaptions, EthValues, U / 6));
    Layout->addStretch();

    // Captions and values are separate labels matched by line position alone, so the order and
    // number of lines here must agree with showGsm and showEth.
    GsmCaptions->setText(QStringLiteral("<FONT color=maroon>GSM модуль:<BR>Ошибка GSM/GPRS:<BR>Уровень:<BR>Баланс:"));
    EthCaptions->setText(QStringLiteral("<FONT color=maroon>Ethernet модуль:<BR>Ошибка Ethernet:<BR>IP адрес:"));
    showGsm();
    showEth();

    Hub.Tie(this, &TStateDvcWidget::SignSendCmd, this, &TStateDvcWidget::OnCmdResult);

    Timer->setInterval(kPollPeriodMs);
    Timer->setSingleShot(false);
    connect(Timer, &QTimer::timeout, this, &TStateDvcWidget::OnTimer);
}

void TStateDvcWidget::SetActive(bool On)
{
    if (!On) {
        Timer->stop();
        // Dropping the flags lets the next opening ask at once, even if a reply to the last
        // request never came.
        GsmPending = false;
        EthPending = false;
        return;
    }
    OnTimer();
    Timer->start();
}

bool TStateDvcWidget::IsActive() const
{
    return Timer->isActive();
}

void TStateDvcWidget::OnTimer()
{
    if (!GsmPending) {
        // Raised before the emit: a reply delivered within it would lower the flag first, and
        // raising it afterwards would block further requests. With a reply that takes 4 s, the
        // ticks at 1.7 and 3.4 s skip BG and the one at 5.1 s sends it again.
        GsmPending = true;
        emit SignSendCmd(TCmdData(QStringLiteral("BG")));
    }
    if (!EthPending) {
        EthPending = true;
        emit SignSendCmd(TCmdData(QStringLiteral("BE")));
    }
}

// Replies are taken whether or not the screen is active, so one that arrives after
// SetActive(false) still updates its table.
void TStateDvcWidget::OnCmdResult(TCmdData C)
{
    // An error reply has no fields: it shows as zeros, and the next tick asks again.
    if (C.Cmd == QLatin1String("BG")) {
        GsmPending = false;
        Gsm = ParseGsmState(C.Answer);
        showGsm();
        return;
    }
    if (C.Cmd == QLatin1String("BE")) {
        EthPending = false;
        Eth = ParseEthState(C.Answer);
        showEth();
    }
}

void TStateDvcWidget::showGsm()
{
    GsmValues->setText(QStringLiteral("<FONT color=black>") + ModuleStateName(Gsm.State) + QStringLiteral("<BR>")
                       + errorLine(Gsm.Error) + QStringLiteral("%1").arg(Gsm.Level) + QStringLiteral("<BR>")
                       + plain(Gsm.Balance));
}

void TStateDvcWidget::showEth()
{
    EthValues->setText(QStringLiteral("<FONT color=black>") + ModuleStateName(Eth.State) + QStringLiteral("<BR>")
                       + errorLine(Eth.Error) + plain(Eth.IpAddress));
}
