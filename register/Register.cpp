/*
 * Keeps the installer's device register in one SQLite file and turns its rows into records and
 * back. Open makes the folder, creates the file with owner-only rights, has openFile probe and
 * migrate it, and moves a damaged or newer file aside before one more try. Changes go through
 * inTransaction, which needs Opened set and Broken clear; most of them emit SignDeviceChanged
 * afterwards. Reads ask for Opened alone, so they go on after damage is found. Failures of
 * prepared queries pass through run, which leaves the reason in Trouble, and Broken lasts until
 * the next Open.
 */
#include "register/Register.h"

#include "link/DeviceNames.h"
#include "link/LinkTypes.h"
#include "link/QtCompat.h"
#include "model/Catalogues.h"
#include "model/CsvText.h"
#include "register/RegisterSchema.h"
#include "register/SearchText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

TRegister *Register = nullptr;

namespace {

// The static connection calls take the driver by this name, both for the availability check in
// Open and for the two connections, the probe's and the lasting one.
const QString kDriver = QStringLiteral("QSQLITE");
// The length of 16 is given so that the zero byte after the 15 visible characters belongs to the
// array; without it the comparison in probe would be against a shorter head.
const QByteArray kSqliteMagic("SQLite format 3\0", 16);
// Closes each message with which Open gives up; the texts before it end in a space for that
// reason.
const QString kNotRecorded = QStringLiteral("Подключения, изменения, снимки и журналы устройств не записываются.");
// SQLite's primary result codes of a file that is not, or no longer, a database.
const QString kCorruptCode = QStringLiteral("11");
// Kept as text because QSqlError::nativeErrorCode() returns a string.
const QString kNotADatabaseCode = QStringLiteral("26");
// deviceOf reads these columns by position, so the order here and the indexes there change
// together: connections is the eighth name and is read as value(7). Device, Search and ExportCsv
// select with this list.
const char kDeviceColumns[] = "id, model, serial, first_seen, last_seen, firmware, link, connections, site_name, "
                              "address, contact, notes";

// Times are stored as milliseconds since the epoch, which do not depend on the time zone, so rows
// written in different zones still sort correctly.
qint64 msOf(const QDateTime &T)
{
    return T.toMSecsSinceEpoch();
}

// NULL becomes an invalid QDateTime rather than 1970, which is how a journal record without a time
// comes back as it went in. Other values are given in UTC; localTime converts for display.
QDateTime timeOf(const QVariant &V)
{
    return V.isNull() ? QDateTime() : QDateTime::fromMSecsSinceEpoch(V.toLongLong(), Qt::UTC);
}

/// A text for a column that holds no NULL: Qt binds a null string as NULL.
QString text(const QString &S)
{
    return S.isNull() ? QStringLiteral("") : S;
}

// Decides between moving a file aside and leaving it alone. A busy or unreadable file has another
// code and counts as a plain failure, so a passing lock never gets a register renamed.
bool isDamage(const QSqlError &E)
{
    return E.nativeErrorCode() == kCorruptCode || E.nativeErrorCode() == kNotADatabaseCode;
}

// Q must stand on a row selected with kDeviceColumns; values 8 to 11 fill the site card in the
// order name, address, contact, notes.
TRegisterDevice deviceOf(const QSqlQuery &Q)
{
    TRegisterDevice D;
    D.Id = Q.value(0).toLongLong();
    D.DvcType = Q.value(1).toInt();
    D.Serial = Q.value(2).toString();
    D.FirstSeen = timeOf(Q.value(3));
    D.LastSeen = timeOf(Q.value(4));
    D.Firmware = Q.value(5).toString();
    D.Link = Q.value(6).toInt();
    D.Connections = Q.value(7).toInt();
    D.Card = TSiteCard{Q.value(8).toString(), Q.value(9).toString(), Q.value(10).toString(), Q.value(11).toString()};
    return D;
}

/// What identifies the values of a snapshot: the same values give the same digest.
QByteArray valuesDigest(const TConfigFile &Config)
{
    // A zero byte goes before each key and each value, so that key "ab" with value "c" does not
    // hash like key "a" with value "bc". The time of saving is left out, since otherwise the same
    // configuration taken an hour later would look new. Digests are stored and compared with later
    // ones, so a change to this scheme makes the next snapshot of each device count as different.
    QCryptographicHash H(QCryptographicHash::Sha256);
    H.addData(Config.Firmware.toUtf8());
    for (auto It = Config.Values.cbegin(); It != Config.Values.cend(); ++It) {
        H.addData(QByteArray(1, '\0') + It.key().toUtf8() + QByteArray(1, '\0') + It.value().toUtf8());
    }
    return H.result();
}

/// The WHERE clause of a search: one LIKE per word, each bound, never the typed text itself.
QString searchClause(int Words)
{
    // Two words give " WHERE search_text LIKE ? ESCAPE '\' AND search_text LIKE ? ESCAPE '\'", so
    // a device must match both. No words give an empty clause, which selects every device. The
    // caller binds exactly one pattern per word, before any later parameter.
    QStringList Parts;
    for (int I = 0; I < Words; ++I)
        Parts << QStringLiteral("search_text LIKE ? ESCAPE '\\'");
    return Parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + Parts.join(QStringLiteral(" AND "));
}

QString localTime(const QDateTime &T)
{
    return T.isValid() ? T.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
}

/// The link of a connection; nothing before the first one.
QString linkText(int Link)
{
    // Any other stored number gives an empty cell instead of being passed to LinkName.
    return Link == DvcLinkBT || Link == DvcLinkUSB ? LinkName(Link) : QString();
}

} // namespace

