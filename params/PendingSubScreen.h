#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;

/// Holds the page of a sub-screen of the parameters screen until the screen itself is
/// built: it takes every operation the parameters screen calls on its sub-screens, says on
/// the page that the screen is not there yet, and notes the calls (for the routing tests).
class TPendingSubScreen : public QWidget
{
    Q_OBJECT

public:
    TPendingSubScreen(const QString &Caption, QWidget *Parent);

    void Start(const QString &USBCm, const QString &Number);
    void Start(const QString &Number);
    void Stop();
    void StartWiFi();
    void StopWiFi();
    void SetPollsMode(int mode);

    /// The operations called so far, each as its name and arguments ("Start UKF 5").
    const QStringList &Calls() const { return CallLog; }

signals:
    void SignBack();

private:
    void note(const QString &Call);

    QString Caption;
    QLabel *Text;
    QStringList CallLog;
};
