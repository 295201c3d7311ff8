#include "tools/devsim/FaultProxy.h"

#include "link/DeviceText.h"
#include "tools/devsim/PtyIo.h"

#include <QFile>
#include <QMutexLocker>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace {

/// The longest the proxy sleeps with nothing to do, so that a stop is seen.
constexpr int kIdlePollMs = 20;
constexpr int kReadChunk = 4096;
/// How long a write may wait for the far side to make room before the bytes are dropped.
constexpr int kWriteRoomMs = 1000;
/// A faulted reply that grows this long without its end is passed on as it is.
constexpr int kMaxHeldReply = 64 << 10;
/// A request frame this long without its carriage return is no frame.
constexpr int kMaxRequest = 4096;
/// What a pass-through reply keeps to find its end; anything longer is chatter.
constexpr int kMaxTrackedReply = 1 << 20;

qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

TFaultProxy::TFaultProxy(const QString &DevicePort)
    : DevicePath(DevicePort)
{
}

TFaultProxy::~TFaultProxy()
{
    Stop();
}

bool TFaultProxy::Start(QString *Error)
{
    if (Running)
        return true;
    if (!OpenWakePipe(WakeFds, Error))
        return false;
    char Path[256] = {};
    if (!openDevice(Error) || ::openpty(&LinkMaster, &LinkSlave, Path, nullptr, nullptr) != 0) {
        if (Error && Error->isEmpty())
            *Error = LastSystemError();
        closeAll();
        return false;
    }
    // Our own hold on the link's end keeps our side readable while the link has the port
    // closed (between a loss and the next probe).
    MakeRaw(LinkSlave);
    SetNonBlocking(LinkMaster);
    {
        QMutexLocker L(&Mutex);
        Name = QString::fromLocal8Bit(Path);
    }
    Stopping = false;
    Running = true;
    Thread = std::thread([this] { run(); });
    return true;
}

