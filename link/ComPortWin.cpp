#include "link/ComPortWin.h"

#include "link/DeviceText.h"
#include "link/LinkTypes.h"
#include "link/PacketParser.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTextCodec>

namespace {

const char kReplyEnd[] = "\r\n";

} // namespace

TComPortWin::TComPortWin()
    : SystemPorts(true)
    , Port(new QSerialPort)
    , Codec(DeviceCodec())
{
}

TComPortWin::TComPortWin(const QStringList &PortNames, bool WithSystemPorts)
    : SystemPorts(WithSystemPorts)
    , Names(PortNames)
    , Port(new QSerialPort)
    , Codec(DeviceCodec())
{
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
    const QList<QSerialPortInfo> Infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &Info : Infos) {
        if (!Info.hasVendorIdentifier())
            continue;
        // A port also given by path is tried once.
        if (!List.contains(Info.portName()) && !List.contains(Info.systemLocation()))
            List << Info.portName();
    }
    return List;
}

bool TComPortWin::Open()
{
    if (Port->isOpen())
        return true;
    const QStringList List = Candidates();
    for (const QString &Name : List) {
        Port->setPortName(Name);
        if (!Port->open(QIODevice::ReadWrite)) {
            Port->clearError();
            continue;
        }
        if (identifies())
            return true;
        Close();
    }
    return false;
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

QString TComPortWin::Exchange(const QString &Text, bool ShortWait)
{
    if (!Port->isOpen())
        return QString();

    // Bytes that came after an earlier exchange gave up belong to that one, not to this.
    Port->clear(QSerialPort::Input);
    Port->clearError();
    Port->write(Text.toLatin1());

    const int Limit = ShortWait ? kShortIdleMs : kLongIdleMs;
    QString Reply;
    int Quiet = 0;
    QElapsedTimer Total;
    Total.start();
    while (Quiet < Limit) {
        Port->waitForReadyRead(kSliceMs);
        const QByteArray Got = Port->readAll();
        if (Got.isEmpty()) {
            // A line that hangs up before the reply's end (a plug pulled mid-reply) brought
            // a torn piece, not a value: "#12" cut from "#123\r\n" must not read as 12.
            if (hungUp())
                return QString();
            Quiet += kSliceMs;
            continue;
        }
        Reply += Codec->toUnicode(Got);
        if (Reply.endsWith(QLatin1String(kReplyEnd)))
            break;
        // Endless chatter is no reply: the link then treats the device as silent.
        if (Reply.size() >= MaxReplyChars || Total.hasExpired(MaxReplyMs))
            return QString();
        Quiet = kSliceMs;
    }
    return Reply;
}
