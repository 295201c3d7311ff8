// The register on real SQLite files: made new, brought up from its first layout, shared by
// two processes writing at once, damaged and newer files moved aside untouched, a special
// file left alone; what it keeps of devices, site cards, snapshots, the journal and files;
// the search by each field, with the typed text never read as SQL or as a pattern; the CSV.

#include "link/LinkTypes.h"
#include "register/Register.h"
#include "register/RegisterSchema.h"
#include "tests/support/ConfigFiles.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ProcessRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

// The register is driven through its own calls and then looked at from outside, by raw SQL, by
// file bytes or by a second opening, so that a test does not rest on what the register says of
// itself alone. One temporary directory serves all the tests, and init empties it before each test
// function and each data row, so they all begin without a register. The same program also plays
// the other writers: when this environment variable holds a path, main runs writeMany on that path
// and never reaches the tests. Waits of a few milliseconds keep apart the times that an expected
// order or comparison depends on.
const char kWriterEnv[] = "KORVISA_REGISTER_WRITER";
// Rounds per child. The expected totals are worked out from it: 2 * 300 + 1 = 601 devices, and 600
// connections of the shared one.
constexpr int kWrites = 300;
// Two minutes for each wait. The wait for the second child begins only when the first one has
// ended.
constexpr int kChildMs = 120000;

/// A look at the file through a connection of the test's own, as another program would.
class TRawFile {
public:
    // Qt keeps its connections in one table by name, and adding a name again replaces the
    // connection that had it. The counter gives raw-1, raw-2 and so on, so two of these objects
    // can be alive together.
    explicit TRawFile(const QString &Path)
        : Name(QStringLiteral("raw-%1").arg(++Count))
    {
        QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
        Db.setDatabaseName(Path);
        Db.open();
    }
    ~TRawFile()
    {
        {
            // The inner block makes this handle die before removeDatabase runs. Qt warns of a
            // connection still in use when a handle outlives its removal, so callers must also let
            // go of what Db() gave them before this object goes.
            QSqlDatabase Db = QSqlDatabase::database(Name, false);
            Db.close();
        }
        QSqlDatabase::removeDatabase(Name);
    }
    // The false keeps Qt from opening the connection again by itself if it is closed.
    QSqlDatabase Db() const { return QSqlDatabase::database(Name, false); }
    // Gives the first column of the first row. A statement that fails and one that returns no row
    // both give an invalid QVariant.
    QVariant Value(const QString &Sql) const
    {
        QSqlQuery Q(Db());
        return Q.exec(Sql) && Q.next() ? Q.value(0) : QVariant();
    }
    // Runs on the same named connection as Value and Db(), so a BEGIN sent through here covers
    // what is done through those until the COMMIT.
    bool Exec(const QString &Sql) const
    {
        QSqlQuery Q(Db());
        return Q.exec(Sql);
    }

private:
    static inline int Count = 0;
    QString Name;
};

// Takes the values from the shared helper ConfigOf and adds a model name and the time of the call.
// Two files made from equal values thus have separately taken Saved times.
TConfigFile configOf(const QString &Serial, const QMap<QString, QString> &Values)
{
    TConfigFile F = ConfigOf(DvcModel::Pelkan, Serial, Values);
    F.ModelName = QStringLiteral("Pelkan");
    F.Saved = QDateTime::currentDateTimeUtc();
    return F;
}

/// The child's part of the two-process test: many connections and writes, each its own
/// transaction, to its own devices and to one shared by both.
int writeMany(const QString &Path, const QString &Who)
{
    // Each failing step has its own exit code, which the parent's comparison then prints: 10 when
    // the register does not open, 11 when a write is refused, 12 when the writes passed but a
    // problem was left standing.
    TRegister R;
    if (!R.Open(Path))
        return 10;
    for (int I = 0; I < kWrites; ++I) {
        // The name and the round make the serial number, A0 to A299 in one child and B0 to B299 in
        // the other, so these devices never meet. The next call makes both children raise the
        // count of one row, where a lost update would show.
        const qint64 Own = R.RecordConnection(DvcModel::Pelkan, Who + QString::number(I), QStringLiteral("1.00"), DvcLinkUSB);
        const qint64 Shared = R.RecordConnection(DvcModel::Ramsel, QStringLiteral("SHARED"), QString(), DvcLinkUSB);
        THistoryEntry E;
        E.Time = QDateTime::currentDateTimeUtc();
        // The writer's name goes in as the command, so that the parent can count the entries of
        // each child apart.
        E.Cmd = Who;
        E.NewValue = QString::number(I);
        E.Check = TWriteCheck::Verified;
        if (Own == 0 || Shared == 0 || !R.AddChange(Shared, E.Time, E))
            return 11;
    }
    return R.Problem().isEmpty() ? 0 : 12;
}

} // namespace

