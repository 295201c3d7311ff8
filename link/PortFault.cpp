#include "link/PortFault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where serial programs leave their lock files ("LCK..ttyUSB0"), the first one in use.
const char *const kLockFolders[] = {"/run/lock", "/var/lock", "/var/spool/lock", "/var/spool/uucp", "/tmp"};
constexpr qint64 kMaxLockBytes = 256;

QString programOf(qint64 Pid)
{
    QFile F(QStringLiteral("/proc/%1/comm").arg(Pid));
    if (!F.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(F.read(kMaxLockBytes)).trimmed();
}

/// A process other than this one with the device open, found by its descriptors.
qint64 pidWithOpen(const QString &Path)
{
    const QString Target = QFileInfo(Path).canonicalFilePath();
    const qint64 Self = ::getpid();
    const QStringList Pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &P : Pids) {
        bool Number = false;
        const qint64 Pid = P.toLongLong(&Number);
        if (!Number || Pid == Self)
            continue;
        const QDir Fds(QStringLiteral("/proc/%1/fd").arg(Pid));
        for (const QFileInfo &Fd : Fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            if (Fd.symLinkTarget() == Target)
                return Pid;
        }
    }
    return 0;
}

/// The process named in the port's lock file; the first number in it, as both the old
/// UUCP form (the PID in ten columns) and Qt's form (the PID on the first line) have it.
qint64 pidFromLock(const QString &Path)
{
    QString Name = Path;
    if (Name.startsWith(QLatin1String("/dev/")))
        Name.remove(0, 5);
    Name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char *Folder : kLockFolders) {
        QFile F(QDir(QLatin1String(Folder)).filePath(QStringLiteral("LCK..") + Name));
        if (!F.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> Words = F.read(kMaxLockBytes).simplified().split(' ');
        bool Number = false;
        const qint64 Pid = Words.value(0).toLongLong(&Number);
        if (Number && Pid > 0 && Pid != ::getpid())
            return Pid;
    }
    return 0;
}

} // namespace

QString PortDevicePath(const QString &Port)
{
    return Port.contains(QLatin1Char('/')) ? Port : QStringLiteral("/dev/") + Port;
}

bool PortAccessible(const QString &Port)
{
    return ::access(QFile::encodeName(PortDevicePath(Port)).constData(), R_OK | W_OK) == 0;
}

TPortFault DiagnosePortFault(const QString &Port)
{
    TPortFault F;
    F.Port = PortDevicePath(Port);
    const QByteArray Name = QFile::encodeName(F.Port);
    if (!PortAccessible(Port)) {
        F.Kind = TPortFault::NoPermission;
        struct stat St {};
        if (::stat(Name.constData(), &St) == 0 && St.st_gid != 0) {
            if (const group *G = ::getgrgid(St.st_gid))
                F.Group = QString::fromLocal8Bit(G->gr_name);
        }
        return F;
    }
    F.Kind = TPortFault::Busy;
    F.HolderPid = pidWithOpen(F.Port);
    if (F.HolderPid == 0)
        F.HolderPid = pidFromLock(F.Port);
    if (F.HolderPid != 0)
        F.Holder = programOf(F.HolderPid);
    return F;
}
