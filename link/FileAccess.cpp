/*
 * Reads, appends to and replaces files named by a path, and turns the failures into Russian
 * sentences. A save runs in a fixed order: the path is followed to its real target, the folder is
 * checked, the bytes go to a temporary file beside the target, the target is looked up again, and
 * a rename puts the new content in place. Reads and appends look at the file type before opening
 * and again on the open descriptor, since the path may change in between. The code shares no state
 * between calls; errno carries the cause from the system calls to the text, so it is taken before
 * other calls can overwrite it. Outside Unix the same functions are built on QFile, QFileInfo and
 * QSaveFile.
 */
#include "link/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

namespace {

const QString kNotRegular = QStringLiteral("это не обычный файл (устройство, канал или ссылка на них)");
// Only a name clash uses up a try; any other error ends createTemp at once.
constexpr int kTempNameTries = 16;
// Counts the lstat calls in resolveTarget, the last of which must find the file itself: 15 links
// in a row still resolve, while a 16th uses up the loop and gives ELOOP.
constexpr int kMaxLinkDepth = 16;

// Returns false so that a check can report and leave in one statement. Error may be null, and the
// text is then dropped.
bool fail(QString *Error, const QString &Text)
{
    if (Error)
        *Error = Text;
    return false;
}

QString writeFailed(int Errno)
{
    return QStringLiteral("Не удалось записать файл: ") + SystemErrorText(Errno);
}

QString notRegularToSave()
{
    return QStringLiteral("Сохранение отменено: ") + kNotRegular +
           QStringLiteral(". Выберите обычный файл или новое имя");
}

#ifdef Q_OS_UNIX

// System calls take bytes, so paths are encoded once here and stay bytes until shown() turns them
// back for a message.
QByteArray native(const QString &Path)
{
    return QFile::encodeName(Path);
}

QString shown(const QByteArray &Path)
{
    return QDir::toNativeSeparators(QFile::decodeName(Path));
}

// Expects an absolute path: "/a/b" gives "/a", while "/b" has its slash at 0 and gives "/" rather
// than an empty name.
QByteArray folderOf(const QByteArray &Path)
{
    const int Slash = Path.lastIndexOf('/');
    return Slash <= 0 ? QByteArray("/") : Path.left(Slash);
}

/// What a save at Path really replaces: a link followed to its end, which is a regular
/// file or nothing yet. False (with the reason) for anything else.
bool resolveTarget(const QString &Path, QByteArray &Target, QString *Error)
{
    // Made absolute first, because folderOf needs a slash to cut at and a relative link is
    // resolved against the folder of its path.
    Target = native(QFileInfo(Path).absoluteFilePath());
    // lstat looks at the link itself, so each pass either settles on a file or free name, or
    // follows exactly one link.
    for (int Depth = 0; Depth < kMaxLinkDepth; ++Depth) {
        struct stat St {};
        if (::lstat(Target.constData(), &St) != 0) {
            // A free name is a valid target, and so is a link that points to nothing yet: the save
            // then creates the file the link names. A missing folder also ends here and is told
            // apart later by folderWritable.
            if (errno == ENOENT)
                return true;
            return fail(Error, QStringLiteral("Нельзя сохранить файл: ") + SystemErrorText(errno));
        }
        if (S_ISREG(St.st_mode))
            return true;
        if (!S_ISLNK(St.st_mode))
            return fail(Error, notRegularToSave());
        char Buf[PATH_MAX];
        const ssize_t N = ::readlink(Target.constData(), Buf, sizeof Buf);
        if (N <= 0)
            return fail(Error, QStringLiteral("Нельзя сохранить файл: ") + SystemErrorText(errno));
        // readlink adds no terminating zero, so the length it returned bounds the copy.
        QByteArray Next(Buf, int(N));
        // A relative link counts from the folder holding the link, not from the working directory:
        // "/home/u/a" linking to "../b" becomes "/home/u/../b".
        Target = Next.startsWith('/') ? Next : folderOf(Target) + '/' + Next;
    }
    return fail(Error, QStringLiteral("Нельзя сохранить файл: ") + SystemErrorText(ELOOP));
}

// Checks the folder and not the target file, since the save creates and renames entries in the
// folder and never writes into the old file.
bool folderWritable(const QByteArray &Folder, QString *Error)
{
    struct stat St {};
    if (::stat(Folder.constData(), &St) != 0) {
        if (errno == ENOENT)
            return fail(Error, QStringLiteral("Папка не существует: ") + shown(Folder));
        return fail(Error, QStringLiteral("Нельзя сохранить в папку %1: %2").arg(shown(Folder), SystemErrorText(errno)));
    }
    if (!S_ISDIR(St.st_mode))
        return fail(Error, QStringLiteral("Это не папка: ") + shown(Folder));
    // Adding or renaming an entry needs both write and search permission on the folder.
    if (::access(Folder.constData(), W_OK | X_OK) != 0)
        return fail(Error, QStringLiteral("Нельзя сохранить в папку %1: %2").arg(shown(Folder), SystemErrorText(errno)));
    return true;
}

/// A new file beside the target, only this program's: created, never an existing one.
int createTemp(const QByteArray &Target, mode_t Mode, QByteArray &Temp)
{
    const QByteArray Folder = folderOf(Target);
    const QByteArray Name = Target.mid(Target.lastIndexOf('/') + 1);
    for (int Try = 0; Try < kTempNameTries; ++Try) {
        // The name starts with a dot and stays in the target's folder, so the later rename never
        // has to cross file systems: "/d/x.cfg" gives something like "/d/.x.cfg.1a2b3c.tmp".
        Temp = Folder + "/." + Name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
        // O_EXCL makes creation fail if the name is taken, even by a link, so no other file is
        // ever opened or truncated. On failure errno is left for the caller.
        const int Fd = ::open(Temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, Mode);
        if (Fd >= 0 || errno != EEXIST)
            return Fd;
    }
    return -1;
}

/// Whether Path names something other than a regular file, links followed. Such a thing is
/// never opened: opening alone does something to some devices (a watchdog, a modem line).
bool special(const QByteArray &Path)
{
    struct stat St {};
    // A path that stat cannot reach counts as not special, so the open that follows reports the
    // real error, or creates the file when appending.
    return ::stat(Path.constData(), &St) == 0 && !S_ISREG(St.st_mode);
}

/// The mode the saved file gets (-1: as created), and what the installer is told of it.
int savedMode(const QByteArray &Target, TFileSecrecy Secrecy, QString *Notice)
{
    // Must run before the rename, while the old file and its mode are still there to be read.
    struct stat St {};
    if (::stat(Target.constData(), &St) != 0)
        return -1;
    const int Mode = int(St.st_mode & 07777);
    // The mask finds permission bits beyond owner read and write. For secrets, 0400 leaves nothing
    // and is kept; 0644 leaves 0044 and is cut to 0600, with the notice showing the old mode in
    // octal as 644.
    if (Secrecy == TFileSecrecy::Ordinary || (Mode & ~0600) == 0)
        return Mode;
    if (Notice)
        *Notice = QStringLiteral("Файл содержит пароли и ключи: доступ к нему оставлен только владельцу "
                                 "(права %1 заменены на 600)")
                      .arg(Mode, 3, 8, QLatin1Char('0'));
    return 0600;
}

#endif

} // namespace

