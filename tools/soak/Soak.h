#pragma once

#include "link/CmdData.h"
#include "link/DvcSelInfo.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QRandomGenerator>
#include <QString>

#include <memory>

class QTimer;
class TSimDevice;
class TUSBThread;

/// Works a USB link on a simulated Pelkan for a while as screens would, with random faults
/// switched on and off, and checks at the end that nothing broke: every write reported as
/// done is in the device, no command went unanswered, resident memory stayed flat after
/// the warm-up.
class TSoak : public QObject {
    Q_OBJECT
public:
    struct TOptions {
        int Seconds = 600;
        quint32 Seed = 1;
        /// Growth of resident memory after the warm-up that still counts as flat.
        qint64 MaxGrowthKb = 32 * 1024;
    };

    explicit TSoak(const TOptions &Options);
    ~TSoak() override;

    /// Runs the soak in the calling thread's event loop; 0 when every check held.
    int Run();

signals:
    void SignSendCmd(TCmdData C);
    void SignSetDvcConnect(TDvcSelInfo DI);

private slots:
    void OnCmdResult(TCmdData C);
    void OnAddDevice(TDvcSelInfo DI);
    void OnStep();

private:
    /// Per parameter: the value of the last write reported as done, and whether a later
    /// write may have reached the device although it was reported as failed.
    struct TWriteSeen {
        QString Value;
        bool Done = false;
        bool Uncertain = false;
    };

    void noteWrite(const TCmdData &C);
    void send(const TCmdData &C);
    void read();
    void write();
    void monitor();
    void fault();
    void clearFaults();
    bool finished();
    int report();

    const TOptions Opt;
    QRandomGenerator Rng;
    std::shared_ptr<TSimDevice> Device;
    std::unique_ptr<TUSBThread> Link;
    QTimer *Step = nullptr;
    QElapsedTimer Clock;
    QElapsedTimer LastResult;
    QElapsedTimer FaultAge;
    QElapsedTimer MonitorAge;

    bool Selected = false;
    bool Ending = false;
    bool Saved = false;
    int Outstanding = 0;
    bool Monitoring = false;
    int MonitorPolls = 0;
    QHash<QString, TWriteSeen> LastWrite;
    QMap<QString, int> Counts;
    qint64 WarmRssKb = 0;
    QString Failure;
};
