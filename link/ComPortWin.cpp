#include "link/ComPortWin.h"

#include "link/DeviceText.h"
#include "link/LinkTypes.h"
#include "link/PacketParser.h"
#include "link/ReplyFrame.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSerialPort>
#include <QSerialPortInfo>

namespace {

// Where a plugged-in serial device appears and goes.
const char kDeviceFolder[] = "/dev";
// Reads of left-over input before a request; each takes what has come so far.
constexpr int kMaxDropReads = 16;

} // namespace

TComPortWin::TComPortWin()
    : TComPortWin(QStringList(), true)
{
}

TComPortWin::TComPortWin(const QStringList &PortNames, bool WithSystemPorts)
    : SystemPorts(WithSystemPorts)
    , Names(PortNames)
    , Port(new QSerialPort)
{
    if (!SystemPorts)
        return;
    DevWatcher = std::make_unique<QFileSystemWatcher>();
    if (!DevWatcher->addPath(QLatin1String(kDeviceFolder))) {
        DevWatcher.reset();
        return;
    }
    // Delivered while the link thread processes its events; a waiting link wakes for it.
    QObject::connect(DevWatcher.get(), &QFileSystemWatcher::directoryChanged, [this] {
        LastDevChange.start();
        Skipped.clear();
    });
}

TComPortWin::~TComPortWin()
{
    Close();
}

QStringList TComPortWin::Candidates() const
{
    QStringList List = Names;
    if (!SystemPorts)
        return List;
    for (const QString &Name : systemPorts()) {
        // A port also given by path is tried once.
        if (!List.contains(Name) && !Skipped.contains(Name))
            List << Name;
    }
    return List;
}

bool TComPortWin::MayFind()
{
    if (Port->isOpen() || !Names.isEmpty())
        return true;
    if (!SystemPorts)
        return false;
    // Unwatched, the list may change unseen; new, it may still be filling in.
    if (!DevWatcher || settling())
        return true;
    for (const QString &Name : systemPorts())
        if (!Skipped.contains(Name))
            return true;
    return false;
}

bool TComPortWin::settling() const
{
    return LastDevChange.isValid() && !LastDevChange.hasExpired(kPortsSettleMs);
}

QStringList TComPortWin::systemPorts() const
{
    if (Listed && DevWatcher && !settling())
        return SystemList;
    Listed = true;
    SystemList.clear();
    const QList<QSerialPortInfo> Infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &Info : Infos) {
        if (!Info.hasVendorIdentifier() || Names.contains(Info.systemLocation()))
            continue;
        SystemList << Info.portName();
    }
    return SystemList;
}

bool TComPortWin::Open()
{
    const QList<TPortFault> Before = Faults;
    Faults.clear();
    if (Port->isOpen())
        return true;
    const QStringList List = Candidates();
    for (const QString &Name : List) {
        Port->setPortName(Name);
        if (!Port->open(QIODevice::ReadWrite)) {
            // The serial library tells a port held by another program (its lock, or the
            // terminal's exclusive mode) and one the user may not open by the same error.
            if (Port->error() == QSerialPort::PermissionError)
                noteFault(Name, Before);
            Port->clearError();
            continue;
        }
        if (identifies())
            return true;
        Close();
        // A device still starting up may be silent at first: while its port is new it is
        // tried on every Open.
        if (DevWatcher && !settling() && !Names.contains(Name))
            Skipped << Name;
    }
    return false;
}

void TComPortWin::noteFault(const QString &Name, const QList<TPortFault> &Before)
{
    // Looking for the holder reads all of /proc: done once while the port stays held by the
    // same program (or by one that cannot be found), not on every probe.
    const QString Path = PortDevicePath(Name);
    for (const TPortFault &F : Before) {
        const bool HolderStays =
            F.HolderPid == 0 || QFileInfo::exists(QStringLiteral("/proc/%1").arg(F.HolderPid));
        if (F.Port == Path && F.Kind == TPortFault::Busy && HolderStays && PortAccessible(Name)) {
            Faults << F;
            return;
        }
    }
    Faults << DiagnosePortFault(Name);
}

void TComPortWin::Close()
{
    if (Port->isOpen())
        Port->close();
    Port->clearError();
}

QString TComPortWin::OpenPortName() const
{
    return Port->isOpen() ? Port->portName() : QString();
}

bool TComPortWin::hungUp() const
{
    // A pseudo-terminal reports its far end going as a read error, a USB port as a
    // resource error.
    const QSerialPort::SerialPortError E = Port->error();
    return !Port->isOpen() || E == QSerialPort::ReadError || E == QSerialPort::ResourceError;
}

bool TComPortWin::identifies()
{
    return TPacketParser::IdentifiedModel(Exchange(QLatin1String(TPacketParser::kIdentifyFrame), true))
        != DvcModel::None;
}

void TComPortWin::dropPendingInput()
{
    // Whatever came after an earlier exchange gave up (the late tail of a torn reply)
    // belongs to that one: read it off the line and drop it.
    // Bounded: a line that chatters on is given up by the exchange's own limits.
    Port->clearError();
    for (int I = 0; I < kMaxDropReads && Port->waitForReadyRead(0); ++I)
        Port->readAll();
    Port->readAll();
    Port->clear(QSerialPort::Input);
    Port->clearError();
}

QString TComPortWin::Exchange(const QString &Text, bool ShortWait)
{
    if (!Port->isOpen())
        return QString();

    dropPendingInput();
    Port->write(DeviceBytes(Text));

    const int Limit = ShortWait ? kShortIdleMs : kLongIdleMs;
    TReplyFrame Frame(TReplyFrame::kUsbEnd);
    QElapsedTimer Quiet;
    QElapsedTimer Total;
    Quiet.start();
    Total.start();
    for (;;) {
        if (CutShortNow())
            return QString();
        // Waits for the rest of the silence allowed, in slices so that a stop is seen.
        const qint64 Left = Limit - Quiet.elapsed();
        if (Left <= 0)
            break;
        Port->waitForReadyRead(int(qMin<qint64>(Left, kCutShortSliceMs)));
        const QByteArray Got = Port->readAll();
        if (Got.isEmpty()) {
            // A line that hangs up before the reply's end (a plug pulled mid-reply) brought
            // a torn piece, not a value: "#12" cut from "#123\r\n" must not read as 12.
            if (hungUp())
                return QString();
            continue;
        }
        if (Frame.Take(Got))
            return DeviceString(Frame.Bytes());
        // Endless chatter is no reply: the link then treats the device as silent.
        if (Frame.Bytes().size() + Frame.Dropped() >= MaxReplyChars || Total.hasExpired(MaxReplyMs))
            return QString();
        Quiet.start();
    }
    // Silence before the reply's end: the rest may still come, but too late to be this
    // reply; the next exchange drops it.
    return QString();
}