QString SystemErrorText(int Errno)
{
    // Known causes get a fixed wording; the rest fall back on the system's own text with the
    // number added, so that no error comes out empty.
    switch (Errno) {
    case ENOSPC:
        return QStringLiteral("на диске нет свободного места");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("превышена дисковая квота");
#endif
    case EROFS:
        return QStringLiteral("файловая система доступна только для чтения");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав доступа");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    case EFBIG:
        return QStringLiteral("файл слишком велик для этой файловой системы");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case ENOENT:
        return QStringLiteral("нет такого файла или папки");
    case ENOTDIR:
        return QStringLiteral("часть пути не является папкой");
    case EISDIR:
        return QStringLiteral("это папка, а не файл");
    case ELOOP:
        return QStringLiteral("слишком много символических ссылок");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("открыто слишком много файлов");
    default:
        return QString::fromLocal8Bit(std::strerror(Errno)) + QStringLiteral(" (ошибка %1)").arg(Errno);
    }
}

#ifdef Q_OS_UNIX

// Continues from Done after a short write: of 10 bytes with 4 taken, the next call offers 6 from
// offset 4. Empty input succeeds without any write.
bool WriteAllBytes(int Fd, const QByteArray &Bytes)
{
    qint64 Done = 0;
    while (Done < Bytes.size()) {
        const ssize_t N = ::write(Fd, Bytes.constData() + Done, size_t(Bytes.size() - Done));
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0) {
            // A write of 0 bytes sets no errno, so one is supplied for the caller's message, and
            // the loop cannot spin without progress.
            if (N == 0)
                errno = EIO;
            return false;
        }
        Done += N;
    }
    return true;
}

