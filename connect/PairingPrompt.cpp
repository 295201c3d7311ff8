#include "connect/PairingPrompt.h"

#include "link/LinkHub.h"
#include "ui/MessageBox.h"

#include <QMessageBox>

TPairingPrompt::TPairingPrompt(QWidget *Window, QObject *Parent)
    : QObject(Parent)
    , DialogParent(Window)
{
}

void TPairingPrompt::Attach(TLinkHub &Hub)
{
    // Queued: the question is a modal box, asked from an event of its own.
    connect(&Hub, &TLinkHub::SignPairingConfirmRequest, this, &TPairingPrompt::OnPairingConfirmRequest,
            Qt::QueuedConnection);
    connect(this, &TPairingPrompt::SignPairingAnswer, &Hub, &TLinkHub::OnPairingAnswer);
}

QString TPairingPrompt::QuestionText(const QString &Address, const QString &Pin)
{
    // Both values are escaped because the text is markup, and are filled in by one arg() call, so
    // a "%2" inside the address is not replaced by the PIN.
    return QStringLiteral("Сопряжение с устройством %1.<br>Код на устройстве: <b>%2</b>?<br>Подтвердить, если коды совпадают.")
        .arg(Address.toHtmlEscaped(), Pin.toHtmlEscaped());
}

void TPairingPrompt::OnPairingConfirmRequest(QString Address, QString Pin)
{
    // The link asks one question at a time; a request while one is open is refused.
    if (Asking) {
        emit SignPairingAnswer(Address, false);
        return;
    }
    Asking = true;
    const QMessageBox::StandardButton B = ShowMessageBox(DialogParent, QMessageBox::Question, QuestionText(Address, Pin), Qt::RichText);
    Asking = false;
    emit SignPairingAnswer(Address, B == QMessageBox::Yes);
}
