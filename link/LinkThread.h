#pragma once

#include "link/CmdData.h"
#include "link/DvcSelInfo.h"
#include "link/PacketParser.h"

#include <QList>
#include <QThread>

#include <atomic>
#include <functional>
#include <mutex>

/// What the USB and the Bluetooth link threads share: the command queue, the device-state
/// code, the selection generation, the protocol helper, the signals, and the command cycle
/// that runs one queued command (ExecuteOneCmd). A link supplies the exchange itself and
/// its reaction to the outcome through the virtual functions below.
///
/// The object moves itself into its own thread on construction, so the slots of a derived
/// link run in the link thread. The derived run() creates Parser (with this as parent) and
/// calls ExecuteOneCmd once per turn; a test may call it directly without starting the
/// thread, with a Parser of its own and a scripted ExchangeCmd.
class TLinkThread : public QThread {
    Q_OBJECT
public:
    /// Values of RunState.
    static constexpr int kRunActive = 0;        ///< running
    static constexpr int kRunStopRequested = 1; ///< the closing "D" is still to be queued
    static constexpr int kRunCloseQueued = 2;   ///< "D" queued; finish once it has run
    static constexpr int kRunFinish = 3;        ///< finish now

    static constexpr int kBusyPauseMs = 1000;   ///< before resending a command the device was busy for
    static constexpr int kBusyMaxAttempt = 8;   ///< error 21 is retried while Attempt is at most this
    static constexpr int kLinkErrMaxAttempt = 3; ///< link errors (100 and up) likewise
    static constexpr int kFlushPauseMs = 10;    ///< between the commands flushed at a clear
    /// How long a stop waits for the device to answer its closing commands: the program
    /// quits within 2 s even when the device drips, and says "D" when the device answers.
    static constexpr int kStopGraceMs = 800;

    TLinkThread();
    ~TLinkThread() override;

    /// Written by the destructor of a derived link from the main thread, read every turn.
    std::atomic<int> RunState{kRunActive};

public slots:
    /// The installer answered a refused key while the session goes on: DI is the selected
    /// device with the new password, or with none to go on with the one held. Commands are
    /// taken again; a record for another device changes nothing.
    void OnNewKey(TDvcSelInfo DI);

signals:
    /// The link reached another device than the one selected (Was, without its password):
    /// Now names what answered (model, and serial number when the device told it). The
    /// session with Was has ended: its queue is gone and nothing more is sent for it.
    void SignOtherDevice(TDvcSelInfo Was, TDvcSelInfo Now);
    void SignAddDevice(TDvcSelInfo DI);
    void SignCmdResult(TCmdData C);
    void SignDvcStateChanged(int DvcStat);
    void SignModuleChanged();

protected:
    /// Runs the head of Queue through the command cycle: state 1 before it, the exchange,
    /// monitoring bookkeeping, silent retries of busy (21) and link errors (100 and up),
    /// the result, the device-state code after it. A refused key (state 3) is reported
    /// only once the failure is final, and then ends the session's queue (KeyRefused).
    /// False when Queue was empty.
    bool ExecuteOneCmd();

    /// Sends C and fills its Answer and Error from the reply; all else of C stays as it is.
    /// Text links: Parser->BuildFrame, the transport, then Parser->ProcessReply.
    virtual void ExchangeCmd(TCmdData &C) = 0;
    /// After a successful command, once its result has been emitted.
    virtual void AfterSuccess(const TCmdData &C);
    /// After a failed command (C.Error set). Retried: C went back to the head of Queue (or
    /// was dropped as stale) and no result was emitted. Lost-device handling goes here.
    virtual void AfterFailure(const TCmdData &C, bool Retried);
    /// Whether the exchange of C counts as activity for the probe period (Parser->Timer).
    virtual bool RestartsTimer(const TCmdData &C) const;
    /// The wait before a busy retry. Default: sleeps without processing events.
    virtual void Pause(int Ms);
    /// One turn's wait: processes the thread's pending events, first waiting up to Ms for
    /// one (a queued command or selection, a wake-up) when Ms is above 0, and for as long
    /// as it takes when Ms is kWaitForEvent.
    void WaitForWork(int Ms);
    static constexpr int kWaitForEvent = -1;
    /// Ends a WaitForWork at once; for the destructor, from the main thread.
    void WakeUp();
    /// Lives as long as run(): WakeUp touches the thread's event dispatcher only while it
    /// does, since Qt deletes the dispatcher once run() has returned, and a stop asked for
    /// from another thread may see the loop end between setting the state and waking it.
    class TWakeScope {
    public:
        explicit TWakeScope(TLinkThread &T) : T(T) { T.setWakeable(true); }
        ~TWakeScope() { T.setWakeable(false); }
        TWakeScope(const TWakeScope &) = delete;
        TWakeScope &operator=(const TWakeScope &) = delete;