// MaxBytes + 1 has to fit in an int, as the buffer is sized with one. Out holds data only when the
// outcome is Read; it is emptied at the start and again on every other outcome.
TFileRead ReadRegularFile(const QString &Path, qint64 MaxBytes, QByteArray &Out, QString *Error)
{
    Out.clear();
    if (special(native(Path))) {
        fail(Error, QStringLiteral("Файл не прочитан: ") + kNotRegular);
        return TFileRead::NotRegular;
    }
    // Without waiting: should a FIFO take the file's place meanwhile, opening it for reading
    // would block until a writer came. What was opened is checked once more.
    const int Fd = ::open(native(Path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0) {
        // Kept in a variable because building the message may change errno before the outcome is
        // chosen from it.
        const int E = errno;
        fail(Error, QStringLiteral("Не удалось открыть файл: ") + SystemErrorText(E));
        return E == ENOENT ? TFileRead::Missing : TFileRead::Failed;
    }
    struct stat St {};
    TFileRead Outcome = TFileRead::Read;
    // Asks about the descriptor and not the path, so the answer is about the very file that will
    // be read.
    if (::fstat(Fd, &St) != 0) {
        fail(Error, QStringLiteral("Не удалось открыть файл: ") + SystemErrorText(errno));
        Outcome = TFileRead::Failed;
    } else if (!S_ISREG(St.st_mode)) {
        fail(Error, QStringLiteral("Файл не прочитан: ") + kNotRegular);
        Outcome = TFileRead::NotRegular;
    } else if (St.st_size > MaxBytes) {
        Outcome = TFileRead::TooLarge;
    } else {
        // The size may have grown since: never more than one byte past the bound is read.
        Out.resize(int(qMin<qint64>(St.st_size, MaxBytes) + 1));
        qint64 Got = 0;
        for (;;) {
            if (Got == Out.size()) {
                // A full buffer within the bound means there may be more. Growth goes 1, 3, 7, 15
                // for a file reporting size 0, capped at MaxBytes + 1. The new size is always
                // above Got, so read is never asked for 0 bytes, which would look like the end of
                // the file.
                if (Got > MaxBytes)
                    break;
                Out.resize(int(qMin<qint64>(Got * 2 + 1, MaxBytes + 1)));
            }
            const ssize_t N = ::read(Fd, Out.data() + Got, size_t(Out.size() - Got));
            if (N < 0 && errno == EINTR)
                continue;
            if (N < 0) {
                fail(Error, QStringLiteral("Не удалось прочитать файл: ") + SystemErrorText(errno));
                Outcome = TFileRead::Failed;
                break;
            }
            if (N == 0)
                break;
            Got += N;
        }
        Out.resize(int(Got));
        // One byte past the bound proves the file is too large: with MaxBytes 1000, Got reaches
        // 1001 and reading stops there.
        if (Outcome == TFileRead::Read && Got > MaxBytes)
            Outcome = TFileRead::TooLarge;
    }
    ::close(Fd);
    if (Outcome == TFileRead::TooLarge)
        fail(Error, QStringLiteral("Файл не прочитан: он слишком большой"));
    if (Outcome != TFileRead::Read)
        Out.clear();
    return Outcome;
}

// The caller owns Fd, and must close it, only when Opened is returned; otherwise it stays -1.
// Errno stays 0 when the type check alone refuses the file.
TAppendOpen OpenRegularForAppend(const QString &Path, int Mode, int &Fd, int &Errno)
{
    Fd = -1;
    Errno = 0;
    const QByteArray Name = native(Path);
    if (special(Name))
        return TAppendOpen::NotRegular;
    // A FIFO without a reader fails at once (ENXIO) instead of blocking; one with a reader,
    // and any device, is refused by its type before a byte is written.
    const int Opened =
        ::open(Name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode_t(Mode));
    if (Opened < 0) {
        Errno = errno;
        return Errno == ENXIO ? TAppendOpen::NotRegular : TAppendOpen::Failed;
    }
    struct stat St {};
    if (::fstat(Opened, &St) != 0 || !S_ISREG(St.st_mode)) {
        ::close(Opened);
        return TAppendOpen::NotRegular;
    }
    Fd = Opened;
    return TAppendOpen::Opened;
}

// Runs the same two checks as SaveFileWhole, which repeats them because the answer may no longer
// hold by the time of the save.
QString SaveTargetProblem(const QString &Path)
{
    QString Error;
    QByteArray Target;
    if (!resolveTarget(Path, Target, &Error) || !folderWritable(folderOf(Target), &Error))
        return Error;
    return QString();
}

bool SaveFileWhole(const QString &Path, const QByteArray &Bytes, TFileSecrecy Secrecy, QString *Error, QString *Notice)
{
    QByteArray Target;
    if (!resolveTarget(Path, Target, Error) || !folderWritable(folderOf(Target), Error))
        return false;
    QString Told;
    const int Mode = savedMode(Target, Secrecy, &Told);
    QByteArray Temp;
    // Created private when it will hold secrets, so they are never readable by others even
    // for a moment; otherwise the umask decides, as for any new file.
    const int Fd = createTemp(Target, Secrecy == TFileSecrecy::OwnerOnly ? 0600 : 0666, Temp);
    if (Fd < 0)
        return fail(Error, writeFailed(errno));
    // fchmod comes after creation because open filters its mode through the umask. fsync comes
    // before the rename, so the new name does not point to content the disk has not yet received.
    bool Ok = WriteAllBytes(Fd, Bytes) && (Mode < 0 || ::fchmod(Fd, mode_t(Mode)) == 0) && ::fsync(Fd) == 0;
    // Taken before close, which may set its own errno. A close error counts only if everything
    // before it worked, so the first cause is the one reported.
    int Errno = errno;
    if (::close(Fd) != 0 && Ok) {
        Ok = false;
        Errno = errno;
    }
    if (!Ok) {
        ::unlink(Temp.constData());
        return fail(Error, writeFailed(Errno));
    }
    // The target may have changed while the bytes were written: check it once more.
    QByteArray Now;
    QString Changed;
    // Changed stays empty when the path still resolves but to a different target, and the general
    // refusal is used then.
    if (!resolveTarget(Path, Now, &Changed) || Now != Target) {
        ::unlink(Temp.constData());
        return fail(Error, Changed.isEmpty() ? notRegularToSave() : Changed);
    }
    // The rename swaps old content for new in one step, so a reader sees one or the other and
    // never a part.
    if (::rename(Temp.constData(), Target.constData()) != 0) {
        Errno = errno;
        ::unlink(Temp.constData());
        return fail(Error, writeFailed(Errno));
    }
    // Set only once the save has worked; an empty Told also clears text left from an earlier call.
    if (Notice)
        *Notice = Told;
    return true;
}

#else

// Elsewhere the checks rest on Qt's view of the file.

bool WriteAllBytes(int, const QByteArray &)
{
    errno = ENOSYS;
    return false;
}

TAppendOpen OpenRegularForAppend(const QString &, int, int &Fd, int &Errno)
{
    // Descriptors are a POSIX matter; nothing here writes through them.
    Fd = -1;
    Errno = ENOSYS;
    return TAppendOpen::Failed;
}

TFileRead ReadRegularFile(const QString &Path, qint64 MaxBytes, QByteArray &Out, QString *Error)
{
    Out.clear();
    const QFileInfo Info(Path);
    if (!Info.exists()) {
        fail(Error, QStringLiteral("Не удалось открыть файл: ") + SystemErrorText(ENOENT));
        return TFileRead::Missing;
    }
    if (!Info.isFile()) {
        fail(Error, QStringLiteral("Файл не прочитан: ") + kNotRegular);
        return TFileRead::NotRegular;
    }
    QFile F(Path);
    if (!F.open(QIODevice::ReadOnly)) {
        fail(Error, QStringLiteral("Не удалось открыть файл: ") + F.errorString());
        return TFileRead::Failed;
    }
    // Asks for one byte more than allowed, so a file above the bound is noticed without reading
    // all of it.
    Out = F.read(MaxBytes + 1);
    if (Out.size() > MaxBytes) {
        Out.clear();
        fail(Error, QStringLiteral("Файл не прочитан: он слишком большой"));
        return TFileRead::TooLarge;
    }
    return TFileRead::Read;
}

QString SaveTargetProblem(const QString &Path)
{
    // QFileInfo follows links, so a link to a regular file passes and a folder is refused. A name
    // that does not exist yet goes on to the folder checks.
    const QFileInfo Info(Path);
    if (Info.exists() && !Info.isFile())
        return notRegularToSave();
    const QFileInfo Folder(Info.absolutePath());
    if (!Folder.isDir())
        return QStringLiteral("Папка не существует: ") + QDir::toNativeSeparators(Folder.filePath());
    if (!Folder.isWritable())
        return QStringLiteral("Нельзя сохранить в папку %1: %2")
            .arg(QDir::toNativeSeparators(Folder.filePath()), SystemErrorText(EACCES));
    return QString();
}

bool SaveFileWhole(const QString &Path, const QByteArray &Bytes, TFileSecrecy Secrecy, QString *Error, QString *Notice)
{
    const QString Problem = SaveTargetProblem(Path);
    if (!Problem.isEmpty())
        return fail(Error, Problem);
    // QSaveFile writes to a temporary file and replaces the target only in commit(); a return
    // before that leaves the old content in place.
    QSaveFile File(Path);
    if (!File.open(QIODevice::WriteOnly))
        return fail(Error, QStringLiteral("Не удалось создать файл: ") + File.errorString());
    if (Secrecy == TFileSecrecy::OwnerOnly)
        File.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (File.write(Bytes) != Bytes.size() || !File.commit())
        return fail(Error, QStringLiteral("Не удалось записать файл: ") + File.errorString());
    if (Notice)
        Notice->clear();
    return true;
}

#endif
