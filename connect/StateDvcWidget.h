#pragma once

#include "link/CmdData.h"
#include "model/ModuleState.h"

#include <QString>
#include <QWidget>

class QLabel;
class QTimer;
class TLinkHub;

/// The module state screen of a Tivor-II: its GSM module (state, error, signal level, SIM
/// balance) and its Ethernet module (state, error, IP address), asked for every 1700 ms
/// while the screen is active.
class TStateDvcWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPollPeriodMs = 1700;

    /// Hub: the links the module states are asked for through.
    explicit TStateDvcWidget(TLinkHub &Hub, QWidget *Parent = nullptr);

    /// True as the screen is opened: asks at once, then every poll period. False as it is
    /// left or the device goes: stops asking; the values shown stay.
    void SetActive(bool On);
    bool IsActive() const;

signals:
    void SignSendCmd(TCmdData C);

public slots:
    void OnTimer();
    void OnCmdResult(TCmdData C);

private:
    void showGsm();
    void showEth();

    QTimer *Timer;
    bool GsmPending = false;
    bool EthPending = false;

    TGsmState Gsm;
    TEthState Eth;

    QLabel *GsmCaptions;
    QLabel *GsmValues;
    QLabel *EthCaptions;
    QLabel *EthValues;
};
