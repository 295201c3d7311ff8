#pragma once

#include "link/CmdData.h"
#include "link/LinkTypes.h"
#include "model/ParamChange.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

/// Binds an electronic key, a key fob or a radio sensor to a user or zone: puts the device
/// into the detection mode of the parameter, shows what it detected (and whose it already
/// is) and on save has the device store it, telling the parameter model which rows change
/// once the device confirms it.
class TWaitLinkWiget : public QWidget
{
    Q_OBJECT

public:
    explicit TWaitLinkWiget(QWidget *parent = nullptr);

    /// Starts a detection for the parameter code ("UKF", "UTS", "ZSN") and the user or zone.
    void Start(QString USBCm, QString Number);
    /// Leaves detection ("MS").
    void Stop();

signals:
    void SignSendCmd(TCmdData C);
    void SignBack();
    /// The rows a command sent changes once the device confirms it (for the parameter model).
    void SignChangeSent(TCmdData C, QList<TParamChange> Changes);

public slots:
    void OnCmdResult(TCmdData C);
    void OnSaveClick();
    void OnSkipClick();

private:
    void startDetection();
    QString prompt() const;
    QString detectionCmd() const;

    int Mode = 0;           ///< a TWaitMode, 0 for none
    bool Detected = false;  ///< a detection is shown and may be saved
    QString ParamCode;
    QString NumberText;
    QString Owner;
    QString BoundValue; ///< what the row of the user or zone holds once the detection is stored
    bool Waiting = false;
    QLabel *Title;
    QLabel *Prompt;
    QLabel *Waiter;
    QPushButton *SkipButton;
    QPushButton *SaveButton;
};