// Qt keeps database connections in a table by name for the whole process. The object's address in
// the name keeps two registers that exist at once from sharing or closing each other's connection.
TRegister::TRegister(QObject *Parent)
    : QObject(Parent), Connection(QStringLiteral("korvisa-register-%1").arg(quintptr(this), 0, 16))
{
    // The register built last becomes the global one, whether or not it has been opened yet.
    Register = this;
}

// The global pointer is cleared only if it still points here, so destroying an older register does
// not take away a newer one.
TRegister::~TRegister()
{
    Close();
    if (Register == this)
        Register = nullptr;
}

QString TRegister::DefaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(kFileName);
}

// Starts from a clean state, so notices, moved files and the damage flag of an earlier opening do
// not carry over. It can be called again on the same object; the old connection is closed first.
bool TRegister::Open(const QString &NewPath)
{
    Close();
    Path = NewPath;
    Told.clear();
    Moved.clear();
    Trouble.clear();
    Broken = false;
    if (!QSqlDatabase::isDriverAvailable(kDriver)) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        const QString Package = QStringLiteral("libqt6sql6-sqlite");
#else
        const QString Package = QStringLiteral("libqt5sql5-sqlite");
#endif
        Trouble = QStringLiteral("Реестр недоступен: нет драйвера SQLite для Qt (пакет %1). ").arg(Package) + kNotRecorded;
        return false;
    }
    const QFileInfo Info(Path);
    const QString Shown = QDir::toNativeSeparators(Path);
    // A device, a FIFO or a folder in its place is neither opened nor moved.
    if (Info.exists() && !Info.isFile()) {
        Trouble = QStringLiteral("Реестр недоступен: %1 — не обычный файл, он не открывается и не заменяется. ").arg(Shown) +
                  kNotRecorded;
        return false;
    }
    // mkpath also succeeds when the folder is already there, so this fails only if the folder can
    // be neither found nor made.
    if (!QDir().mkpath(Info.absolutePath())) {
        Trouble = QStringLiteral("Реестр недоступен: не удалось создать папку %1. ")
                      .arg(QDir::toNativeSeparators(Info.absolutePath())) +
                  kNotRecorded;
        return false;
    }
    QString Why;
    // Must come before openFile: once SQLite has created the file itself, makeOwnersOnly would
    // find it and return without setting its rights.
    makeOwnersOnly();
    TOpening Outcome = openFile(&Why);
    // Only these two outcomes rename the file. Failed falls through to the message below with the
    // file left in place, since the cause may be a lock or a read error that goes away.
    if (Outcome == Damaged || Outcome == Newer) {
        const bool IsDamaged = Outcome == Damaged;
        if (!moveAside(IsDamaged ? QStringLiteral("damaged") : QStringLiteral("newer"))) {
            Trouble = QStringLiteral("Реестр %1 %2, и его не удалось переименовать; он оставлен как есть. ")
                          .arg(Shown, IsDamaged ? QStringLiteral("повреждён") : QStringLiteral("записан более новой версией программы")) +
                      kNotRecorded;
            return false;
        }
        const QString Aside = QDir::toNativeSeparators(Moved.last());
        Told << (IsDamaged ? QStringLiteral("Реестр повреждён (%1). Он сохранён как %2, начат новый реестр.").arg(Why, Aside)
                           : QStringLiteral("Реестр записан более новой версией программы. Он сохранён без изменений как %1, "
                                            "начат новый реестр.")
                                 .arg(Aside));
        // The path is free again after the move, so a fresh file is made with owner-only rights
        // and opened. This happens once: if the second try ends in anything but Opened_, the
        // program goes on without a register, while Told and Moved still report the file set
        // aside.
        makeOwnersOnly();
        Outcome = openFile(&Why);
    }
    if (Outcome != Opened_) {
        Trouble = QStringLiteral("Реестр недоступен (%1): %2. ").arg(Shown, Why) + kNotRecorded;
        return false;
    }
    Opened = true;
    return true;
}

