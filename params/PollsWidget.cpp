/*
 * Polls the WiFi state while its mode is on, keeping one request outstanding at a time.
 * SetPollsMode starts or stops the timer, OnTimer sends or waits, and OnCmdResult shows the reply
 * and sets Counter to 0, which frees the next tick to ask again.
 */
#include "params/PollsWidget.h"

#include "link/LinkTypes.h"
#include "model/WiFiReplies.h"
#include "ui/ScreenParams.h"
#include "ui/WidgetHelpers.h"

#include <QColor>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kPollCmd = QStringLiteral("BW");
constexpr uint kNotConnected = 0;
constexpr uint kConnected = 2;
} // namespace

TPollsWidget::TPollsWidget(QWidget *parent)
    : QWidget(parent), Status(new QLabel(this)), Timer(new QTimer(this))
{
    const int b = ScreenParams->ControlPx();
    SetBackgroundColour(this, QColor(0xFF, 0xF4, 0xFF));
    auto *Box = new QVBoxLayout(this);
    Box->setContentsMargins(0, b / 8, 0, b / 8);
    Box->setSpacing(0);
    Status->setAlignment(Qt::AlignCenter);
    Status->setTextFormat(Qt::RichText);
    Status->setWordWrap(true);
    // The label spans the box and centres its text, so a short line is never wrapped.
    Box->addWidget(Status);

    Timer->setInterval(kPollPeriodMs);
    connect(Timer, &QTimer::timeout, this, &TPollsWidget::OnTimer);
}

void TPollsWidget::SetPollsMode(int mode)
{
    Counter = 0;
    Mode = mode;
    if (Mode == PollsWiFiState) {
        Status->setText(QStringLiteral("Ожидание подключения..."));
        // The first request goes out one full period after the start, not at once.
        Timer->start();
        return;
    }
    Status->clear();
    Timer->stop();
}

void TPollsWidget::OnTimer()
{
    // After a send the ticks take Counter from 1 to -1, then down to -10; the eleventh tick fails
    // this test and sends again, about 18.7 seconds after the unanswered request.
    if (Counter != 0 && Counter >= kLastWaitTick + 1) {
        Counter = Counter >= 1 ? -1 : Counter - 1;
        return;
    }
    if (Mode != PollsWiFiState)
        return;
    Counter = 1;
    emit SignSendCmd(TCmdData(kPollCmd));
}

void TPollsWidget::OnCmdResult(TCmdData C)
{
    // With nothing asked since the page opened, the reply is a late one of an earlier visit.
    if (C.Cmd != kPollCmd || Mode != PollsWiFiState || Counter == 0)
        return;
    Counter = 0;
    const TWiFiState S = ParseWiFiState(C.Answer);
    // The name is escaped because the label renders rich text. A state other than these two leaves
    // the previous text standing.
    if (S.State == kConnected)
        Status->setText(QStringLiteral("Подключено к <FONT COLOR=maroon>") + S.Name.toHtmlEscaped());
    else if (S.State == kNotConnected)
        Status->setText(QStringLiteral("<FONT COLOR=red>Не подключено"));
}
