#pragma once

#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <memory>
#include <thread>

class TSimDevice;

/// Serves a simulated device on a real pseudo-terminal (raw mode), so that a link's serial
/// port opens PortName() and talks to it byte for byte. The server runs in a thread of its
/// own and never blocks the caller; the device it serves guards its state with its own
/// mutex, so the test may fill the device's queue or switch its faults from any thread
/// while it is served. Split and trickled replies go out as separate writes with real pauses.
///
/// Unplugging (here, or through the device's SetPlugged) closes the terminal's device end,
/// so the peer's reads and writes fail; plugging in again opens a new pseudo-terminal,
/// whose name usually differs: LinkPath, when asked for, is a symbolic link that always
/// names the current one and is absent while unplugged.
class TPtyServer {
public:
    explicit TPtyServer(std::shared_ptr<TSimDevice> Device, const QString &LinkPath = QString());
    ~TPtyServer();
    TPtyServer(const TPtyServer &) = delete;
    TPtyServer &operator=(const TPtyServer &) = delete;

    /// Opens the pseudo-terminal and starts serving; false (with the reason) if it cannot.
    bool Start(QString *Error = nullptr);
    /// Stops serving and closes the terminal; also done by the destructor.
    void Stop();
    bool IsRunning() const { return Running; }

    /// The terminal's name (/dev/pts/N) while plugged in; empty otherwise.
    QString PortName() const;
    QString LinkPath() const { return Link; }
    std::shared_ptr<TSimDevice> Device() const { return Dvc; }

    /// Pulls the device out (its end closes) and puts it back; both return once done.
    void Unplug();
    void Plug();

private:
    bool openPty(QString *Error);
    void closePty();
    void run();
    void applyPlugState();
    void serve();
    bool writeAll(const QByteArray &Bytes);
    bool pause(int Ms);
    void wake();
    void drainWake();
    bool waitPlugged(bool Plugged);

    const std::shared_ptr<TSimDevice> Dvc;
    const QString Link;
    std::thread Thread;
    std::atomic<bool> Running{false};
    std::atomic<bool> Stopping{false};
    int WakeFds[2] = {-1, -1};
    // Opened by Start before the thread runs, then touched by the server thread only.
    int Master = -1;
    int Slave = -1;

    mutable QMutex StateMutex;
    QWaitCondition StateChanged;
    QString Name;        ///< under StateMutex
    bool Open = false;   ///< under StateMutex: the terminal is there
};
