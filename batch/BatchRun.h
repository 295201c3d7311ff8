#pragma once

#include "batch/CommandLine.h"
#include "link/CmdData.h"
#include "link/DvcSelInfo.h"
#include "link/USBThread.h"
#include "model/ConfigFile.h"

#include <QObject>
#include <QString>

#include <functional>

class QTimer;
class TDvcParamsModel;
class TLinkHub;
class TParamsJob;
class TRegister;
class TSessionRecorder;

/// Exit statuses of the batch modes.
namespace BatchExit {
constexpr int Done = 0;
constexpr int Refused = 1;  ///< the device refused the password or some rows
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

    /// The password from KORVISA_PASSWORD, else a line read from standard input.
    static QString ReadPassword();

private slots:
    void OnAddDevice(TDvcSelInfo DI);
    void OnCmdResult(TCmdData C);
    void OnDvcStateChanged(int DvcStat);
    void OnTimeout();

private:
    enum TStage { Finding, Connecting, Reading, Writing, Closing, Over };

    void connectTo(const TDvcSelInfo &DI);
    void startReading();
    void onRead();
    void onWritten();
    void saveFile();
    void compare(bool Write);
    void lost();
    void close(int Status);
    void end(int Status, const QString &Message = QString());
    void progress(const char *What, int Done, int Total);

    const TCommandLine Args;
    TLinkHub &Hub;
    TDvcParamsModel *const Model;
    const TPasswordSource Password;
    TParamsJob *Job;
    TSessionRecorder *Recorder;
    QTimer *Timer;
    TConfigFile File;
    TDvcSelInfo Device;
    QString Firmware;
    TStage Stage = Finding;
    int Code = BatchExit::Done;
    int Pending = BatchExit::Done; ///< the status once the session is closed
    int LastPercent = -1;
};

/// The program in a batch mode: core application, register, USB link and parameter model only.
int RunBatch(int &argc, char **argv, TUSBThread::TPortFactory MakePort = TUSBThread::TPortFactory());

/// Opens the register of a run: the file given, else the one in the data folder; the history
/// files of earlier versions are taken in the first time. What the installer should know
/// (a file moved aside, what is not recorded) goes to Tell, one line each.
void OpenRunRegister(TRegister &Register, const QString &File, const std::function<void(const QString &)> &Tell);