// Judges the file without changing its contents. Opened_ here means that it may be opened, not
// that it is open. Why is filled for Damaged and Failed, but not for Newer, whose notice in Open
// needs no reason.
TRegister::TOpening TRegister::probe(QString *Why) const
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        *Why = File.errorString();
        return Failed;
    }
    // A file that holds something but fewer than 16 bytes cannot equal the magic and counts as
    // damaged. An empty one, such as makeOwnersOnly has just made, is let through before that
    // comparison.
    const QByteArray Head = File.read(kSqliteMagic.size());
    File.close();
    if (Head.isEmpty())
        return Opened_; // an empty file: SQLite makes a database of it
    if (Head != kSqliteMagic) {
        *Why = QStringLiteral("это не файл SQLite");
        return Damaged;
    }
    // Looked at read only first: a damaged file, and what SQLite keeps beside it, is moved
    // aside as it was found. Only the database's own word that it is damaged moves a file;
    // anything else (a lock, a read error) leaves it where it is.
    const QString Name = Connection + QStringLiteral("-probe");
    // Stays Opened_ unless a check below lowers it; the later checks run only while it still has
    // this value, so the first reason found is the one reported.
    TOpening Outcome = Opened_;
    {
        // A connection of its own name, so the read-only option does not stick to the one the
        // register works with later.
        QSqlDatabase Db = QSqlDatabase::addDatabase(kDriver, Name);
        Db.setDatabaseName(Path);
        Db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyMs));
        auto fail = [&](const QSqlError &E) {
            *Why = E.text();
            Outcome = isDamage(E) ? Damaged : Failed;
        };
        QSqlQuery Q(Db);
        int Tables = 0;
        int Version = 0;
        if (!Db.open())
            fail(Db.lastError());
        else if (!Q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !Q.next())
            fail(Q.lastError());
        else if ((Tables = Q.value(0).toInt(), !Q.exec(QStringLiteral("PRAGMA user_version"))) || !Q.next())
            fail(Q.lastError());
        else
            Version = Q.value(0).toInt();
        // A version above kRegisterVersion means a layout this program does not know. An equal or
        // lower one goes on to openFile, which hands it to MigrateRegister.
        if (Outcome == Opened_ && Version > kRegisterVersion)
            Outcome = Newer;
        // Version 0 with no tables is a new database and is accepted. Version 0 with tables is
        // somebody else's database: migrating it would mix our tables with theirs, so it is
        // treated as damaged and moved aside.
        if (Outcome == Opened_ && Version == 0 && Tables > 0) {
            *Why = QStringLiteral("в файле таблицы другой программы");
            Outcome = Damaged;
        }
        // A cheap look at each table: a file cut short shows here, not at the first write.
        for (const char *Table : {"meta", "devices", "changes", "snapshots", "journal", "files"}) {
            // Ends the loop at the first failure, and at once for a new database, which has none
            // of these tables yet.
            if (Outcome != Opened_ || Version == 0)
                break;
            if (!Q.exec(QStringLiteral("SELECT max(rowid) FROM %1").arg(QLatin1String(Table))))
                fail(Q.lastError());
        }
        // The statement is ended before the file is closed, since an unfinished read would keep
        // the database in use.
        Q.finish();
        Db.close();
    }
    // Comes after the block because Db and Q must be destroyed first; Qt warns that a connection
    // is still in use if it is removed while handles to it exist.
    QSqlDatabase::removeDatabase(Name);
    return Outcome;
}

TRegister::TOpening TRegister::openFile(QString *Why)
{
    if (QFileInfo::exists(Path)) {
        const TOpening Look = probe(Why);
        if (Look != Opened_)
            return Look;
    }
    bool Ready = false;
    {
        QSqlDatabase Db = QSqlDatabase::addDatabase(kDriver, Connection);
        Db.setDatabaseName(Path);
        // This timeout is also what makes BEGIN IMMEDIATE wait for another process, up to kBusyMs
        // (5000 ms), instead of failing at once.
        Db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyMs));
        QSqlQuery Q(Db);
        // Every change goes through the journal of writes beside the file, which lets
        // another process read while this one writes.
        if (!Db.open())
            *Why = Db.lastError().text();
        else if (!Q.exec(QStringLiteral("PRAGMA foreign_keys = ON")) || !Q.exec(QStringLiteral("PRAGMA journal_mode = WAL")) ||
                 !Q.exec(QStringLiteral("PRAGMA synchronous = NORMAL")))
            *Why = Q.lastError().text();
        else
            Ready = true;
    }
    if (Ready) {
        // Another process may bring it up to date at the same moment: the version is read
        // again inside the transaction, which only one of them holds.
        Opened = true;
        QString Failure;
        // inTransaction refuses to work while Opened is false, so the flag is raised for this call
        // and lowered after it; Open sets it for good when everything has succeeded. A false
        // return from the migration rolls back all of its steps.
        Ready = inTransaction([&] {
            QSqlDatabase Db = QSqlDatabase::database(Connection, false);
            QSqlQuery Q(Db);
            if (!Q.exec(QStringLiteral("PRAGMA user_version")) || !Q.next()) {
                Failure = Q.lastError().text();
                return false;
            }
            return MigrateRegister(Db, Q.value(0).toInt(), kRegisterVersion, &Failure);
        });
        Opened = false;
        // Failure is empty when BEGIN or COMMIT failed rather than the migration; the reason is
        // then in Trouble, left there by noteFailure. Trouble is cleared afterwards because Open
        // words the final message from Why.
        if (!Ready)
            *Why = Failure.isEmpty() ? Trouble : Failure;
        Trouble.clear();
    }
    if (!Ready) {
        Close();
        return Failed;
    }
    return Opened_;
}

