#include "tools/devsim/SimPorts.h"

#include "link/DeviceText.h"
#include "link/LinkTypes.h"
#include "link/PacketParser.h"
#include "link/ReplyFrame.h"
#include "tools/devsim/SimDevice.h"

#include <QMutexLocker>

int TSimPorts::AddDevice(std::shared_ptr<TSimDevice> Device)
{
    QMutexLocker L(&Mutex);
    Ports.append(TPort{std::move(Device)});
    return Ports.size() - 1;
}

int TSimPorts::AddSilentPort()
{
    QMutexLocker L(&Mutex);
    Ports.append(TPort());
    return Ports.size() - 1;
}

int TSimPorts::PortCount() const
{
    QMutexLocker L(&Mutex);
    return Ports.size();
}

int TSimPorts::OpenIndex() const
{
    QMutexLocker L(&Mutex);
    return Opened;
}

int TSimPorts::OpenAttempts() const
{
    QMutexLocker L(&Mutex);
    return Attempts;
}

bool TSimPorts::Open()
{
    QMutexLocker L(&Mutex);
    if (Opened >= 0)
        return true;
    for (int I = 0; I < Ports.size(); ++I) {
        TPort &Port = Ports[I];
        // An unplugged device's port is not in the system's list at all.
        if (Port.Device && !Port.Device->IsPlugged())
            continue;
        ++Attempts;
        if (Port.Device)
            Port.Unplugs = Port.Device->UnplugCount();
        const QByteArray Reply = exchangeLocked(Port, QByteArray(TPacketParser::kIdentifyFrame), kShortIdleMs);
        if (identifies(DeviceString(Reply))) {
            Opened = I;
            return true;
        }
    }
    return false;
}

void TSimPorts::Close()
{
    QMutexLocker L(&Mutex);
    Opened = -1;
}

QString TSimPorts::Exchange(const QString &Text, bool ShortWait)
{
    QMutexLocker L(&Mutex);
    if (Opened < 0)
        return QString();
    return DeviceString(exchangeLocked(Ports[Opened], DeviceBytes(Text), ShortWait ? kShortIdleMs : kLongIdleMs));
}

QByteArray TSimPorts::exchangeLocked(TPort &Port, const QByteArray &Bytes, int IdleMs)
{
    // A vanished device takes writes and gives nothing back, and a port opened before it
    // vanished stays dead even when it is back: the port must be opened anew.
    if (!reachable(Port))
        return QByteArray();

    // The port reads until the reply's "\r\n" (bytes before its "#" dropped); silence for
    // the idle limit before that leaves no reply. What comes after arrives before the next
    // exchange, which drops it, so it is lost as it is on a real port. A reply that keeps
    // coming without its end for too long is no reply at all.
    TReplyFrame Frame(TReplyFrame::kUsbEnd);
    qint64 SpentMs = 0;
    for (const TSimReply &Reply : Port.Device->Feed(Bytes)) {
        for (const TSimChunk &Chunk : Reply.Chunks) {
            if (Chunk.DelayMs >= IdleMs || CutShortNow())
                return QByteArray();
            SpentMs += Chunk.DelayMs;
            if (Frame.Take(Chunk.Bytes))
                return Frame.Bytes();
            if (SpentMs >= kMaxReplyMs || Frame.Bytes().size() + Frame.Dropped() >= kMaxReplyChars)
                return QByteArray();
        }
        // A line that hangs up before the reply's end gave a torn piece, no reply.
        if (Reply.HangUp) {
            Port.Device->SetPlugged(false);
            return QByteArray();
        }
    }
    return QByteArray();
}

bool TSimPorts::reachable(const TPort &Port)
{
    return Port.Device && Port.Device->IsPlugged() && Port.Device->UnplugCount() == Port.Unplugs;
}

bool TSimPorts::identifies(const QString &Reply)
{
    return TPacketParser::IdentifiedModel(Reply) != DvcModel::None;
}