// The directory lives as long as the test object, and the path is the same in each test. What a
// test leaves there is removed by the next init.
class TestRegister : public QObject {
    Q_OBJECT

    QTemporaryDir Dir;
    // The data directory is not made by init. Tests that only call Open leave it to the register
    // to make, while those that put a file there first have to make it themselves.
    QString path() const { return Dir.filePath(QStringLiteral("data/register.sqlite")); }

private slots:
    // QtTest calls this before each test function and once more for each data row. The removal
    // takes the directory itself too, so it has to be made again.
    void init()
    {
        QDir(Dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(Dir.path()));
    }

    void madeNewWithItsLayoutInWalMode()
    {
        {
            // The block ends the register's life before the file is examined, so what is read
            // below is what it left on disk.
            TRegister R;
            QVERIFY(R.Open(path()));
            QVERIFY(R.IsOpen());
            QCOMPARE(R.Problem(), QString());
            QCOMPARE(R.Notices(), QStringList());
            QVERIFY(R.RecordConnection(DvcModel::Pelkan, QStringLiteral("00042"), QStringLiteral("1.00"), DvcLinkUSB) > 0);
            // Nothing is kept for a device the register does not have.
            THistoryEntry E;
            // No device has the number 4242, so the change must be refused. The count of zero in
            // the changes table further down shows that no row was left behind either.
            E.Cmd = QStringLiteral("ZBR-1");
            E.Time = QDateTime::currentDateTimeUtc();
            QVERIFY(!R.AddChange(4242, E.Time, E));
        }
        QVERIFY(QFileInfo(path()).isFile());
        // What it holds of the installer's sites is the owner's only, and so are its companions.
        struct stat St {};
        // SQLite gives the -wal and -shm files the permissions of the database they belong to, so
        // looking at the main file is enough.
        QCOMPARE(::stat(QFile::encodeName(path()).constData(), &St), 0);
        // The mask drops the file type bits, which st_mode carries along with the permissions.
        QCOMPARE(St.st_mode & 0777, mode_t(0600));
        TRawFile Raw(path());
        QCOMPARE(Raw.Value(QStringLiteral("PRAGMA user_version")).toInt(), kRegisterVersion);
        // WAL mode is written in the database file and stays after closing, so a connection that
        // never asked for it still reports it.
        QCOMPARE(Raw.Value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(Raw.Value(QStringLiteral("SELECT count(*) FROM devices")).toInt(), 1);
        QCOMPARE(Raw.Value(QStringLiteral("SELECT count(*) FROM changes")).toInt(), 0);
    }

    void devicesAreCountedAndKeepTheirCards()
    {
        TRegister R;
        QVERIFY(R.Open(path()));
        QSignalSpy Changed(&R, &TRegister::SignDeviceChanged);
        const qint64 Id = R.RecordConnection(DvcModel::Pelkan, QStringLiteral("00042"), QStringLiteral("1.00"), DvcLinkUSB);
        // The first and last times seen are compared with a strict less-than below, so the two
        // connections must not fall in the same millisecond.
        QTest::qWait(5);
        // The same model and serial number give the same id. The empty version and the other link
        // check which fields a later connection replaces: the link changes to DvcLinkBT, the
        // firmware stays 1.00.
        QCOMPARE(R.RecordConnection(DvcModel::Pelkan, QStringLiteral("00042"), QString(), DvcLinkBT), Id);
        // Another model with the same serial number is another device.
        const qint64 Other = R.RecordConnection(DvcModel::Ramsel, QStringLiteral("00042"), QStringLiteral("2.1"), DvcLinkUSB);
        QVERIFY(Other != Id);
        const TRegisterDevice D = *R.Device(Id);
        QCOMPARE(D.Connections, 2);
        QCOMPARE(D.Firmware, QStringLiteral("1.00")); // an unknown version does not wipe the known one
        QCOMPARE(D.Link, int(DvcLinkBT));
        QVERIFY(D.FirstSeen < D.LastSeen);
        QVERIFY(D.Card.IsEmpty());
        // Cyrillic, angle quotes and a line break all have to come back unchanged, since the card
        // is compared whole.
        const TSiteCard Card{QStringLiteral("Склад «Север»"), QStringLiteral("ул. Ленина, д. 5"),
                             QStringLiteral("Иванов, +7 900 000-00-00"), QStringLiteral("Ключ у охраны.\nСирена на втором этаже")};
        QVERIFY(R.SetSiteCard(Id, Card));
        QCOMPARE(R.Device(Id)->Card, Card);
        // The signal carries the id of the device it is about. Only the last one is looked at, the
        // one after the card was set.
        QCOMPARE(Changed.last().first().toLongLong(), Id);
        QCOMPARE(R.FindDevice(DvcModel::Ramsel, QStringLiteral("00042")), Other);
        // Zero means that there is no such device, so it can never be a real id.
        QCOMPARE(R.FindDevice(DvcModel::Ramsel, QStringLiteral("00043")), qint64(0));
        // Three connections were recorded but two devices are counted, because the second call met
        // a known pair of model and serial number.
        QCOMPARE(R.DeviceCount(), 2);
    }

    void migratedFromTheFirstLayout()
    {
        QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
        {
            // What the first version of the register left behind.
            TRawFile Raw(path());
            // Declared after Raw and therefore destroyed before it, so no handle is left when Raw
            // removes its connection.
            QSqlDatabase Db = Raw.Db();
            // MigrateRegister runs here inside a transaction the caller has opened. The layout and
            // the two rows become visible to others together at the COMMIT.
            QVERIFY(Raw.Exec(QStringLiteral("BEGIN")));
            QString Error;
            // Steps from version 0, an empty file, to version 1 only, and leaves user_version at
            // 1. Building the old layout with the migration's own first step keeps the test from
            // holding a second copy of it.
            QVERIFY2(MigrateRegister(Db, 0, 1, &Error), qPrintable(Error));
            // The street is in capitals while the search below types it in small letters. SQLite's
            // own LIKE ignores case only for ASCII letters, so finding this row shows that the
            // migration also prepared old rows for the search.
            QVERIFY(Raw.Exec(QStringLiteral("INSERT INTO devices (model, serial, first_seen, last_seen, connections, "
                                            "site_name, address) VALUES (4, '00042', 1000, 2000, 3, 'Склад', 'ул. ЛЕНИНА, 5')")));
            // The device id 1 relies on the row above being the first in a new table. The last
            // value, outcome 1, is read back below as TWriteCheck::Verified, so that stored number
            // must keep its meaning.
            QVERIFY(Raw.Exec(QStringLiteral("INSERT INTO changes (device_id, session, time, cmd, old_value, new_value, outcome)"
                                            " VALUES (1, 1500, 1600, 'ZBR-5', '1', '3', 1)")));
            QVERIFY(Raw.Exec(QStringLiteral("COMMIT")));
            QCOMPARE(Raw.Value(QStringLiteral("PRAGMA user_version")).toInt(), 1);
        }
        TRegister R;
        QVERIFY(R.Open(path()));
        // An older register is brought up in place. Only files that cannot be used as a register
        // are set aside.
        QCOMPARE(R.MovedAside(), QStringList());
        // The devices of before are found like new ones, in any case.
        const QList<TRegisterDevice> Found = R.Search(QStringLiteral("ленина"), 10);
        QCOMPARE(Found.size(), 1);
        QCOMPARE(Found.first().Card.Name, QStringLiteral("Склад"));
        QCOMPARE(Found.first().Connections, 3);
        const QList<THistorySession> S = R.Sessions(Found.first().Id);
        QCOMPARE(S.size(), 1);
        QCOMPARE(S.first().Entries.first().Cmd, QStringLiteral("ZBR-5"));
        QCOMPARE(S.first().Entries.first().Check, TWriteCheck::Verified);
        // Closed before the raw connection looks, so the version read is the one left in the file.
        R.Close();
        TRawFile Raw(path());
        QCOMPARE(Raw.Value(QStringLiteral("PRAGMA user_version")).toInt(), kRegisterVersion);
    }

    void damagedFilesAreMovedAsideUntouched_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The length is given because the last of the 16 bytes is a zero. Without it QByteArray
        // would stop at the zero and the header would be one byte short.
        QByteArray Header("SQLite format 3\0", 16);
        QTest::newRow("not SQLite at all") << QByteArray("this is a text file, not a register\n");
        // The header and the filler make 4096 bytes together. The file starts as SQLite files do,
        // so the first bytes alone do not show the damage.
        QTest::newRow("a header and nothing that reads") << Header + QByteArray(4096 - 16, '\x7f');
        QTest::newRow("zeros after the header") << Header + QByteArray(8192, '\0');
    }
    void damagedFilesAreMovedAsideUntouched()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
        QVERIFY(WriteBytes(path(), bytes));
        // SQLite finds a -wal file by the name of its database. It has to be moved along with the
        // file it belongs to, or it would lie beside the new register begun under the old name.
        QVERIFY(WriteBytes(path() + QStringLiteral("-wal"), QByteArray("left over")));
        TRegister R;
        QVERIFY(R.Open(path()));
        QCOMPARE(R.MovedAside().size(), 1);
        // The new name keeps to a fixed beginning, and the -wal file gets the same name with its
        // suffix, so the two still belong together.
        const QString Aside = R.MovedAside().first();
        QVERIFY(QFileInfo(Aside).fileName().startsWith(QStringLiteral("register-damaged-")));
        QCOMPARE(BytesOf(Aside), bytes);
        QCOMPARE(BytesOf(Aside + QStringLiteral("-wal")), QByteArray("left over"));
        // The database and its -wal file are one event for the user, with one notice that names
        // where the file went.
        QCOMPARE(R.Notices().size(), 1);
        QVERIFY(R.Notices().first().startsWith(QStringLiteral("Реестр повреждён")));
        QVERIFY(R.Notices().first().contains(QDir::toNativeSeparators(Aside)));
        // A new register is begun in its place, and works.
        QVERIFY(R.RecordConnection(DvcModel::Pelkan, QStringLiteral("1"), QString(), DvcLinkUSB) > 0);
        QCOMPARE(R.Problem(), QString());
    }

    void aFileOfAnotherProgramIsNotTakenOver()
    {
        QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
        {
            // This is a sound SQLite database with user_version at its default of 0, the same as
            // an empty file has. The version alone cannot tell the two apart.
            TRawFile Raw(path());
            QVERIFY(Raw.Exec(QStringLiteral("CREATE TABLE photos (name TEXT)")));
            QVERIFY(Raw.Exec(QStringLiteral("INSERT INTO photos VALUES ('x')")));
        }
        // Read after the raw connection has closed, so the bytes are settled before the register
        // gets to the file.
        const QByteArray Before = BytesOf(path());
        TRegister R;
        QVERIFY(R.Open(path()));
        QCOMPARE(R.MovedAside().size(), 1);
        QCOMPARE(BytesOf(R.MovedAside().first()), Before);
    }

    void aNewerRegisterIsMovedAsideUntouched()
    {
        {
            TRegister R;
            QVERIFY(R.Open(path()));
            // One device goes in, so that the count of zero at the end can only come from a fresh
            // register.
            R.RecordConnection(DvcModel::Pelkan, QStringLiteral("00042"), QString(), DvcLinkUSB);
        }
        {
            TRawFile Raw(path());
            QVERIFY(Raw.Exec(QStringLiteral("PRAGMA user_version = %1").arg(kRegisterVersion + 1)));
            // Brings what is still in the -wal file into the database and cuts that file to
            // nothing. The bytes taken next then hold the whole register, the new version number
            // included.
            QVERIFY(Raw.Exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        }
        const QByteArray Before = BytesOf(path());
        TRegister R;
        QVERIFY(R.Open(path()));
        QCOMPARE(R.MovedAside().size(), 1);
        QVERIFY(QFileInfo(R.MovedAside().first()).fileName().startsWith(QStringLiteral("register-newer-")));
        // Compared before the file is opened again below, because opening a database in WAL mode
        // may touch it.
        QCOMPARE(BytesOf(R.MovedAside().first()), Before);
        QVERIFY(R.Notices().first().startsWith(QStringLiteral("Реестр записан более новой версией программы")));
        QCOMPARE(R.DeviceCount(), 0);
        TRawFile Aside(R.MovedAside().first());
        QCOMPARE(Aside.Value(QStringLiteral("PRAGMA user_version")).toInt(), kRegisterVersion + 1);
    }

    void aSpecialFileIsNeitherOpenedNorMoved_data()
    {
        QTest::addColumn<QString>("kind");
        // Opening a FIFO to read blocks until somebody writes to it, and /dev/zero never comes to
        // an end. A register that tried to read either would hang instead of failing.
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to a FIFO") << "link to fifo";
        QTest::newRow("link to /dev/zero") << "zero";
    }
    void aSpecialFileIsNeitherOpenedNorMoved()
    {
        QFETCH(QString, kind);
        QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
        // Kept outside the data directory, so that in the link case data holds the link and
        // nothing else.
        const QString Fifo = Dir.filePath(QStringLiteral("fifo"));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
        else if (kind == QLatin1String("zero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path()));
        else {
            QCOMPARE(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
            QVERIFY(QFile::link(Fifo, path()));
        }
        TRegister R;
        QVERIFY(!R.Open(path()));
        QVERIFY(!R.IsOpen());
        // The problem has to say both things: that this is not an ordinary file, and that nothing
        // is being recorded.
        QVERIFY(R.Problem().contains(QStringLiteral("не обычный файл")));
        QVERIFY(R.Problem().contains(QStringLiteral("не записываются")));
        QCOMPARE(R.MovedAside(), QStringList());
        // Both checks follow links, so they speak of the target: it is there, and it is not a
        // regular file. Had a new database been put in its place, isFile would be true.
        QVERIFY(!QFileInfo(path()).isFile() && QFileInfo::exists(path()));
        // The System filter is needed to list FIFOs and device files. One entry means that no
        // database, companion or renamed file was added beside the special one.
        QCOMPARE(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files | QDir::System).size(), 1);
        // Without a register nothing is recorded, and nothing breaks.
        QCOMPARE(R.RecordConnection(DvcModel::Pelkan, QStringLiteral("1"), QString(), DvcLinkUSB), qint64(0));
        QCOMPARE(R.Search(QString(), 10).size(), 0);
        QString Error;
        QVERIFY(!R.ExportCsv(Dir.filePath(QStringLiteral("x.csv")), &Error));
        QVERIFY(!Error.isEmpty());
    }

    void twoProcessesWritingAtOnceLoseNothing()
    {
        {
            // Makes the file and its layout and closes it again, so the children compete over
            // writes and not over who creates the register.
            TRegister R;
            QVERIFY(R.Open(path()));
        }
        // The children keep the parent's environment, which they may need to find libraries and
        // plugins, and get the path in addition.
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QLatin1String(kWriterEnv), path());
        QProcess A;
        QProcess B;
        A.setProcessEnvironment(Env);
        B.setProcessEnvironment(Env);
        // The test program starts itself. The one argument becomes the name the child writes
        // under.
        A.start(QCoreApplication::applicationFilePath(), {QStringLiteral("A")});
        B.start(QCoreApplication::applicationFilePath(), {QStringLiteral("B")});
        QVERIFY(A.waitForFinished(kChildMs));
        QVERIFY(B.waitForFinished(kChildMs));
        QCOMPARE(A.exitCode(), 0);
        QCOMPARE(B.exitCode(), 0);
        TRegister R;
        QVERIFY(R.Open(path()));
        // 300 devices of each child and the shared one make 601.
        QCOMPARE(R.DeviceCount(), 2 * kWrites + 1);
        const qint64 Shared = R.FindDevice(DvcModel::Ramsel, QStringLiteral("SHARED"));
        // Each child connects the shared device 300 times. Had one process read the count and
        // stored it over the other's, the sum would fall short of 600.
        QCOMPARE(R.Device(Shared)->Connections, 2 * kWrites);
        // The entries are summed over all sessions, so it does not matter how the two children's
        // entries were grouped.
        int FromA = 0;
        int FromB = 0;
        for (const THistorySession &S : R.Sessions(Shared))
            for (const THistoryEntry &E : S.Entries)
                (E.Cmd == QLatin1String("A") ? FromA : FromB) += 1;
        QCOMPARE(FromA, kWrites);
        QCOMPARE(FromB, kWrites);
    }

    void searchFindsEachField_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        const QStringList None;
        // An empty query is no filter at all, and the expected order is that of the last
        // connection, newest first.
        QTest::newRow("everything, newest first") << QString() << QStringList{"3", "2", "1"};
        QTest::newRow("serial, part of it") << QStringLiteral("0004") << QStringList{"1"};
        QTest::newRow("model, Latin") << QStringLiteral("tivor") << QStringList{"2"};
        QTest::newRow("model, Russian") << QStringLiteral("ПЕЛКАН") << QStringList{"3", "1"};
        QTest::newRow("site name") << QStringLiteral("ромашка") << QStringList{"1"};
        QTest::newRow("street, any case") << QStringLiteral("ЛЕНИНА") << QStringList{"2", "1"};
        // Device 1 is also in that street but has no 17 anywhere, so it drops out: the second word
        // narrows the result.
        QTest::newRow("two words") << QStringLiteral("ленина 17") << QStringList{"2"};
        QTest::newRow("notes") << QStringLiteral("сирена") << QStringList{"3"};
        QTest::newRow("ё as е") << QStringLiteral("ЕЛКИ") << QStringList{"3"};
        // Taken as a LIKE wildcard, the sign would let the 5 alone decide, and device 1 with its
        // house number 5 would be found as well. Only device 3 has the two characters together.
        QTest::newRow("percent is a percent") << QStringLiteral("5%") << QStringList{"3"};
        // As a wildcard it would stand for any one character and find all three devices. Only the
        // serial number T_17 contains it.
        QTest::newRow("underscore is an underscore") << QStringLiteral("_") << QStringList{"2"};
        QTest::newRow("backslash") << QStringLiteral("a\\b") << None;
        // Must find nothing and do nothing. The count of three devices after the search shows that
        // the table is still there.
        QTest::newRow("quote and SQL") << QStringLiteral("'; DROP TABLE devices; --") << None;
        // Device 1 does have this contact, so an empty result means the field is left out of the
        // search on purpose of the rule, not for want of data.
        QTest::newRow("contact is not searched") << QStringLiteral("Петров") << None;
        QTest::newRow("nothing") << QStringLiteral("Эльбрус") << None;
    }
    void searchFindsEachField()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        TRegister R;
        QVERIFY(R.Open(path()));
        const qint64 One = R.RecordConnection(DvcModel::Pelkan, QStringLiteral("00042"), QString(), DvcLinkUSB);
        // Keeps the three connections in different milliseconds, since the results are ordered by
        // time.
        QTest::qWait(3);
        const qint64 Two = R.RecordConnection(DvcModel::TivorII, QStringLiteral("T_17"), QString(), DvcLinkUSB);
        QTest::qWait(3);
        const qint64 Three = R.RecordConnection(DvcModel::Pelkan, QStringLiteral("99"), QString(), DvcLinkBT);
        R.SetSiteCard(One, {QStringLiteral("Магазин «Ромашка»"), QStringLiteral("ул. Ленина, д. 5"), QStringLiteral("Петров"), QString()});
        R.SetSiteCard(Two, {QStringLiteral("Гараж"), QStringLiteral("Ленина 17"), QString(), QString()});
        R.SetSiteCard(Three, {QStringLiteral("Склад"), QString(), QString(), QStringLiteral("Сирена у ёлки, скидка 5%")});
        // Turns ids into the short names used in the data rows, so the rows do not depend on which
        // ids the register gives.
        const QHash<qint64, QString> Names{{One, QStringLiteral("1")}, {Two, QStringLiteral("2")}, {Three, QStringLiteral("3")}};
        QStringList Got;
        for (const TRegisterDevice &D : R.Search(query, 100))
            Got << Names.value(D.Id);
        QCOMPARE(Got, found);
        // The count is asked for separately from the list and has to follow the same rules of
        // matching.
        QCOMPARE(R.CountFound(query), found.size());
        QCOMPARE(R.DeviceCount(), 3);
        // At most as many as asked for, the newest.
        if (found.size() > 1)
            QCOMPARE(R.Search(query, 1).first().Id, Names.key(found.first()));
    }

    void snapshotsKeepConfigurationsOnceEach()
    {
        TRegister R;
        QVERIFY(R.Open(path()));
        const qint64 Id = R.RecordConnection(DvcModel::Pelkan, QStringLiteral("00042"), QStringLiteral("1.00"), DvcLinkUSB);
        const QMap<QString, QString> Values{{QStringLiteral("ZBR-5"), QStringLiteral("3")},
                                            {QStringLiteral("ZNM-5"), QStringLiteral("\"Склад\"")}};
        QVERIFY(R.AddSnapshot(Id, SnapshotReason::ReadAll, configOf(QStringLiteral("00042"), Values)));
        // The same values again say nothing new.
        QVERIFY(R.AddSnapshot(Id, SnapshotReason::Report, configOf(QStringLiteral("00042"), Values)));
        // The second call succeeds but adds no row. The other reason and the separately taken
        // Saved time do not make it a new snapshot; only the values count.
        QCOMPARE(R.Snapshots(Id).size(), 1);
        QMap<QString, QString> Changed = Values;
        Changed.insert(QStringLiteral("ZBR-5"), QStringLiteral("1"));
        // Snapshots are listed newest first, so the two must not share a millisecond.
        QTest::qWait(3);
        QVERIFY(R.AddSnapshot(Id, SnapshotReason::SavedFile, configOf(QStringLiteral("00042"), Changed)));
        const QList<TSnapshotInfo> S = R.Snapshots(Id);
        QCOMPARE(S.size(), 2);
        QCOMPARE(S.at(0).Reason, SnapshotReason::SavedFile);
        QCOMPARE(S.at(1).Reason, SnapshotReason::ReadAll);
        QCOMPARE(S.at(0).Values, 2);
        QCOMPARE(S.at(0).Firmware, QStringLiteral("1.00"));
        TConfigFile Back;
        QString Error;
        // The older snapshot is opened after the newer one was stored, which shows that the change
        // of ZBR-5 did not reach back into it.
        QVERIFY2(R.Snapshot(S.at(1).Id, Back, &Error), qPrintable(Error));
        QCOMPARE(Back.Values, Values);
        QCOMPARE(Back.Serial, QStringLiteral("00042"));
        QCOMPARE(Back.DvcType, int(DvcModel::Pelkan));
        // An id that was never given out must fail with a reason, not return an empty
        // configuration as if it were kept.
        QVERIFY(!R.Snapshot(S.at(0).Id + 100, Back, &Error));
        QVERIFY(!Error.isEmpty());
    }

    void aSnapshotOfUnstorableValuesStillOpens()
    {
        // What a device sent may hold what no configuration file can: the snapshot keeps
        // the rest, and opens.
        TRegister R;
        QVERIFY(R.Open(path()));
        const qint64 Id = R.RecordConnection(DvcModel::Pelkan, QStringLiteral("00042"), QStringLiteral("1.00"), DvcLinkUSB);
        const QMap<QString, QString> Storable{{QStringLiteral("ZBR-5"), QStringLiteral("3")}};
        QMap<QString, QString> Values = Storable;
        // One value holds a control character and the next is 5000 characters long. Either is to
        // be left out by itself, without losing the snapshot.
        Values.insert(QStringLiteral("ZNM-5"), QStringLiteral("Склад\x01"));
        Values.insert(QStringLiteral("ZNM-6"), QString(5000, QLatin1Char('x')));
        QVERIFY(R.AddSnapshot(Id, SnapshotReason::ReadAll, configOf(QStringLiteral("00042"), Values)));
        const QList<TSnapshotInfo> S = R.Snapshots(Id);
        QCOMPARE(S.size(), 1);
        // Three values went in and one is counted: the number tells what was kept, not what was
        // offered.
        QCOMPARE(S.at(0).Values, Storable.size());
        TConfigFile Back;
        QString Error;
        QVERIFY2(R.Snapshot(S.at(0).Id, Back, &Error), qPrintable(Error));
        QCOMPARE(Back.Values, Storable);
    }

    void journalRecordsAreKeptOnceNewestFirst()
    {
        TRegister R;
        QVERIFY(R.Open(path()));
        const qint64 Id = R.RecordConnection(DvcModel::TivorII, QStringLiteral("7"), QString(), DvcLinkUSB);
        // Times are built in UTC, so the order and the comparisons do not shift with the machine's
        // time zone.
        const auto at = [](int Day) { return QDateTime(QDate(2026, 12, Day), QTime(10, 0), Qt::UTC); };
        const QList<TJournalEntry> First{{at(1), QStringLiteral("01-12-26 10:00:00 xphn xnew E130 Тревога")},
                                         {at(2), QStringLiteral("02-12-26 10:00:00 xgpr xskp Снятие")}};
        // The result is the number of records that were new, not the number handed over.
        QCOMPARE(R.AddJournal(Id, First), 2);
        // The device's ring moved on: one old record gone, one new, one again.
        const QList<TJournalEntry> Second{First.at(1), {at(3), QStringLiteral("03-12-26 10:00:00 xgsm xnew Взятие")},
                                          {QDateTime(), QStringLiteral("noise that did not read")}};
        QCOMPARE(R.AddJournal(Id, Second), 2);
        const QList<TJournalEntry> Kept = R.Journal(Id, 100);
        QCOMPARE(Kept.size(), 4);
        // The order is day 3, day 2, day 1, and then the record without a time, which sorts behind
        // all the dated ones.
        QCOMPARE(Kept.at(0).Time, at(3));
        QCOMPARE(Kept.at(2).Record, First.at(0).Record);
        QVERIFY(!Kept.at(3).Time.isValid());
        QCOMPARE(R.Journal(Id, 2).size(), 2);
    }

    void filesWrittenAreListed()
    {
        TRegister R;
        QVERIFY(R.Open(path()));
        const qint64 Id = R.RecordConnection(DvcModel::Pelkan, QStringLiteral("1"), QString(), DvcLinkUSB);
        // Neither file is ever made here. The register notes the path and does not ask for the
        // file to exist.
        QVERIFY(R.AddFile(Id, FileKind::Config, Dir.filePath(QStringLiteral("a.json"))));
        QTest::qWait(3);
        QVERIFY(R.AddFile(Id, FileKind::Report, Dir.filePath(QStringLiteral("b.pdf"))));
        const QList<TRegisterFile> F = R.Files(Id);
        QCOMPARE(F.size(), 2);
        QCOMPARE(F.at(0).Kind, FileKind::Report);
        QCOMPARE(F.at(0).Path, QFileInfo(Dir.filePath(QStringLiteral("b.pdf"))).absoluteFilePath());
    }

    void exportedCsvIsSafeForSpreadsheets()
    {
        TRegister R;
        QVERIFY(R.Open(path()));
        const qint64 Id = R.RecordConnection(DvcModel::Pelkan, QStringLiteral("00042"), QStringLiteral("1.00"), DvcLinkUSB);
        // Each field tries one rule of the export: a formula with quotes, a separator inside the
        // text, a leading plus, and a line break.
        R.SetSiteCard(Id, {QStringLiteral("=HYPERLINK(\"http://x\")"), QStringLiteral("ул. Ленина; д. 5"),
                           QStringLiteral("+7 900"), QStringLiteral("две\nстроки")});
        const QString Csv = Dir.filePath(QStringLiteral("devices.csv"));
        QString Error;
        QVERIFY2(R.ExportCsv(Csv, &Error), qPrintable(Error));
        const QByteArray Bytes = BytesOf(Csv);
        // The UTF-8 byte order mark, by which spreadsheets recognise the encoding of the Cyrillic
        // text. Its three bytes are cut off before the text is compared.
        QVERIFY(Bytes.startsWith("\xEF\xBB\xBF"));
        const QString Text = QString::fromUtf8(Bytes.mid(3));
        QVERIFY(Text.startsWith(QStringLiteral("Модель;Серийный номер;Объект;Адрес;Контакт;Примечания;")));
        // A cell that begins with = or + gets an apostrophe in front, so a spreadsheet takes it as
        // text and does not calculate it. Cells with a quote, a semicolon or a line break are put
        // in quotes, with inner quotes doubled. The phone number needs only the apostrophe and
        // becomes '+7 900 without quotes.
        QVERIFY(Text.contains(QStringLiteral("УОО Пелкан;00042;\"'=HYPERLINK(\"\"http://x\"\")\";\"ул. Ленина; д. 5\";'+7 900;\"две\nстроки\";")));
        // The row ends with the firmware, the link and the number of connections, and lines end in
        // CR LF.
        QVERIFY(Text.contains(QStringLiteral(";1.00;USB;1\r\n")));
    }
};

int main(int argc, char *argv[])
{
    // Made before either role is chosen, because the child needs it too: for its arguments and for
    // Qt to find the SQLite driver.
    QCoreApplication App(argc, argv);
    const QString Writer = qEnvironmentVariable(kWriterEnv);
    // Decided before any test runs. A child that went on to the tests would start children of its
    // own.
    if (!Writer.isEmpty())
        return writeMany(Writer, QCoreApplication::arguments().value(1));
    TestRegister Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_register.moc"
