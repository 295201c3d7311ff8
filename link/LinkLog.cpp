#include "link/LinkLog.h"

#include "link/DeviceText.h"
#include "link/FileAccess.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutexLocker>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TLinkLog *LinkLog = nullptr;

namespace {

constexpr mode_t kOwnerOnly = 0600;

/// A request frame taken apart: "#", the command, an optional space, the payload, and the
/// line end. Only what masking needs is told apart: the writes and the read.
struct TFrame {
    QString Head;    ///< "#" and the command with its space
    QString Cmd;     ///< "W", "FW", "GS", "R", or empty for every other command
    QString Payload; ///< what follows, without the line end
    QString End;     ///< "\r", "\r\n" or nothing
};

TFrame split(const QString &Frame)
{
    TFrame F;
    QString Text = Frame;
    while (Text.endsWith(QLatin1Char('\r')) || Text.endsWith(QLatin1Char('\n'))) {
        F.End.prepend(Text.back());
        Text.chop(1);
    }
    const int Start = Text.startsWith(QLatin1Char('#')) ? 1 : 0;
    const QStringView Rest = QStringView(Text).mid(Start);
    // The two-letter commands first: "GR" and the like are no read.
    for (const char *Code : {"FW", "GS", "W", "R"}) {
        if (Rest.startsWith(QLatin1String(Code))) {
            F.Cmd = QLatin1String(Code);
            break;
        }
    }
    if (Rest.startsWith(QLatin1String("GR")) || F.Cmd.isEmpty()) {
        F.Cmd.clear();
        F.Head = Text;
        return F;
    }
    int Body = Start + F.Cmd.size();
    if (QStringView(Text).mid(Body).startsWith(QLatin1Char(' ')))
        ++Body;
    F.Head = Text.left(Body);
    F.Payload = Text.mid(Body);
    return F;
}

QString nameOf(const QString &Payload)
{
    return Payload.section(QLatin1Char(' '), 0, 0);
}

QString masked()
{
    return QLatin1String(TLinkLog::kMasked);
}

/// What the user is told when the log cannot be written. Making a file, a missing name is
/// its folder's, and a refusal is one to write there.
QString openProblem(int Error)
{
    switch (Error) {
    case ENOENT:
        return QStringLiteral("нет такой папки");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись");
    default:
        return SystemErrorText(Error);
    }
}

} // namespace

std::unique_ptr<TLinkLog> TLinkLog::Open(const QString &Path, TSecretTest Secret, QString *Error)
{
    const auto fail = [&](const QString &Why) {
        if (Error)
            *Error = Path + QStringLiteral(": ") + Why;
        return std::unique_ptr<TLinkLog>();
    };
    if (Path == QLatin1String("-"))
        return std::unique_ptr<TLinkLog>(new TLinkLog(STDERR_FILENO, false, std::move(Secret)));

    // A FIFO or a device is no log file; a FIFO without a reader is refused rather than
    // waited for.
    int Fd = -1;
    int Errno = 0;
    switch (OpenRegularForAppend(Path, kOwnerOnly, Fd, Errno)) {
    case TAppendOpen::NotRegular:
        return fail(QFileInfo(Path).isDir() ? openProblem(EISDIR) : QStringLiteral("не обычный файл"));
    case TAppendOpen::Failed:
        return fail(openProblem(Errno));
    case TAppendOpen::Opened:
        break;
    }
    const int Flags = ::fcntl(Fd, F_GETFL);
    if (Flags >= 0)
        ::fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK);
    return std::unique_ptr<TLinkLog>(new TLinkLog(Fd, true, std::move(Secret)));
}

TLinkLog::TLinkLog(int Fd, bool OwnsFd, TSecretTest Secret)
    : Fd(Fd), OwnsFd(OwnsFd), Secret(std::move(Secret))
{
    LinkLog = this;
}

TLinkLog::~TLinkLog()
{
    if (LinkLog == this)
        LinkLog = nullptr;
    if (OwnsFd)
        ::close(Fd);
}

bool TLinkLog::secretName(const QString &Name) const
{
    return Secret && Secret(Name);
}

QString TLinkLog::MaskedRequest(const QString &Frame) const
{
    const TFrame F = split(Frame);
    if (F.Cmd.isEmpty() || F.Cmd == QLatin1String("R"))
        return Frame;
    // Encrypted: the cipher text shows nothing useful and is not for anyone's eyes.
    if (F.Payload.startsWith(QLatin1Char('$')))
        return F.Head + QLatin1Char('$') + masked() + F.End;
    const QString Name = nameOf(F.Payload);
    if (Name == QLatin1String("WFI")) {
        // A WiFi join: the network's key is its last field.
        const int Key = F.Payload.lastIndexOf(QLatin1String(",\""));
        const QString Kept = Key > Name.size() ? F.Payload.left(Key) : Name;
        return F.Head + Kept + QStringLiteral(",\"") + masked() + QLatin1Char('"') + F.End;
    }
    if (secretName(Name) && F.Payload.size() > Name.size())
        return F.Head + Name + QLatin1Char(' ') + masked() + F.End;
    return Frame;
}

QString TLinkLog::MaskedReply(const QString &Reply, const QString &Request) const
{
    QString Text = Reply;
    QString End;
    while (Text.endsWith(QLatin1Char('\r')) || Text.endsWith(QLatin1Char('\n'))) {
        End.prepend(Text.back());
        Text.chop(1);
    }
    const TFrame F = split(Request);
    if (F.Cmd == QLatin1String("R") && secretName(nameOf(F.Payload)) && !Text.isEmpty()) {
        const bool Hash = Text.startsWith(QLatin1Char('#'));
        return (Hash ? QStringLiteral("#") : QString()) + masked() + End;
    }
    const int Dollar = Text.indexOf(QLatin1Char('$'));
    if (Dollar >= 0)
        return Text.left(Dollar + 1) + masked() + End;
    return Reply;
}

void TLinkLog::Sent(const char *Link, const QString &Frame)
{
    line(Link, "->", MaskedRequest(Frame));
}

void TLinkLog::Received(const char *Link, const QString &Reply, const QString &Request)
{
    line(Link, "<-", Reply.isEmpty() ? QStringLiteral("(нет ответа)") : MaskedReply(Reply, Request));
}

void TLinkLog::Note(const char *Link, const QString &Text)
{
    line(Link, "--", Text);
}

void TLinkLog::line(const char *Link, const char *Arrow, const QString &Text)
{
    const QString Time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    const QByteArray Line = (Time + QLatin1Char(' ') + QLatin1String(Link) + QLatin1Char(' ') + QLatin1String(Arrow)
                             + QLatin1Char(' ') + ControlCharsVisible(Text) + QLatin1Char('\n'))
                                .toUtf8();
    QMutexLocker Lock(&Mutex);
    // A full disk loses log lines, never the session.
    WriteAllBytes(Fd, Line);
}
