#pragma once

#include <QByteArray>
#include <QString>

// How the program touches the files an installer names or keeps: only regular files are
// read, and never more than a bound; a save replaces only a regular file (or makes a new
// one), whole or not at all, and says in words why it could not. A FIFO, a device node or a
// link to one is neither read nor replaced: reading one could block for ever or never end,
// and replacing one (as root, /dev/null) breaks the system.

/// How a bounded read came out.
enum class TFileRead {
    Read,       ///< the whole file is in the bytes
    Missing,    ///< there is no such file
    NotRegular, ///< a FIFO, a device, a folder or a link to one: not opened for reading
    TooLarge,   ///< larger than the bound: not read
    Failed,     ///< the system refused (Error says why)
};

/// Reads a regular file of at most MaxBytes. A FIFO is opened without waiting for a writer
/// and refused, as is anything else that is not a regular file once links are followed.
/// Error gets a sentence for the installer when the outcome is not Read.
TFileRead ReadRegularFile(const QString &Path, qint64 MaxBytes, QByteArray &Out, QString *Error = nullptr);

/// How opening a file for appending came out.
enum class TAppendOpen {
    Opened,     ///< Fd is the file's, open for writing at its end
    NotRegular, ///< a FIFO, a device, a folder or a link to one: refused without blocking
    Failed,     ///< the system refused (Errno says why)
};

/// Opens a regular file for appending, made with Mode (before the umask) if it is new. A
/// special file is refused unopened, or, should one take the file's place meanwhile, by its
/// type once open; a FIFO nobody reads never holds the caller.
TAppendOpen OpenRegularForAppend(const QString &Path, int Mode, int &Fd, int &Errno);

/// Writes all of Bytes to the descriptor, going on after interruptions; false (errno set)
/// when the system writes no more.
bool WriteAllBytes(int Fd, const QByteArray &Bytes);

/// Who may read a saved file.
enum class TFileSecrecy {
    Ordinary, ///< a new file as the user's umask makes it; an existing one keeps its mode
    OwnerOnly ///< holds secrets: created 0600; an existing one keeps its mode only if no looser
};

/// Why a file could not be saved at Path, checked before anything is read for it: the path
/// names something that is not a regular file, or its folder is missing or not writable.
/// Empty when a save may go ahead.
QString SaveTargetProblem(const QString &Path);

/// Writes the bytes as the whole new content of Path, through a temporary file in the same
/// folder renamed over it, so the old content stays if anything fails. A link to a regular
/// file has its target replaced. False with a sentence in Error (the system's cause of a
/// failure named, "на диске нет свободного места"). Notice, when given, says what the
/// installer should know of a save that worked (a mode made tighter).
bool SaveFileWhole(const QString &Path, const QByteArray &Bytes, TFileSecrecy Secrecy, QString *Error,
                   QString *Notice = nullptr);

/// The system's error number in words for the installer.
QString SystemErrorText(int Errno);
