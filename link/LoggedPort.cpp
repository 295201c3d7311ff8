/*
 * Wraps a serial port so that its openings, faults and exchanges reach the link log, while callers
 * get the wrapped port's results unchanged.
 */
#include "link/LoggedPort.h"

#include "link/LinkLog.h"

namespace {

const char kLink[] = "USB";

QString faultNote(const TPortFault &F)
{
    QString Text = F.Port + (F.Kind == TPortFault::Busy ? QStringLiteral(": занят") : QStringLiteral(": нет доступа"));
    if (!F.Holder.isEmpty())
        Text += QStringLiteral(" (%1, PID %2)").arg(F.Holder).arg(F.HolderPid);
    if (!F.Group.isEmpty())
        Text += QStringLiteral(" (группа %1)").arg(F.Group);
    return Text;
}

} // namespace

// Log is borrowed and used without a null check, so it must outlive this object.
TLoggedPort::TLoggedPort(std::unique_ptr<TComPort> Port, TLinkLog *Log)
    : Port(std::move(Port)), Log(Log)
{
}

bool TLoggedPort::Open()
{
    const bool Now = Port->Open();
    const QList<TPortFault> F = Port->OpenFaults();
    // Repeated calls note only a changed list; an empty one is stored too, so a fault that clears
    // and returns is noted again.
    if (F != Faults) {
        Faults = F;
        for (const TPortFault &One : Faults)
            Log->Note(kLink, faultNote(One));
    }
    if (Now && !Opened)
        Log->Note(kLink, QStringLiteral("порт открыт"));
    Opened = Now;
    return Now;
}

void TLoggedPort::Close()
{
    if (Opened)
        Log->Note(kLink, QStringLiteral("порт закрыт"));
    Opened = false;
    Port->Close();
}

QString TLoggedPort::Exchange(const QString &Text, bool ShortWait)
{
    Log->Sent(kLink, Text);
    const QString Reply = Port->Exchange(Text, ShortWait);
    // The request goes along because it decides whether the reply is masked as a secret.
    Log->Received(kLink, Reply, Text);
    return Reply;
}
