#include "connect/StateDvcWidget.h"

#include "link/LinkHub.h"
#include "ui/ScreenParams.h"
#include "ui/WidgetHelpers.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor kBackground(240, 255, 240);
const QString kNone = QStringLiteral("Нет");

/// A field of a state reply as an unsigned number; 0 when missing or not a number.
unsigned number(const QStringList &F, int I)
{
    bool Ok = false;
    const unsigned V = F.value(I).trimmed().toUInt(&Ok, 10);
    return Ok ? V : 0;
}

QString balanceText(const QString &Field)
{
    if (Field.startsWith(QLatin1Char('N')))
        return QStringLiteral("Не получен");
    if (Field.startsWith(QLatin1Char('E')))
        return QStringLiteral("Ошибка");
    if (Field.isEmpty())
        return kNone;
    return Field + QStringLiteral("р");
}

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

    GsmCaptions->setText(QStringLiteral("<FONT color=maroon>GSM модуль:<BR>Ошибка GSM/GPRS:<BR>Уровень:<BR>Баланс:"));
    EthCaptions->setText(QStringLiteral("<FONT color=maroon>Ethernet модуль:<BR>Ошибка Ethernet:<BR>IP адрес:"));
    showGsm();
    showEth();

    Hub.Tie(this, &TStateDvcWidget::SignSendCmd, this, &TStateDvcWidget::OnCmdResult);

    Timer->setInterval(kPollPeriodMs);
    Timer->setSingleShot(false);
    connect(Timer, &QTimer::timeout, this, &TStateDvcWidget::OnTimer);
}

QString TStateDvcWidget::ModuleStateName(unsigned State)
{
    switch (State) {
    case 0:
        return QStringLiteral("Выключен");
    case 1:
        return QStringLiteral("Инициализирован");
    case 2:
        return QStringLiteral("Готов");
    case 3:
        return QStringLiteral("Ошибка");
    default:
        return QString();
    }
}

void TStateDvcWidget::SetActive(bool On)
{
    if (!On) {
        Timer->stop();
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
        GsmPending = true;
        emit SignSendCmd(TCmdData(QStringLiteral("BG")));
    }
    if (!EthPending) {
        EthPending = true;
        emit SignSendCmd(TCmdData(QStringLiteral("BE")));
    }
}

void TStateDvcWidget::OnCmdResult(TCmdData C)
{
    // An error reply has no fields: it shows as zeros, and the next tick asks again.
    const QStringList F = C.Answer.split(QLatin1Char(','));
    if (C.Cmd == QLatin1String("BG")) {
        GsmPending = false;
        GsmState = number(F, 0);
        GsmError = number(F, 1);
        GsmLevel = number(F, 2);
        Balance = balanceText(F.value(3));
        showGsm();
        return;
    }
    if (C.Cmd == QLatin1String("BE")) {
        EthPending = false;
        EthState = number(F, 0);
        EthError = number(F, 1);
        IpAddress = F.mid(2, 4).join(QLatin1Char('.'));
        showEth();
    }
}

void TStateDvcWidget::showGsm()
{
    GsmValues->setText(QStringLiteral("<FONT color=black>") + ModuleStateName(GsmState) + QStringLiteral("<BR>")
                       + errorLine(GsmError) + QStringLiteral("%1").arg(GsmLevel) + QStringLiteral("<BR>")
                       + plain(Balance));
}

void TStateDvcWidget::showEth()
{
    EthValues->setText(QStringLiteral("<FONT color=black>") + ModuleStateName(EthState) + QStringLiteral("<BR>")
                       + errorLine(EthError) + plain(IpAddress));
}
