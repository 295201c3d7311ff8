#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class TLinkHub;

/// The GUI side of a Bluetooth pairing confirmation: the link thread asks to compare a PIN,
/// this shows the device and the PIN with yes and no, and sends the answer back. Lives in the
/// GUI thread; both directions are queued.
class TPairingPrompt : public QObject {
    Q_OBJECT
public:
    /// Window: the window the question is shown over (may be null).
    explicit TPairingPrompt(QWidget *Window = nullptr, QObject *Parent = nullptr);

    /// Connects the Bluetooth link's requests to this and the answers back to it.
    void Attach(TLinkHub &Hub);

    /// The question as shown for a device and its PIN.
    static QString QuestionText(const QString &Address, const QString &Pin);

signals:
    void SignPairingAnswer(QString Address, bool Accept);

public slots:
    void OnPairingConfirmRequest(QString Address, QString Pin);

private:
    QPointer<QWidget> DialogParent;
    bool Asking = false;
};
