/*
 * Keeps a log of confirmed parameter writes for each device, as one JSON object per line: a header
 * first, then the changes. Open loads the device's file into sessions in memory; OnWriteConfirmed
 * appends each change to the file and, once that succeeds, to memory. FileState links the two:
 * only NoFile and Readable let a change be written, while the other states stop recording until
 * the next Open and give Problem its text. A session is a run of adjacent entries with the same
 * id.
 */
#include "model/ChangeHistory.h"

#include "link/FileAccess.h"
#include "model/Catalogues.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString kFormatKey = QStringLiteral("format");
const QString kVersionKey = QStringLiteral("version");
const QString kModelKey = QStringLiteral("model");
const QString kSerialKey = QStringLiteral("serial");
const QString kSessionKey = QStringLiteral("session");
const QString kTimeKey = QStringLiteral("time");
const QString kCmdKey = QStringLiteral("cmd");
const QString kOldKey = QStringLiteral("old");
const QString kNewKey = QStringLiteral("new");
const QString kSecretKey = QStringLiteral("secret");

QString timeText(const QDateTime &T)
{
    return T.toUTC().toString(Qt::ISODateWithMs);
}

// Compact JSON escapes line feeds inside strings, so an object takes exactly one line and
// readLines can split at '\n'.
QByteArray lineOf(const QJsonObject &O)
{
    return QJsonDocument(O).toJson(QJsonDocument::Compact) + '\n';
}

/// An entry line read back; false when it is not one this program wrote.
bool parseEntry(const QJsonObject &O, QString &Session, THistoryEntry &E)
{
    if (!O.value(kSessionKey).isString() || !O.value(kTimeKey).isString() || !O.value(kCmdKey).isString())
        return false;
    Session = O.value(kSessionKey).toString();
    E.Time = QDateTime::fromString(O.value(kTimeKey).toString(), Qt::ISODateWithMs);
    E.Cmd = O.value(kCmdKey).toString();
    if (Session.isEmpty() || E.Cmd.isEmpty() || !E.Time.isValid())
        return false;
    // A secret change carries no values, so the entry is complete here, before a new value is
    // required.
    E.Secret = O.value(kSecretKey).toBool(false);
    if (E.Secret)
        return true;
    if (!O.value(kNewKey).isString())
        return false;
    E.NewValue = O.value(kNewKey).toString();
    // A missing old value means it was not known; an empty string is a known, empty value.
    E.OldKnown = O.value(kOldKey).isString();
    E.OldValue = O.value(kOldKey).toString();
    return true;
}

} // namespace

// The id is the time Open wrote with timeText. parseEntry only checks that it is not empty, so an
// id in another form gives an invalid time.
QDateTime THistorySession::Start() const
{
    return QDateTime::fromString(Id, Qt::ISODateWithMs);
}

TChangeHistory::TChangeHistory(QObject *Parent)
    : QObject(Parent)
{
}

QString TChangeHistory::FileName(int DvcType, const QString &Serial)
{
    // Percent-encoding keeps path separators out of the name: serial "A/7" becomes "A%2F7". The
    // result is plain ASCII, so Latin-1 converts it exactly.
    const QByteArray Safe = QUrl::toPercentEncoding(Serial);
    return DeviceLatinName(unsigned(DvcType)) + QLatin1Char('-') + QString::fromLatin1(Safe)
        + QStringLiteral(".jsonl");
}

QString TChangeHistory::Folder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("history"));
}

void TChangeHistory::Open(int Type, const QString &Number)
{
    // Resets FileState to NoFile, which readFile leaves in place for an empty file.
    Close();
    Opened = true;
    DvcType = Type;
    Serial = Number;
    Path = QDir(Folder()).filePath(FileName(Type, Number));
    SessionId = timeText(QDateTime::currentDateTimeUtc());
    readFile();
}

void TChangeHistory::Close()
{
    Opened = false;
    Stored.clear();
    SessionId.clear();
    FileState = NoFile;
    BadLine = 0;
}

QString TChangeHistory::Problem() const
{
    switch (FileState) {
    case Damaged:
        return QStringLiteral("Файл истории изменений повреждён (строка %1). Он оставлен как есть, "
                              "новые изменения в него не записываются: %2")
            .arg(BadLine)
            .arg(QDir::toNativeSeparators(Path));
    case Newer:
        return QStringLiteral("Файл истории изменений записан более новой версией программы. Он оставлен "
                              "как есть, новые изменения в него не записываются: %1")
            .arg(QDir::toNativeSeparators(Path));
    case TooLarge:
        return QStringLiteral("Файл истории изменений слишком велик. Он оставлен как есть, новые изменения "
                              "в него не записываются: %1")
            .arg(QDir::toNativeSeparators(Path));
    case NotRegular:
        return QStringLiteral("Файл истории изменений — не обычный файл (устройство, канал или ссылка на них). "
                              "Он не читается, новые изменения в него не записываются: %1")
            .arg(QDir::toNativeSeparators(Path));
    case Unwritable:
        return QStringLiteral("Не удалось записать историю изменений: %1").arg(QDir::toNativeSeparators(Path));
    default:
        return QString();
    }
}

