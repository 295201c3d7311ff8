/*
 * Turns each operation into a line of text and passes it to note(), which logs it and shows it
 * under the caption. No operation has any other effect, and SignBack is not emitted from here.
 */
#include "params/PendingSubScreen.h"

#include <QLabel>
#include <QVBoxLayout>

TPendingSubScreen::TPendingSubScreen(const QString &Caption, QWidget *Parent)
    : QWidget(Parent), Caption(Caption), Text(new QLabel(this))
{
    auto *Box = new QVBoxLayout(this);
    Text->setAlignment(Qt::AlignCenter);
    Text->setWordWrap(true);
    Text->setText(Caption);
    Box->addWidget(Text);
}

void TPendingSubScreen::Start(const QString &USBCm, const QString &Number)
{
    // Both arguments go in one arg() call, so a "%2" inside USBCm would stay as text instead of
    // being replaced by Number.
    note(QStringLiteral("Start %1 %2").arg(USBCm, Number));
}

void TPendingSubScreen::Start(const QString &Number)
{
    note(QStringLiteral("Start %1").arg(Number));
}

void TPendingSubScreen::Stop()
{
    note(QStringLiteral("Stop"));
}

void TPendingSubScreen::StartWiFi()
{
    note(QStringLiteral("StartWiFi"));
}

void TPendingSubScreen::StopWiFi()
{
    note(QStringLiteral("StopWiFi"));
}

void TPendingSubScreen::SetPollsMode(int mode)
{
    note(QStringLiteral("SetPollsMode %1").arg(mode));
}

void TPendingSubScreen::note(const QString &Call)
{
    CallLog << Call;
    // The page shows just the latest call, while CallLog keeps them all. The tags make the label
    // read this as rich text, hence the escaping of Call.
    Text->setText(Caption + QStringLiteral("<BR><small>") + Call.toHtmlEscaped());
}
