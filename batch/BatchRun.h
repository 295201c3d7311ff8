#pragma once

#include "batch/CommandLine.h"
#include "link/CmdData.h"
#include "link/DvcSelInfo.h"
#include "link/PortFault.h"
#include "link/USBThread.h"
#include "model/ConfigFile.h"

#include <QObject>
#include <QString>

#include <functional>

class QTimer;
class TDeviceWatch;
class TDvcParamsModel;
class TLinkHub;
struct TConfigComparison;
class TParamsJob;
class TRegister;
class TSessionRecorder;

/// Exit statuses of the batch modes.
namespace BatchExit {
constexpr int Done = 0;
constexpr int Refused = 1;  ///< the device refused the password or some rows
constexpr int Differs = 1;  ///< --diff: the device does not hold what the file does
constexpr int Usage = 2;    ///< bad command line or bad file
constexpr int NoDevice = 3; ///< no device found, or it stopped answering
} // namespace BatchExit

/// One batch run without a window: finds the device on the USB link, connects with the
/// installer password, reads what it needs through the parameter model, then saves the
/// device to a file, compares it with one or loads one onto it (every row written is read
/// back; one that holds another value fails the run). The register keeps the device, its
/// writes and, for a save, a snapshot. Progress goes to standard error, the comparison or
/// the result to standard output; the event loop ends with one of the BatchExit statuses.
class TBatchRun : public QObject {
    Q_OBJECT
public:
    static constexpr int kFindMs = 8000;     ///< for the device to be found on the ports
    static constexpr int kConnectMs = 10000; ///< for its identification to come back
    static constexpr int kCloseMs = 10000;   ///< for the save of what was written

    /// How the password is had when the device needs one: the environment, else a line of
    /// standard input.
    using TPasswordSource = std::function<QString()>;

    /// Hub: the links (the USB link alone here) the device is found and worked through.
    TBatchRun(const TCommandLine &Args, TLinkHub &Hub, TDvcParamsModel *Model, TPasswordSource Password);

    /// Starts the run; false (with the status in ExitCode) when it ends at once.
    bool Start();
    int ExitCode() const { return Code; }

    /// KORVISA_PASSWORD, taken out of the environment: read once as the program starts and
    /// overwritten where the process's environment block holds it, so that no other process
    /// reads it from /proc for as long as the run lasts.
    static QString TakePasswordVariable();
    /// The password from the environment's value, else a line read from standard input;
    /// handed out once.
    static TPasswordSource PasswordSource(QString FromEnvironment);

private slots:
    void OnAddDevice(TDvcSelInfo DI);
    void OnCmdResult(TCmdData C);
    void OnDvcStateChanged(int DvcStat);
    void OnPortFaults(QList<TPortFault> Faults);
    void OnTimeout();

private:
    enum TStage { Finding, Connecting, Reading, Writing, Closing, Over };

    void connectTo(const TDvcSelInfo &DI);
    void startReading();
    void onRead();
    void onWritten();
    void saveFile();
    void compare(bool Write);
    void reportDiff(const TConfigComparison &C);
    void lost();
    void close(int Status);
    void end(int Status, const QString &Message = QString());
    void progress(const char *What, int Done, int Total);
    /// Why a row of the last run was not done, as " — reason"; empty if it was.
    QString failureOf(const QString &Name) const;

    const TCommandLine Args;
    TLinkHub &Hub;
    TDvcParamsModel *const Model;
    const TPasswordSource Password;
    TParamsJob *Job;
    TSessionRecorder *Recorder;
    QTimer *Timer;
    TDeviceWatch *Presence;
    QList<TPortFault> Faults; ///< ports that would not open, as the link last told
    TConfigFile File;
    TDvcSelInfo Device;
    QString Firmware;
    TStage Stage = Finding;
    int Code = BatchExit::Done;
    int Pending = BatchExit::Done; ///< the status once the session is closed
    int LastPercent = -1;
    int Skipped = 0; ///< rows of the file a load cannot write (unknown, invalid, unread)
};

/// The program in a batch mode: core application, register, USB link and parameter model only.
/// EnvPassword: what TakePasswordVariable took as the program started.
int RunBatch(int &argc, char **argv, QString EnvPassword,
             TUSBThread::TPortFactory MakePort = TUSBThread::TPortFactory());

/// Opens the register of a run: the file given, else the one in the data folder; the history
/// files of earlier versions are taken in the first time. What the installer should know
/// (a file moved aside, what is not recorded) goes to Tell, one line each.
void OpenRunRegister(TRegister &Register, const QString &File, const std::function<void(const QString &)> &Tell);
