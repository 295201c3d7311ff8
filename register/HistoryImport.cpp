/*
 * Reads change histories kept as one JSON object per line and copies them into the register once.
 * ReadHistoryFile checks the header line and gathers the entries after it into sessions;
 * ImportHistoryOnce goes through the folder by file name, hands each accepted file to the register
 * and then stores a mark that makes later calls return at once. A file with a bad header is
 * refused whole, a bad entry line is only skipped, and both are reported in the returned notes.
 */
#include "register/HistoryImport.h"

#include "link/DeviceNames.h"
#include "link/FileAccess.h"
#include "register/Register.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <optional>

namespace {

const QString kFormat = QStringLiteral("korvisa-history");
constexpr int kKnownVersion = 1;
// Name of the mark in the register. Under another name the old mark would not be found and the
// import would run again.
const QString kImportedKey = QStringLiteral("history-imported");
constexpr int kListedLines = 10; ///< bad lines named one by one

namespace Key {
const QString Format = QStringLiteral("format");
const QString Version = QStringLiteral("version");
const QString Model = QStringLiteral("model");
const QString Serial = QStringLiteral("serial");
const QString Session = QStringLiteral("session");
const QString Time = QStringLiteral("time");
const QString Cmd = QStringLiteral("cmd");
const QString Old = QStringLiteral("old");
const QString New = QStringLiteral("new");
const QString Secret = QStringLiteral("secret");
} // namespace Key

/// An entry line; false when it is not one an earlier version wrote.
bool parseEntry(const QJsonObject &O, QString &Session, THistoryEntry &E)
{
    // The types are checked first, because toString() turns a value of another type into an empty
    // string without a word.
    if (!O.value(Key::Session).isString() || !O.value(Key::Time).isString() || !O.value(Key::Cmd).isString())
        return false;
    Session = O.value(Key::Session).toString();
    E.Time = QDateTime::fromString(O.value(Key::Time).toString(), Qt::ISODateWithMs);
    E.Cmd = O.value(Key::Cmd).toString();
    // The session id has to be a readable date and time as well, just like the entry's own time.
    if (!QDateTime::fromString(Session, Qt::ISODateWithMs).isValid() || E.Cmd.isEmpty() || !E.Time.isValid())
        return false;
    E.Secret = O.value(Key::Secret).toBool(false);
    // A secret entry is complete without values: whatever the line holds as old or new is not
    // taken over.
    if (E.Secret)
        return true;
    if (!O.value(Key::New).isString())
        return false;
    E.NewValue = O.value(Key::New).toString();
    // Keeps an old value that is missing apart from one known to be empty; OldValue is an empty
    // string in both cases.
    E.OldKnown = O.value(Key::Old).isString();
    E.OldValue = O.value(Key::Old).toString();
    return true;
}

std::optional<QJsonObject> objectOf(const QByteArray &Line)
{
    QJsonParseError Err;
    const QJsonDocument Doc = QJsonDocument::fromJson(Line, &Err);
    if (Err.error != QJsonParseError::NoError || !Doc.isObject())
        return std::nullopt;
    return Doc.object();
}

// Twelve bad lines give the first ten numbers and the total of 12; exactly ten are listed with no
// total.
QString lineList(const QList<int> &Lines)
{
    QStringList Texts;
    for (int I = 0; I < Lines.size() && I < kListedLines; ++I)
        Texts << QString::number(Lines.at(I));
    QString T = Texts.join(QStringLiteral(", "));
    if (Lines.size() > kListedLines)
        T += QStringLiteral(" … (всего %1)").arg(Lines.size());
    return T;
}

} // namespace

QString LegacyHistoryFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("history"));
}