// Stored runs from oldest to newest, as in the file. Only the sessions are reversed here; entries
// inside each one keep their order.
QList<THistorySession> TChangeHistory::Sessions() const
{
    QList<THistorySession> Newest;
    for (auto It = Stored.crbegin(); It != Stored.crend(); ++It)
        Newest << *It;
    return Newest;
}

void TChangeHistory::readFile()
{
    // Read on the GUI thread as a device connects: a FIFO or a device node in its place
    // must neither block nor be read without end.
    QByteArray Bytes;
    switch (ReadRegularFile(Path, kMaxFileBytes, Bytes)) {
    case TFileRead::Missing:
        FileState = NoFile;
        return;
    case TFileRead::NotRegular:
        FileState = NotRegular;
        return;
    case TFileRead::TooLarge:
        FileState = TooLarge;
        return;
    case TFileRead::Failed:
        FileState = Unwritable;
        return;
    case TFileRead::Read:
        break;
    }
    // On failure the state set by readLines stays (Damaged or Newer). An empty file sets none, so
    // it remains NoFile and the next change writes the header.
    FileState = readLines(Bytes) ? Readable : FileState;
    // Entries read before a bad line are dropped too, so a damaged file shows no partial history.
    if (FileState != Readable)
        Stored.clear();
}

bool TChangeHistory::readLines(const QByteArray &Bytes)
{
    const QList<QByteArray> Lines = Bytes.split('\n');
    // Every line ends with a line feed, so the last piece is empty; anything else there
    // is a line whose writing was cut off.
    for (int i = 0; i < Lines.size(); ++i) {
        const bool Last = i == Lines.size() - 1;
        if (Last && Lines.at(i).isEmpty())
            break;
        // Each line is presumed damaged until the whole file has been read, so every early return
        // below leaves the right state and line number, counted from 1, for Problem.
        BadLine = i + 1;
        FileState = Damaged;
        if (Last)
            return false;
        QJsonParseError Err;
        const QJsonDocument Doc = QJsonDocument::fromJson(Lines.at(i), &Err);
        if (Err.error != QJsonParseError::NoError || !Doc.isObject())
            return false;
        const QJsonObject O = Doc.object();
        if (i == 0) {
            if (O.value(kFormatKey).toString() != kFormat || !O.value(kVersionKey).isDouble())
                return false;
            // Tested before any entry is parsed, so a newer layout is reported as newer and not as
            // damage.
            if (O.value(kVersionKey).toInt() > kVersion) {
                FileState = Newer;
                return false;
            }
            continue;
        }
        QString Session;
        THistoryEntry E;
        if (!parseEntry(O, Session, E))
            return false;
        // Compares with the last session only: ids A, A, B give two sessions, and a later A would
        // start a third.
        if (Stored.isEmpty() || Stored.last().Id != Session)
            Stored << THistorySession{Session, {}};
        Stored.last().Entries << E;
    }
    BadLine = 0;
    // False only for an empty file, whose single piece is empty; a file with just a header passes.
    return !Lines.first().isEmpty();
}

// Records one change in the file and then in memory. It does nothing while no device is open or
// once the file has been found unusable.
void TChangeHistory::OnWriteConfirmed(TParamChange Change)
{
    if (!Opened || (FileState != NoFile && FileState != Readable))
        return;
    THistoryEntry E;
    E.Time = QDateTime::currentDateTimeUtc();
    E.Cmd = Change.Cmd;
    E.Secret = Change.Secret;
    // For a secret parameter neither value reaches the entry or the file, only the fact and time
    // of the change.
    E.OldKnown = Change.OldKnown && !Change.Secret;
    if (!Change.Secret) {
        E.OldValue = Change.OldValue;
        E.NewValue = Change.NewValue;
    }
    QJsonObject O{{kSessionKey, SessionId}, {kTimeKey, timeText(E.Time)}, {kCmdKey, E.Cmd}};
    if (E.Secret) {
        O.insert(kSecretKey, true);
    } else {
        O.insert(kNewKey, E.NewValue);
        if (E.OldKnown)
            O.insert(kOldKey, E.OldValue);
    }
    QByteArray Bytes;
    // The header goes out in the same append as the first change, so opening a device without
    // changing anything creates no file.
    if (FileState == NoFile) {
        Bytes = lineOf(QJsonObject{{kFormatKey, kFormat},
                                   {kVersionKey, kVersion},
                                   {kModelKey, DeviceLatinName(unsigned(DvcType))},
                                   {kSerialKey, Serial}});
    }
    Bytes += lineOf(O);
    if (!appendLine(Bytes)) {
        // Memory is left as it was, and later changes are turned away by the test at the top until
        // the device is opened again.
        FileState = Unwritable;
        return;
    }
    FileState = Readable;
    // The session is added with its first change, so a connection without changes does not appear
    // in Sessions.
    if (Stored.isEmpty() || Stored.last().Id != SessionId)
        Stored << THistorySession{SessionId, {}};
    Stored.last().Entries << E;
}

bool TChangeHistory::appendLine(const QByteArray &Line)
{
    // Succeeds as well when the folder already exists, so it can run before every append.
    if (!QDir().mkpath(Folder()))
        return false;
    // Appending only: what is in the file already is never rewritten.
    return AppendToRegularFile(Path, Line);
}