bool TFaultProxy::openDevice(QString *Error)
{
    Device = ::open(QFile::encodeName(DevicePath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (Device < 0) {
        if (Error)
            *Error = DevicePath + QStringLiteral(": ") + LastSystemError();
        return false;
    }
    MakeRaw(Device);
    return true;
}

void TFaultProxy::Stop()
{
    if (!Running)
        return;
    Stopping = true;
    WakeThroughPipe(WakeFds[1]);
    if (Thread.joinable())
        Thread.join();
    closeAll();
    Running = false;
}

void TFaultProxy::closeAll()
{
    CloseFd(LinkMaster);
    CloseFd(LinkSlave);
    CloseFd(Device);
    CloseFd(WakeFds[0]);
    CloseFd(WakeFds[1]);
    QMutexLocker L(&Mutex);
    Name.clear();
}

QString TFaultProxy::PortName() const
{
    QMutexLocker L(&Mutex);
    return Name;
}

void TFaultProxy::AddFault(const TProxyFault &Fault)
{
    QMutexLocker L(&Mutex);
    Faults << Fault;
}

void TFaultProxy::ClearFaults()
{
    QMutexLocker L(&Mutex);
    Faults.clear();
}

QStringList TFaultProxy::Requests() const
{
    QMutexLocker L(&Mutex);
    return Seen;
}

int TFaultProxy::Faulted() const
{
    QMutexLocker L(&Mutex);
    return Applied;
}

void TFaultProxy::run()
{
    char Buf[kReadChunk];
    while (!Stopping) {
        flushDue();
        pollfd Fds[3] = {{WakeFds[0], POLLIN, 0}, {LinkMaster, POLLIN, 0}, {Device, POLLIN, 0}};
        if (::poll(Fds, 3, nextWaitMs()) < 0 && errno != EINTR)
            break;
        if (Fds[0].revents & POLLIN)
            DrainWakePipe(WakeFds[0]);
        if (Fds[1].revents & POLLIN) {
            const ssize_t N = ::read(LinkMaster, Buf, sizeof Buf);
            if (N > 0)
                fromLink(QByteArray(Buf, int(N)));
        }
        if (Fds[2].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t N = ::read(Device, Buf, sizeof Buf);
            if (N > 0) {
                fromDevice(QByteArray(Buf, int(N)));
            } else if (N == 0 || errno != EAGAIN) {
                // The device is gone: so is the port the link holds.
                flushDue();
                CloseFd(LinkMaster);
                CloseFd(LinkSlave);
                QMutexLocker L(&Mutex);
                Name.clear();
                break;
            }
        }
    }
}

void TFaultProxy::fromLink(const QByteArray &Bytes)
{
    WriteAllBytes(Device, Bytes, kWriteRoomMs);
    for (const char B : Bytes) {
        if (!InRequest) {
            if (B == '#') {
                InRequest = true;
                RequestBytes = QByteArray(1, B);
            }
            continue;
        }
        RequestBytes.append(B);
        if (B != '\r') {
            if (RequestBytes.size() > kMaxRequest)
                InRequest = false;
            continue;
        }
        InRequest = false;
        TRequest R;
        R.Faulted = pickFault(RequestBytes, R.Fault);
        Waiting << R;
        QMutexLocker L(&Mutex);
        Seen << DeviceString(RequestBytes.mid(1, RequestBytes.size() - 2));
    }
}

bool TFaultProxy::pickFault(const QByteArray &Frame, TProxyFault &Picked)
{
    QMutexLocker L(&Mutex);
    for (TProxyFault &F : Faults) {
        if (!Frame.startsWith(F.Match))
            continue;
        if (F.Skip > 0) {
            --F.Skip;
            continue;
        }
        if (F.Count == 0)
            continue;
        if (F.Count > 0)
            --F.Count;
        Picked = F;
        ++Applied;
        return true;
    }
    return false;
}

void TFaultProxy::fromDevice(const QByteArray &Bytes)
{
    QByteArray In = Bytes;
    while (!In.isEmpty()) {
        if (!ReplyStarted) {
            // The reply beginning now answers the oldest request still waiting.
            ReplyStarted = true;
            ReplyFaulted = !Waiting.isEmpty() && Waiting.first().Faulted;
            ReplyBytes.clear();
        }
        const int Before = ReplyBytes.size();
        ReplyBytes += In;
        const int End = ReplyBytes.indexOf("\r\n", qMax(0, Before - 1));
        if (End < 0) {
            if (ReplyFaulted && ReplyBytes.size() > kMaxHeldReply) {
                // No reply end in sight: not a reply to fault; it goes on as it is.
                ReplyFaulted = false;
                send({TSimChunk{ReplyBytes, 0}});
            } else if (!ReplyFaulted) {
                send({TSimChunk{In, 0}});
            }
            if (!ReplyFaulted && ReplyBytes.size() > kMaxTrackedReply)
                ReplyBytes = ReplyBytes.right(1);
            return;
        }
        const int Length = End + 2;
        if (ReplyFaulted) {
            const TProxyFault F = Waiting.first().Fault;
            send(F.Shape(ReplyBytes.left(Length)));
            In = ReplyBytes.mid(Length);
        } else {
            const int Taken = Length - Before;
            send({TSimChunk{In.left(Taken), 0}});
            In = In.mid(Taken);
        }
        if (!Waiting.isEmpty())
            Waiting.removeFirst();
        ReplyStarted = false;
        ReplyBytes.clear();
    }
}

void TFaultProxy::send(const QList<TSimChunk> &Chunks)
{
    for (const TSimChunk &C : Chunks) {
        // Later bytes never overtake earlier ones, however long those wait. The clock is
        // read in whole milliseconds: counted from the next one, no pause comes out shorter
        // than asked.
        LastDueMs = qMax(nowMs() + 1, LastDueMs) + C.DelayMs;
        if (!C.Bytes.isEmpty())
            Out << TOut{LastDueMs, C.Bytes};
    }
    flushDue();
}

void TFaultProxy::flushDue()
{
    const qint64 Now = nowMs();
    while (!Out.isEmpty() && Out.first().DueMs <= Now && LinkMaster >= 0) {
        WriteAllBytes(LinkMaster, Out.first().Bytes, kWriteRoomMs);
        Out.removeFirst();
    }
}

int TFaultProxy::nextWaitMs() const
{
    if (Out.isEmpty())
        return kIdlePollMs;
    return int(qBound(qint64(0), Out.first().DueMs - nowMs(), qint64(kIdlePollMs)));
}