    private:
        TLinkThread &T;
    };
    /// Shortens the busy pause, for tests that drive a whole link.
    void SetBusyPauseMs(int Ms) { BusyPauseMs = Ms; }

    /// For the destructor, from the main thread: asks the loop to stop (kRunStopRequested,
    /// or kRunFinish), noting when, and wakes it.
    void RequestStop(int State);
    /// For an exchange about to begin: whether a stop cuts it short now. A read or a poll
    /// running when the stop came is cut at once; the closing commands (writes, saves,
    /// closings: Closing) and whatever begins during the stop when its grace time is over.
    std::function<bool()> CutShortCheck(bool Closing = false) const;
    /// Milliseconds until a stop's grace is over (0 once it is, or with no stop asked for),
    /// for a wait that must look again at that moment.
    qint64 StopGraceLeftMs() const;
    /// Whether the command is one a stop still sends: a write, a save or a closing.
    static bool IsClosingCmd(const QString &Cmd);

    /// Whether the device that answered is the selected one, by model (DvcModel, 0: it did
    /// not say) and serial number (empty: it did not say). Another one ends the session
    /// (SignOtherDevice, once) and false is returned.
    bool CheckSameDevice(int Type, const QString &Number);
    /// Nothing more goes to the device of this selection: it refused the key, or it is
    /// another device than the one selected.
    bool SessionRefused() const { return KeyRefused || OtherDevice; }

    /// Stop handling of a run-loop turn: on a stop request keep only the queued writes,
    /// saves and closings, queue the closing "D" when the link may still send them (else
    /// drop the whole queue), and mark it queued.
    void HandleStopRequest(bool MayQueueClose);
    /// At a clear only writes, saves and closings are worth sending.
    void KeepOnlyClosingCmds();
    /// Runs the queued commands one after another while StillLinked holds.
    void FlushQueue(const std::function<bool()> &StillLinked);
    /// Makes DI the selected device: a new generation, nothing queued for the old one, no
    /// monitoring session.
    void TakeSelection(const TDvcSelInfo &DI);
    /// Forgets the selection, password included; the device state is back to none.
    void DropSelection();

    TDvcSelInfo Selected;           ///< the device the user selected; DvcType 0 when none
    /// The device refused the key of this selection: nothing more is queued for it, so no
    /// late report of it can reach the next connection attempt. A new selection clears it.
    bool KeyRefused = false;
    /// Another device than the selected one answered; a new selection clears it.
    bool OtherDevice = false;
    QList<TCmdData> Queue;          ///< pending commands, executed from the head
    int DvcState = DvcStat::Reset;  ///< current device-state code
    int Generation = 0;             ///< bumped whenever the selection is set or cleared
    TPacketParser *Parser = nullptr; ///< created by the derived run loop

private:
    void refuseKey();
    bool stopGraceOver() const;
    static int stateForError(int Error);
    static bool isRetried(int Error, int Attempt);
    void setWakeable(bool On);

    std::mutex WakeLock; ///< WakeUp from other threads against the end of run()
    bool Wakeable = false;
    std::atomic<int> BusyPauseMs{kBusyPauseMs}; ///< tests shorten it while the link runs
    std::atomic<qint64> StopAtMs{0}; ///< steady clock, when the stop was asked for
};