void TRegister::makeOwnersOnly() const
{
    // The register names the installer's sites, their addresses and contacts: a new one is
    // readable by its owner only, and SQLite gives the files beside it the same mode.
    if (QFileInfo::exists(Path))
        return;
    QFile New(Path);
    // NewOnly makes the call fail if another process has created the file since the check above,
    // so a register that already has contents is not truncated.
    if (New.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        New.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Gives names such as register-damaged-20250102-030405.sqlite, then the same with -2, -3 and so on
// if the name is taken within that second. Needs the register's connection closed, as it is when
// openFile has returned anything but Opened_.
bool TRegister::moveAside(const QString &Kind)
{
    const QFileInfo Info(Path);
    const QString Stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString Base = QDir(Info.absolutePath()).filePath(QStringLiteral("register-%1-%2").arg(Kind, Stamp));
    QString Target = Base + QStringLiteral(".sqlite");
    for (int N = 2; QFileInfo::exists(Target); ++N)
        Target = Base + QStringLiteral("-%1.sqlite").arg(N);
    // QFile::rename does not overwrite an existing target, so an earlier file set aside is not
    // lost even if the name was taken after the loop. The main file goes first: if it cannot be
    // moved, its companions stay with it.
    if (!QFile::rename(Path, Target))
        return false;
    // The files SQLite keeps beside a database belong to it: they go with it.
    for (const char *Suffix : {"-wal", "-shm", "-journal"}) {
        // SQLite finds these files by the database name plus the suffix. Under the new name they
        // still belong to the old data, and the new register does not meet a log that is not its
        // own.
        const QString Companion = Path + QLatin1String(Suffix);
        if (QFileInfo::exists(Companion))
            QFile::rename(Companion, Target + QLatin1String(Suffix));
    }
    Moved << Target;
    return true;
}

// Can be called repeatedly or before any opening. The handle lives in an inner block so that it is
// gone before removeDatabase. Path, Trouble and the notices stay readable after closing.
void TRegister::Close()
{
    if (!QSqlDatabase::contains(Connection))
        return;
    {
        QSqlDatabase Db = QSqlDatabase::database(Connection, false);
        Db.close();
    }
    QSqlDatabase::removeDatabase(Connection);
    Opened = false;
}

QSqlQuery TRegister::query() const
{
    return QSqlQuery(QSqlDatabase::database(Connection, false));
}

// Once damage has been found its message stays, since later failures would only hide the cause.
// Otherwise the newest failure replaces the one before, and a later success does not clear it.
void TRegister::noteFailure(const QString &What) const
{
    if (Broken)
        return;
    Trouble = QStringLiteral("Не удалось записать в реестр: %1. Эти данные не сохранены.").arg(What);
}

// Const because reads use it too; Trouble and Broken are mutable for that. A read that meets
// damage therefore also stops all later writes.
bool TRegister::run(QSqlQuery &Q) const
{
    if (Q.exec())
        return true;
    const QSqlError E = Q.lastError();
    if (isDamage(E)) {
        // Nothing more is written to a file found damaged; the next start moves it aside.
        Broken = true;
        Trouble = QStringLiteral("Реестр повреждён (%1): до перезапуска программы ничего не записывается.").arg(E.text());
    } else {
        noteFailure(E.text());
    }
    return false;
}

// Calls cannot be nested: SQLite refuses a BEGIN inside an open transaction, so Fn must not call
// RecordConnection, SetMeta or another method that comes through here. Reads such as FindDevice
// are fine and see the rows Fn has just written. Fn returns false to undo its work, and it has to
// have noted the reason itself, usually through run.
bool TRegister::inTransaction(const std::function<bool()> &Fn)
{
    if (!Opened || Broken)
        return false;
    QSqlQuery Q = query();
    // Immediate: the write lock is taken at the start, so two processes never deadlock
    // halfway; a busy file is waited for.
    if (!Q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        noteFailure(Q.lastError().text());
        return false;
    }
    if (!Fn()) {
        Q.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    // A COMMIT that fails may leave the transaction open, and the next BEGIN would then be
    // refused; the ROLLBACK ends it.
    if (!Q.exec(QStringLiteral("COMMIT"))) {
        noteFailure(Q.lastError().text());
        Q.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

// One statement covers both a new and a known device, so two processes cannot insert the same pair
// twice. For a known one an empty firmware keeps the stored text, and the count goes up by one.
// search_text is written on insert only: here it is built without a site card, and updating it
// would drop the card's words from the search.
qint64 TRegister::RecordConnection(int DvcType, const QString &Serial, const QString &Firmware, int Link)
{
    qint64 Id = 0;
    const qint64 Now = msOf(QDateTime::currentDateTimeUtc());
    inTransaction([&] {
        QSqlQuery Q = query();
        Q.prepare(QStringLiteral(
            "INSERT INTO devices (model, serial, first_seen, last_seen, firmware, link, connections, search_text)"
            " VALUES (?, ?, ?, ?, ?, ?, 1, ?)"
            " ON CONFLICT (model, serial) DO UPDATE SET last_seen = excluded.last_seen,"
            " firmware = CASE WHEN excluded.firmware = '' THEN firmware ELSE excluded.firmware END,"
            " link = excluded.link, connections = connections + 1"));
        Q.addBindValue(DvcType);
        Q.addBindValue(text(Serial));
        Q.addBindValue(Now);
        Q.addBindValue(Now);
        Q.addBindValue(text(Firmware));
        Q.addBindValue(Link);
        Q.addBindValue(DeviceSearchText(DvcType, Serial, TSiteCard()));
        if (!run(Q))
            return false;
        // The id is looked up rather than taken from the last insert, because the conflict branch
        // inserts no row.
        Id = FindDevice(DvcType, Serial);
        return Id != 0;
    });
    if (Id != 0)
        emit SignDeviceChanged(Id);
    return Id;
}

// Joins rather than replaces. A device held with times 200 to 300 and 4 connections, given 100 to
// 250 and 3, ends with 100 to 300 and 7. The counts are added on every call, so the same history
// must be passed only once. Firmware, link and search text of a known device stay as they are, and
// no signal is emitted.
qint64 TRegister::EnsureDevice(int DvcType, const QString &Serial, const QDateTime &First, const QDateTime &Last,
                               int Connections)
{
    qint64 Id = 0;
    inTransaction([&] {
        QSqlQuery Q = query();
        Q.prepare(QStringLiteral(
            "INSERT INTO devices (model, serial, first_seen, last_seen, connections, search_text) VALUES (?, ?, ?, ?, ?, ?)"
            " ON CONFLICT (model, serial) DO UPDATE SET first_seen = min(first_seen, excluded.first_seen),"
            " last_seen = max(last_seen, excluded.last_seen), connections = connections + excluded.connections"));
        Q.addBindValue(DvcType);
        Q.addBindValue(text(Serial));
        Q.addBindValue(msOf(First));
        Q.addBindValue(msOf(Last));
        Q.addBindValue(Connections);
        Q.addBindValue(DeviceSearchText(DvcType, Serial, TSiteCard()));
        if (!run(Q))
            return false;
        Id = FindDevice(DvcType, Serial);
        return Id != 0;
    });
    return Id;
}

qint64 TRegister::FindDevice(int DvcType, const QString &Serial) const
{
    if (!Opened)
        return 0;
    QSqlQuery Q = query();
    Q.prepare(QStringLiteral("SELECT id FROM devices WHERE model = ? AND serial = ?"));
    Q.addBindValue(DvcType);
    // A null serial is looked up as an empty text, the way it was stored; bound as NULL it would
    // match nothing, since = is never true for NULL in SQL.
    Q.addBindValue(text(Serial));
    return run(Q) && Q.next() ? Q.value(0).toLongLong() : 0;
}

std::optional<TRegisterDevice> TRegister::Device(qint64 Id) const
{
    if (!Opened)
        return std::nullopt;
    QSqlQuery Q = query();
    Q.prepare(QStringLiteral("SELECT %1 FROM devices WHERE id = ?").arg(QLatin1String(kDeviceColumns)));
    Q.addBindValue(Id);
    if (!run(Q) || !Q.next())
        return std::nullopt;
    return deviceOf(Q);
}

bool TRegister::SetSiteCard(qint64 Id, const TSiteCard &Card)
{
    // The device is read first because search_text is rebuilt whole from model, serial number and
    // the new card. An unknown id ends here, before any transaction begins.
    const std::optional<TRegisterDevice> D = Device(Id);
    if (!D)
        return false;
    const bool Ok = inTransaction([&] {
        QSqlQuery Q = query();
        Q.prepare(QStringLiteral(
            "UPDATE devices SET site_name = ?, address = ?, contact = ?, notes = ?, search_text = ? WHERE id = ?"));
        Q.addBindValue(text(Card.Name));
        Q.addBindValue(text(Card.Address));
        Q.addBindValue(text(Card.Contact));
        Q.addBindValue(text(Card.Notes));
        Q.addBindValue(DeviceSearchText(D->DvcType, D->Serial, Card));
        Q.addBindValue(Id);
        return run(Q);
    });
    if (Ok)
        emit SignDeviceChanged(Id);
    return Ok;
}

QList<TRegisterDevice> TRegister::Search(const QString &Text, int Limit) const
{
    QList<TRegisterDevice> Found;
    if (!Opened)
        return Found;
    const QStringList Words = SearchWords(Text);
    QSqlQuery Q = query();
    Q.setForwardOnly(true);
    // The id settles the order of devices with the same last_seen, so repeated searches list them
    // alike.
    Q.prepare(QStringLiteral("SELECT %1 FROM devices%2 ORDER BY last_seen DESC, id DESC LIMIT ?")
                  .arg(QLatin1String(kDeviceColumns), searchClause(Words.size())));
    for (const QString &W : Words)
        Q.addBindValue(ContainsPattern(W));
    // Bound last, as its placeholder follows those of the words; values are matched to
    // placeholders by position.
    Q.addBindValue(Limit);
    if (!run(Q))
        return Found;
    while (Q.next())
        Found << deviceOf(Q);
    return Found;
}

// Uses the same words and clause as Search but no limit, so a caller can tell how many devices a
// limited list leaves out.
int TRegister::CountFound(const QString &Text) const
{
    if (!Opened)
        return 0;
    const QStringList Words = SearchWords(Text);
    QSqlQuery Q = query();
    Q.prepare(QStringLiteral("SELECT count(*) FROM devices%1").arg(searchClause(Words.size())));
    for (const QString &W : Words)
        Q.addBindValue(ContainsPattern(W));
    return run(Q) && Q.next() ? Q.value(0).toInt() : 0;
}

int TRegister::DeviceCount() const
{
    return CountFound(QString());
}

bool TRegister::AddChange(qint64 Id, const QDateTime &Session, const THistoryEntry &Entry)
{
    // The start is written as UTC text with milliseconds, and AddChanges takes it back through
    // Start(). Every write of one connection must be given the same Session, because Sessions
    // groups rows by that number.
    return AddChanges(Id, {THistorySession{Session.toUTC().toString(Qt::ISODateWithMs), {Entry}}});
}

// Either every entry is stored or none. An empty list succeeds and still emits the signal. Id 0,
// which RecordConnection returns when it could record nothing, is refused here.
bool TRegister::AddChanges(qint64 Id, const QList<THistorySession> &Sessions)
{
    if (Id == 0)
        return false;
    const bool Ok = inTransaction([&] {
        QSqlQuery Q = query();
        Q.prepare(QStringLiteral("INSERT INTO changes (device_id, session, time, cmd, old_value, new_value, secret,"
                                 " outcome, device_value) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const THistorySession &S : Sessions) {
            const qint64 Start = msOf(S.Start());
            for (const THistoryEntry &E : S.Entries) {
                // A secret is kept only as changed: no value of it ever reaches the file.
                const bool Old = E.OldKnown && !E.Secret;
                // What the device reported is kept only when it differs from what was written; in
                // the other outcomes the column is NULL. A secret entry ends up with old, new and
                // device values all NULL and secret set to 1.
                const bool Other = E.Check == TWriteCheck::Mismatch && !E.Secret;
                Q.bindValue(0, Id);
                Q.bindValue(1, Start);
                Q.bindValue(2, msOf(E.Time));
                Q.bindValue(3, text(E.Cmd));
                // NULL means the old value was not known, while a known empty value is stored as
                // an empty text. Sessions restores OldKnown from exactly this difference.
                Q.bindValue(4, Old ? QVariant(text(E.OldValue)) : NullVariant(QMetaType::QString));
                Q.bindValue(5, E.Secret ? NullVariant(QMetaType::QString) : QVariant(text(E.NewValue)));
                Q.bindValue(6, E.Secret ? 1 : 0);
                // The enum's number goes into the file, so renumbering TWriteCheck would change
                // the meaning of rows already stored.
                Q.bindValue(7, int(E.Check));
                Q.bindValue(8, Other ? QVariant(text(E.DeviceValue)) : NullVariant(QMetaType::QString));
                if (!run(Q))
                    return false;
            }
        }
        return true;
    });
    if (Ok)
        emit SignDeviceChanged(Id);
    return Ok;
}

QList<THistorySession> TRegister::Sessions(qint64 Id) const
{
    QList<THistorySession> Newest;
    if (!Opened)
        return Newest;
    QSqlQuery Q = query();
    Q.setForwardOnly(true);
    // Ordering by session first puts the rows of one session next to each other, which the
    // grouping below needs; the ascending id then keeps the writes in the order they were added.
    Q.prepare(QStringLiteral("SELECT session, time, cmd, old_value, new_value, secret, outcome, device_value"
                             " FROM changes WHERE device_id = ? ORDER BY session DESC, id ASC"));
    Q.addBindValue(Id);
    if (!run(Q))
        return Newest;
    // A new group begins when the session number changes: rows 200, 200, 100 give two sessions,
    // with two writes and one. The isEmpty test makes the first row open a group even if its
    // number happens to be -1.
    qint64 Current = -1;
    while (Q.next()) {
        const qint64 Session = Q.value(0).toLongLong();
        if (Newest.isEmpty() || Session != Current) {
            Current = Session;
            Newest << THistorySession{timeOf(Session).toString(Qt::ISODateWithMs), {}};
        }
        THistoryEntry E;
        E.Time = timeOf(Q.value(1));
        E.Cmd = Q.value(2).toString();
        E.OldKnown = !Q.value(3).isNull();
        E.OldValue = Q.value(3).toString();
        E.NewValue = Q.value(4).toString();
        E.Secret = Q.value(5).toInt() != 0;
        const int Check = Q.value(6).toInt();
        // A number outside the enum is read as Confirmed instead of being cast to a value the enum
        // does not have. The test relies on Confirmed being the lowest and Unverified the highest.
        E.Check = Check >= int(TWriteCheck::Confirmed) && Check <= int(TWriteCheck::Unverified) ? TWriteCheck(Check)
                                                                                                  : TWriteCheck::Confirmed;
        E.DeviceValue = Q.value(7).toString();
        Newest.last().Entries << E;
    }
    return Newest;
}

bool TRegister::AddSnapshot(qint64 Id, int Reason, const TConfigFile &Taken)
{
    if (Id == 0)
        return false;
    // Kept as a file would be, so that it always opens again.
    TConfigFile Config = Taken;
    Config.TakeOutUnstorable();
    // Taken after TakeOutUnstorable, so the digest describes what is really stored; values that
    // are dropped cannot make two equal snapshots look different.
    const QByteArray Digest = valuesDigest(Config);
    bool Added = false;
    const bool Ok = inTransaction([&] {
        // Compared with the latest snapshot only: states A, A, B, A leave three rows, since the
        // return to A is a change. The look and the insert share one write transaction, so another
        // process cannot add the same snapshot between them.
        QSqlQuery Last = query();
        Last.prepare(QStringLiteral("SELECT digest FROM snapshots WHERE device_id = ? ORDER BY time DESC, id DESC LIMIT 1"));
        Last.addBindValue(Id);
        if (!run(Last))
            return false;
        // The same values again say nothing new.
        if (Last.next() && Last.value(0).toByteArray() == Digest)
            return true;
        QSqlQuery Q = query();
        Q.prepare(QStringLiteral("INSERT INTO snapshots (device_id, time, reason, firmware, value_count, digest, document)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?)"));
        Q.addBindValue(Id);
        Q.addBindValue(msOf(Config.Saved.isValid() ? Config.Saved : QDateTime::currentDateTimeUtc()));
        Q.addBindValue(Reason);
        Q.addBindValue(text(Config.Firmware));
        Q.addBindValue(Config.Values.size());
        Q.addBindValue(Digest);
        // qCompress puts the unpacked length in four bytes before the data, and Snapshot reads
        // them back; another packing would need both places changed.
        Q.addBindValue(qCompress(Config.ToJson(), 9));
        Added = run(Q);
        return Added;
    });
    // A repeat leaves Added false, so no change is announced although the call returns true.
    if (Added)
        emit SignDeviceChanged(Id);
    return Ok;
}

QList<TSnapshotInfo> TRegister::Snapshots(qint64 Id) const
{
    QList<TSnapshotInfo> Found;
    if (!Opened)
        return Found;
    QSqlQuery Q = query();
    Q.setForwardOnly(true);
    Q.prepare(QStringLiteral("SELECT id, time, reason, firmware, value_count FROM snapshots WHERE device_id = ?"
                             " ORDER BY time DESC, id DESC"));
    Q.addBindValue(Id);
    if (!run(Q))
        return Found;
    while (Q.next())
        Found << TSnapshotInfo{Q.value(0).toLongLong(), timeOf(Q.value(1)), Q.value(2).toInt(), Q.value(3).toString(),
                               Q.value(4).toInt()};
    return Found;
}

bool TRegister::Snapshot(qint64 SnapshotId, TConfigFile &Out, QString *Error) const
{
    auto fail = [Error](const QString &Text) {
        if (Error)
            *Error = Text;
        return false;
    };
    if (!Opened)
        return fail(QStringLiteral("Реестр недоступен"));
    QSqlQuery Q = query();
    Q.prepare(QStringLiteral("SELECT document FROM snapshots WHERE id = ?"));
    Q.addBindValue(SnapshotId);
    if (!run(Q) || !Q.next())
        return fail(QStringLiteral("Снимок не найден в реестре"));
    const QByteArray Packed = Q.value(0).toByteArray();
    // The length the packed document says it unpacks to is checked before it is unpacked.
    if (Packed.size() < 4)
        return fail(QStringLiteral("Снимок в реестре повреждён"));
    // The prefix is big-endian: bytes 0, 1, 0, 0 mean 65536. Each byte goes through quint8 first,
    // because a plain char of 128 or more may be negative and would spill ones into the higher
    // bits. qUncompress sizes its buffer from this number, hence the limit below.
    const quint32 Length = (quint32(quint8(Packed[0])) << 24) | (quint32(quint8(Packed[1])) << 16) |
                           (quint32(quint8(Packed[2])) << 8) | quint32(quint8(Packed[3]));
    if (Length > quint32(TConfigFile::kMaxFileBytes))
        return fail(QStringLiteral("Снимок в реестре повреждён"));
    // qUncompress returns an empty array when the data does not unpack, so an empty result is
    // reported as damage.
    const QByteArray Document = qUncompress(Packed);
    if (Document.isEmpty())
        return fail(QStringLiteral("Снимок в реестре повреждён"));
    return TConfigFile::FromJson(Document, Out, Error);
}

int TRegister::AddJournal(qint64 Id, const QList<TJournalEntry> &Records)
{
    if (Id == 0)
        return -1;
    int Added = 0;
    const qint64 Now = msOf(QDateTime::currentDateTimeUtc());
    const bool Ok = inTransaction([&] {
        QSqlQuery Q = query();
        // A record read again is the same event: kept once.
        Q.prepare(QStringLiteral("INSERT OR IGNORE INTO journal (device_id, time, record, read_at) VALUES (?, ?, ?, ?)"));
        for (const TJournalEntry &R : Records) {
            Q.bindValue(0, Id);
            // A record without a valid time is stored with NULL, not with a made-up moment;
            // Journal lists such records after the dated ones.
            Q.bindValue(1, R.Time.isValid() ? QVariant(msOf(R.Time)) : NullVariant(QMetaType::LongLong));
            Q.bindValue(2, text(R.Record));
            Q.bindValue(3, Now);
            if (!run(Q))
                return false;
            // An ignored row affects none, so the sum counts new records only. It is reported only
            // if the transaction succeeds, as a rollback takes the counted rows away again.
            Added += Q.numRowsAffected() > 0 ? 1 : 0;
        }
        return true;
    });
    if (!Ok)
        return -1;
    if (Added > 0)
        emit SignDeviceChanged(Id);
    return Added;
}

QList<TJournalEntry> TRegister::Journal(qint64 Id, int Limit) const
{
    QList<TJournalEntry> Found;
    if (!Opened)
        return Found;
    QSqlQuery Q = query();
    Q.setForwardOnly(true);
    // "time IS NULL" is 0 for dated records and 1 for the others, so the limit is used up by dated
    // records first.
    Q.prepare(QStringLiteral("SELECT time, record FROM journal WHERE device_id = ?"
                             " ORDER BY time IS NULL, time DESC, id DESC LIMIT ?"));
    Q.addBindValue(Id);
    Q.addBindValue(Limit);
    if (!run(Q))
        return Found;
    while (Q.next())
        Found << TJournalEntry{timeOf(Q.value(0)), Q.value(1).toString()};
    return Found;
}

bool TRegister::AddFile(qint64 Id, int Kind, const QString &FilePath)
{
    if (Id == 0)
        return false;
    const bool Ok = inTransaction([&] {
        QSqlQuery Q = query();
        Q.prepare(QStringLiteral("INSERT INTO files (device_id, time, kind, path) VALUES (?, ?, ?, ?)"));
        Q.addBindValue(Id);
        Q.addBindValue(msOf(QDateTime::currentDateTimeUtc()));
        Q.addBindValue(Kind);
        // Made absolute because a relative path would point elsewhere when the program is next
        // started from another folder. Only the path is kept, not the file's contents.
        Q.addBindValue(QFileInfo(FilePath).absoluteFilePath());
        return run(Q);
    });
    if (Ok)
        emit SignDeviceChanged(Id);
    return Ok;
}

QList<TRegisterFile> TRegister::Files(qint64 Id) const
{
    QList<TRegisterFile> Found;
    if (!Opened)
        return Found;
    QSqlQuery Q = query();
    Q.setForwardOnly(true);
    Q.prepare(QStringLiteral("SELECT time, kind, path FROM files WHERE device_id = ? ORDER BY time DESC, id DESC"));
    Q.addBindValue(Id);
    if (!run(Q))
        return Found;
    while (Q.next())
        Found << TRegisterFile{timeOf(Q.value(0)), Q.value(1).toInt(), Q.value(2).toString()};
    return Found;
}

bool TRegister::ExportCsv(const QString &CsvPath, QString *Error) const
{
    auto fail = [Error](const QString &Text) {
        if (Error)
            *Error = Text;
        return false;
    };
    if (!Opened)
        return fail(Trouble);
    // The first row is the heading; the cells added for each device below must follow the same
    // order and number.
    QList<QStringList> Rows{{QStringLiteral("Модель"), QStringLiteral("Серийный номер"), QStringLiteral("Объект"),
                             QStringLiteral("Адрес"), QStringLiteral("Контакт"), QStringLiteral("Примечания"),
                             QStringLiteral("Первое подключение"), QStringLiteral("Последнее подключение"),
                             QStringLiteral("Прошивка"), QStringLiteral("Связь"), QStringLiteral("Подключений")}};
    QSqlQuery Q = query();
    Q.setForwardOnly(true);
    Q.prepare(QStringLiteral("SELECT %1 FROM devices ORDER BY last_seen DESC, id DESC").arg(QLatin1String(kDeviceColumns)));
    if (!run(Q))
        return fail(Q.lastError().text());
    // The rows are gathered in full before WriteCsvFile is called, so a query that cannot be run
    // returns before the target file is touched.
    while (Q.next()) {
        const TRegisterDevice D = deviceOf(Q);
        Rows << QStringList{DeviceFullName(unsigned(D.DvcType)), D.Serial, D.Card.Name, D.Card.Address, D.Card.Contact,
                            D.Card.Notes, localTime(D.FirstSeen), localTime(D.LastSeen), D.Firmware, linkText(D.Link),
                            QString::number(D.Connections)};
    }
    return WriteCsvFile(CsvPath, Rows, Error);
}

// An unknown key, a closed register and a failed read all give a null string, so a caller cannot
// tell them apart from the result alone.
QString TRegister::Meta(const QString &Key) const
{
    if (!Opened)
        return QString();
    QSqlQuery Q = query();
    Q.prepare(QStringLiteral("SELECT value FROM meta WHERE key = ?"));
    Q.addBindValue(text(Key));
    return run(Q) && Q.next() ? Q.value(0).toString() : QString();
}

bool TRegister::SetMeta(const QString &Key, const QString &Value)
{
    // Writing an existing key replaces its value. It takes a transaction of its own, so it cannot
    // be made part of another change.
    return inTransaction([&] {
        QSqlQuery Q = query();
        Q.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES (?, ?)"
                                 " ON CONFLICT (key) DO UPDATE SET value = excluded.value"));
        Q.addBindValue(text(Key));
        Q.addBindValue(text(Value));
        return run(Q);
    });
}
