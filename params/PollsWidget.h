#pragma once

#include "link/CmdData.h"

#include <QWidget>

class QLabel;
class QTimer;

/// Watches the device's WiFi connection after a WPS start: asks "BW" on a timer and shows
/// whether the device is still waiting, has joined a network or is not connected.
class TPollsWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPollPeriodMs = 1700;
    /// Ticks a request may stay unanswered before it is sent again: the counter runs from 1
    /// down to this.
    static constexpr int kLastWaitTick = -10;

    explicit TPollsWidget(QWidget *parent = nullptr);

    /// 1 when the page is opened, 0 when it is left.
    void SetPollsMode(int mode);

signals:
    void SignSendCmd(TCmdData C);

public slots:
    void OnCmdResult(TCmdData C);
    void OnTimer();

private:
    int Mode = 0;
    qint32 Counter = 0; ///< 0 none outstanding, 1 just sent, then -1, -2, ... while awaited
    QLabel *Status;
    QTimer *Timer;
};
