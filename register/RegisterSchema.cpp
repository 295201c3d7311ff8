/*
 * Brings a register database up to a wanted layout version by running numbered steps in order.
 * MigrateRegister takes the list from steps(), where the step at index N leads from version N to N
 * + 1, runs that step's SQL first and its function after, and stamps the version at the end. The
 * first step builds the tables and indexes; the second adds the search column and fills it through
 * fillSearchText. A failing statement goes through failed(), which hands out the database's
 * message, and stops the run; nothing is rolled back here, so that is left to the caller's
 * transaction.
 */
#include "register/RegisterSchema.h"

#include "register/RegisterRecords.h"
#include "register/SearchText.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace {

/// One step: the statements that make version N + 1 of version N, then what the statements
/// cannot do.
struct TStep {
    // Run in order, each as its own query: a table has to come before the index on it.
    QStringList Sql;
    // Empty when the SQL is enough. It runs after all of Sql, so it may use columns those
    // statements add.
    std::function<bool(QSqlDatabase &, QString *)> Then;
};

// Returns false whatever happened, so a caller can report and leave in one statement; Error may be
// null.
bool failed(const QSqlQuery &Q, QString *Error)
{
    if (Error)
        *Error = Q.lastError().text();
    return false;
}

// Version 1: devices with their site cards, changes, snapshots, the journal archive and the
// files written. Times are milliseconds since 1970 in UTC.
const QStringList kVersion1{
    QStringLiteral("CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)"),
    QStringLiteral("CREATE TABLE devices ("
                   " id INTEGER PRIMARY KEY,"
                   " model INTEGER NOT NULL,"
                   " serial TEXT NOT NULL,"
                   " first_seen INTEGER NOT NULL,"
                   " last_seen INTEGER NOT NULL,"
                   " firmware TEXT NOT NULL DEFAULT '',"
                   " link INTEGER NOT NULL DEFAULT 0,"
                   " connections INTEGER NOT NULL DEFAULT 0,"
                   " site_name TEXT NOT NULL DEFAULT '',"
                   " address TEXT NOT NULL DEFAULT '',"
                   " contact TEXT NOT NULL DEFAULT '',"
                   " notes TEXT NOT NULL DEFAULT '',"
                   " UNIQUE (model, serial))"),
    QStringLiteral("CREATE INDEX devices_by_last_seen ON devices (last_seen)"),
    QStringLiteral("CREATE TABLE changes ("
                   " id INTEGER PRIMARY KEY,"
                   " device_id INTEGER NOT NULL REFERENCES devices (id) ON DELETE CASCADE,"
                   " session INTEGER NOT NULL,"
                   " time INTEGER NOT NULL,"
                   " cmd TEXT NOT NULL,"
                   " old_value TEXT," // NULL: not known before the write
                   " new_value TEXT," // NULL for a secret
                   " secret INTEGER NOT NULL DEFAULT 0,"
                   " outcome INTEGER NOT NULL DEFAULT 0," // TWriteCheck
                   " device_value TEXT)"),
    QStringLiteral("CREATE INDEX changes_by_device ON changes (device_id, session, id)"),
    QStringLiteral("CREATE TABLE snapshots ("
                   " id INTEGER PRIMARY KEY,"
                   " device_id INTEGER NOT NULL REFERENCES devices (id) ON DELETE CASCADE,"
                   " time INTEGER NOT NULL,"
                   " reason INTEGER NOT NULL,"
                   " firmware TEXT NOT NULL DEFAULT '',"
                   " value_count INTEGER NOT NULL,"
                   " digest BLOB NOT NULL,"
                   " document BLOB NOT NULL)"), // the configuration document, compressed
    QStringLiteral("CREATE INDEX snapshots_by_device ON snapshots (device_id, time)"),
    QStringLiteral("CREATE TABLE journal ("
                   " id INTEGER PRIMARY KEY,"
                   " device_id INTEGER NOT NULL REFERENCES devices (id) ON DELETE CASCADE,"
                   " time INTEGER," // NULL: the record's time did not read
                   " record TEXT NOT NULL,"
                   " read_at INTEGER NOT NULL,"
                   " UNIQUE (device_id, record))"),
    QStringLiteral("CREATE INDEX journal_by_device ON journal (device_id, time)"),
    QStringLiteral("CREATE TABLE files ("
                   " id INTEGER PRIMARY KEY,"
                   " device_id INTEGER NOT NULL REFERENCES devices (id) ON DELETE CASCADE,"
                   " time INTEGER NOT NULL,"
                   " kind INTEGER NOT NULL,"
                   " path TEXT NOT NULL)"),
    QStringLiteral("CREATE INDEX files_by_device ON files (device_id, time)"),
};

/// Version 2 finds devices by folded text, which SQLite cannot fold itself: the text of
/// each device known so far is made here.
bool fillSearchText(QSqlDatabase &Db, QString *Error)
{
    QSqlQuery Read(Db);
    if (!Read.exec(QStringLiteral("SELECT id, model, serial, site_name, address, contact, notes FROM devices")))
        return failed(Read, Error);
    QSqlQuery Write(Db);
    if (!Write.prepare(QStringLiteral("UPDATE devices SET search_text = ? WHERE id = ?")))
        return failed(Write, Error);
    while (Read.next()) {
        // Columns 3 to 6 follow the order of TSiteCard's fields, as the aggregate is filled by
        // position; reordering either the SELECT or the struct alone would mix up the texts.
        TSiteCard Card{Read.value(3).toString(), Read.value(4).toString(), Read.value(5).toString(),
                       Read.value(6).toString()};
        Write.bindValue(0, DeviceSearchText(Read.value(1).toInt(), Read.value(2).toString(), Card));
        Write.bindValue(1, Read.value(0));
        if (!Write.exec())
            return failed(Write, Error);
    }
    return true;
}

const QList<TStep> &steps()
{
    // A step's place in the list is its version, so new steps go at the end and none may be moved.
    // SQLite adds a NOT NULL column to an existing table only with a default that is not null,
    // hence the empty text until fillSearchText has run.
    static const QList<TStep> Steps{
        {kVersion1, nullptr},
        {{QStringLiteral("ALTER TABLE devices ADD COLUMN search_text TEXT NOT NULL DEFAULT ''")}, fillSearchText},
    };
    return Steps;
}

} // namespace

bool MigrateRegister(QSqlDatabase &Db, int From, int Target, QString *Error)
{
    const QList<TStep> &Steps = steps();
    // With two steps, From 0 and Target 5 give Target 2: indexes 0 and 1 run and the version
    // becomes 2. From 2 runs nothing and leaves the stored version alone.
    Target = qMin(Target, int(Steps.size()));
    for (int Version = From; Version < Target; ++Version) {
        const TStep &Step = Steps.at(Version);
        for (const QString &Sql : Step.Sql) {
            QSqlQuery Q(Db);
            if (!Q.exec(Sql))
                return failed(Q, Error);
        }
        if (Step.Then && !Step.Then(Db, Error))
            return false;
    }
    // Stamped once, after the last step, so an early return never marks a half-made layout as
    // done.
    QSqlQuery Q(Db);
    // A pragma takes no bound value; the version is a number of ours.
    if (From < Target && !Q.exec(QStringLiteral("PRAGMA user_version = %1").arg(Target)))
        return failed(Q, Error);
    return true;
}
