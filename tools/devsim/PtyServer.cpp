#include "tools/devsim/PtyServer.h"

#include "tools/devsim/PtyIo.h"
#include "tools/devsim/SimDevice.h"

#include <QFile>
#include <QMutexLocker>

#include <cerrno>
#include <fcntl.h>
#include <climits>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// How often the server looks at the device's plug state when the line is quiet.
constexpr int kIdlePollMs = 20;
/// How long a write may wait for the peer to make room before the reply is dropped.
constexpr int kWriteRoomMs = 1000;
/// How long Plug and Unplug wait for the server thread to act.
constexpr unsigned long kPlugWaitMs = 3000;
constexpr int kReadChunk = 4096;
/// How long a reply cut by a hang-up stays on the line before the terminal closes.
constexpr int kHangUpAfterMs = 100;

/// Whether Path is a symbolic link to a pseudo-terminal, as this server makes. Only such a
/// link is replaced or removed: never a file, a folder or a link to anything else.
bool isPtyLink(const QByteArray &Path)
{
    struct stat St{};
    if (::lstat(Path.constData(), &St) != 0 || !S_ISLNK(St.st_mode))
        return false;
    char Target[PATH_MAX];
    const ssize_t N = ::readlink(Path.constData(), Target, sizeof Target);
    return N > 0 && QByteArray(Target, int(N)).startsWith("/dev/pts/");
}

} // namespace

TPtyServer::TPtyServer(std::shared_ptr<TSimDevice> Device, const QString &LinkPath)
    : Dvc(std::move(Device)), Link(LinkPath)
{
}

TPtyServer::~TPtyServer()
{
    Stop();
}

bool TPtyServer::Start(QString *Error)
{
    if (Running)
        return true;
    if (!OpenWakePipe(WakeFds, Error))
        return false;
    Dvc->SetPlugged(true);
    if (!openPty(Error)) {
        CloseFd(WakeFds[0]);
        CloseFd(WakeFds[1]);
        return false;
    }
    if (!Link.isEmpty() && !isPtyLink(QFile::encodeName(Link))) {
        // Whatever is there already stays (openPty said why the link could not be made).
        if (Error && Error->isEmpty())
            *Error = QStringLiteral("cannot link %1").arg(Link);
        closePty();
        CloseFd(WakeFds[0]);
        CloseFd(WakeFds[1]);
        return false;
    }
    Stopping = false;
    Running = true;
    Thread = std::thread([this] { run(); });
    return true;
}

void TPtyServer::Stop()
{
    if (!Running)
        return;
    Stopping = true;
    wake();
    if (Thread.joinable())
        Thread.join();
    closePty();
    CloseFd(WakeFds[0]);
    CloseFd(WakeFds[1]);
    Running = false;
}

QString TPtyServer::PortName() const
{
    QMutexLocker L(&StateMutex);
    return Name;
}

void TPtyServer::Unplug()
{
    Dvc->SetPlugged(false);
    wake();
    waitPlugged(false);
}

void TPtyServer::Plug()
{
    Dvc->SetPlugged(true);
    wake();
    waitPlugged(true);
}

bool TPtyServer::waitPlugged(bool Plugged)
{
    QMutexLocker L(&StateMutex);
    if (!Running)
        return Open == Plugged;
    while (Open != Plugged) {
        if (!StateChanged.wait(&StateMutex, kPlugWaitMs))
            return false;
    }
    return true;
}

bool TPtyServer::openPty(QString *Error)
{
    int M = -1;
    int S = -1;
    char Path[256] = {};
    if (::openpty(&M, &S, Path, nullptr, nullptr) != 0) {
        if (Error)
            *Error = LastSystemError();
        return false;
    }
    MakeRaw(S);
    SetNonBlocking(M);
    // Our own hold on the terminal's far end keeps the master readable while no peer has
    // it open (a pseudo-terminal without any open far end reports a hang-up instead).
    Master = M;
    Slave = S;
    const QString Pts = QString::fromLocal8Bit(Path);
    if (!Link.isEmpty()) {
        const QByteArray LinkName = QFile::encodeName(Link);
        if (isPtyLink(LinkName))
            ::unlink(LinkName.constData());
        if (::symlink(Path, LinkName.constData()) != 0 && Error)
            *Error = QStringLiteral("cannot link %1: %2").arg(Link, QString::fromLocal8Bit(::strerror(errno)));
    }
    QMutexLocker L(&StateMutex);
    Name = Pts;
    Open = true;
    StateChanged.wakeAll();
    return true;
}

void TPtyServer::closePty()
{
    if (!Link.isEmpty() && isPtyLink(QFile::encodeName(Link)))
        ::unlink(QFile::encodeName(Link).constData());
    CloseFd(Master);
    CloseFd(Slave);
    Dvc->ResetInput();
    QMutexLocker L(&StateMutex);
    Name.clear();
    Open = false;
    StateChanged.wakeAll();
}

void TPtyServer::wake()
{
    WakeThroughPipe(WakeFds[1]);
}

void TPtyServer::drainWake()
{
    DrainWakePipe(WakeFds[0]);
}

void TPtyServer::applyPlugState()
{
    const bool Want = Dvc->IsPlugged();
    if (Want && Master < 0)
        openPty(nullptr);
    else if (!Want && Master >= 0)
        closePty();
}

void TPtyServer::run()
{
    while (!Stopping) {
        applyPlugState();
        pollfd Fds[2] = {{WakeFds[0], POLLIN, 0}, {Master, POLLIN, 0}};
        const int Count = Master >= 0 ? 2 : 1;
        if (::poll(Fds, Count, kIdlePollMs) < 0 && errno != EINTR)
            break;
        if (Fds[0].revents & POLLIN)
            drainWake();
        if (Count == 2 && (Fds[1].revents & POLLIN))
            serve();
    }
}

void TPtyServer::serve()
{
    char Buf[kReadChunk];
    const ssize_t N = ::read(Master, Buf, sizeof Buf);
    if (N <= 0)
        return;
    for (const TSimReply &Reply : Dvc->Feed(QByteArray(Buf, int(N)))) {
        for (const TSimChunk &Chunk : Reply.Chunks) {
            if (!pause(Chunk.DelayMs) || !writeAll(Chunk.Bytes))
                return;
        }
        if (Reply.HangUp) {
            // The peer gets the bytes before the line goes, as from a plug pulled mid-reply.
            pause(kHangUpAfterMs);
            Dvc->SetPlugged(false);
            applyPlugState();
            return;
        }
    }
}

// Waits, but gives up at once when stopping or unplugged.
bool TPtyServer::pause(int Ms)
{
    if (Ms <= 0)
        return true;
    pollfd Fd{WakeFds[0], POLLIN, 0};
    ::poll(&Fd, 1, Ms);
    if (Fd.revents & POLLIN)
        drainWake();
    return !Stopping && Dvc->IsPlugged();
}

bool TPtyServer::writeAll(const QByteArray &Bytes)
{
    return WriteAllBytes(Master, Bytes, kWriteRoomMs, [this] { return Stopping.load(); });
}