THistoryFile ReadHistoryFile(const QString &Path)
{
    THistoryFile R;
    // A FIFO or a device in the folder, or a link to one, is never read: it could hold the
    // reader for ever.
    QByteArray Bytes;
    switch (ReadRegularFile(Path, kMaxLegacyHistoryBytes, Bytes, &R.Refused)) {
    case TFileRead::Read:
        // An empty Refused is how the caller recognises an accepted file, so nothing may be left
        // in it after a good read.
        R.Refused.clear();
        break;
    case TFileRead::NotRegular:
        R.Refused = QStringLiteral("не обычный файл");
        return R;
    case TFileRead::TooLarge:
        R.Refused = QStringLiteral("слишком велик");
        return R;
    default:
        // A reason already supplied by the read is kept; the general wording only fills in for an
        // empty one.
        if (R.Refused.isEmpty())
            R.Refused = QStringLiteral("не читается");
        return R;
    }
    const QList<QByteArray> Lines = Bytes.split('\n');
    // Splitting empty content still gives one empty piece, so an empty file is refused for its
    // missing header.
    const std::optional<QJsonObject> Head = objectOf(Lines.value(0));
    if (!Head || Head->value(Key::Format).toString() != kFormat || !Head->value(Key::Version).isDouble()) {
        R.Refused = QStringLiteral("нет заголовка истории изменений");
        return R;
    }
    // Version 1 is read; a file of version 2 is refused whole, not read by rules that may no
    // longer fit it.
    if (Head->value(Key::Version).toInt() > kKnownVersion) {
        R.Refused = QStringLiteral("записан более новой версией программы");
        return R;
    }
    R.DvcType = DeviceTypeFromName(Head->value(Key::Model).toString());
    R.Serial = Head->value(Key::Serial).toString();
    if (R.DvcType == 0 || !Head->value(Key::Serial).isString()) {
        R.Refused = QStringLiteral("в заголовке нет модели или серийного номера");
        return R;
    }
    // A header and two entries, each ended by a line feed, split into four pieces: 0 is the
    // header, 1 and 2 are entries and 3 is empty.
    for (int I = 1; I < Lines.size(); ++I) {
        // Every line ends with a line feed: the piece after the last one is empty, and
        // anything else there is a line whose writing was cut off.
        const bool Last = I == Lines.size() - 1;
        if (Last && Lines.at(I).isEmpty())
            break;
        QString Session;
        THistoryEntry E;
        // A last piece without its line feed is never parsed: it counts as a bad line even if it
        // happens to be whole JSON.
        const std::optional<QJsonObject> O = Last ? std::nullopt : objectOf(Lines.at(I));
        if (!O || !parseEntry(*O, Session, E)) {
            // Pieces count from 0, while the line numbers shown to the user count from 1.
            R.BadLines << I + 1;
            continue;
        }
        // Only neighbouring lines are grouped: entries of sessions A, A, B, A make three sessions,
        // the last one with the id of the first.
        if (R.Sessions.isEmpty() || R.Sessions.last().Id != Session)
            R.Sessions << THistorySession{Session, {}};
        R.Sessions.last().Entries << E;
        ++R.Entries;
    }
    return R;
}

QStringList ImportHistoryOnce(TRegister &Register, const QString &Folder)
{
    QStringList Notes;
    // With a closed register nothing is read and no mark is set, so a later call can still do the
    // import.
    if (!Register.IsOpen() || !Register.Meta(kImportedKey).isEmpty())
        return Notes;
    const QDir Dir(Folder);
    // QDir::System lists pipes, devices and broken links too; they are then refused with a reason
    // in the notes instead of going unmentioned.
    const QStringList Names = Dir.entryList({QStringLiteral("*.jsonl")}, QDir::Files | QDir::System, QDir::Name);
    int Files = 0;
    int Entries = 0;
    QStringList Problems;
    for (const QString &Name : Names) {
        const THistoryFile F = ReadHistoryFile(Dir.filePath(Name));
        if (!F.Refused.isEmpty()) {
            Problems << QStringLiteral("%1: %2, не перенесён").arg(Name, F.Refused);
            continue;
        }
        // A file with a header and no readable entry adds no device to the register but still
        // counts as a file carried over.
        if (!F.Sessions.isEmpty()) {
            const qint64 Id = Register.EnsureDevice(F.DvcType, F.Serial, F.Sessions.first().Start(),
                                                    F.Sessions.last().Start(), F.Sessions.size());
            if (Id == 0 || !Register.AddChanges(Id, F.Sessions)) {
                Problems << QStringLiteral("%1: не удалось записать в реестр").arg(Name);
                continue;
            }
        }
        ++Files;
        Entries += F.Entries;
        // The file's good entries are already in the register at this point; only the lines named
        // here are left out.
        if (!F.BadLines.isEmpty())
            Problems << QStringLiteral("%1: не прочитаны и не перенесены строки %2").arg(Name, lineList(F.BadLines));
    }
    // Set after the loop whatever the folder held, so a folder without history files is not
    // searched again either.
    Register.SetMeta(kImportedKey, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    if (Files > 0)
        Notes << QStringLiteral("История изменений прежних версий перенесена в реестр: файлов %1, изменений %2. "
                                "Файлы оставлены как были: %3")
                     .arg(Files)
                     .arg(Entries)
                     .arg(QDir::toNativeSeparators(Folder));
    Notes += Problems;
    return Notes;
}
