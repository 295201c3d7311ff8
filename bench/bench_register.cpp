// The register at the size of an installer's years (RegisterFill: 10,000 devices, 1,000,000
// history rows, 10,000 snapshots): the "Объекты" search as a street's name is typed, key by
// key, as the screen asks it; the recording of a connection; and the file's size. Each time
// beside the same statement run bare through SQLite's own interface on the same file.
//
//   bench_register [--register FILE]   FILE is filled when it holds no devices, and kept
#include "bench/Figures.h"
#include "bench/RegisterFill.h"
#include "link/LinkTypes.h"
#include "register/Register.h"
#include "register/SearchText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kListed = 200;      ///< as "Объекты" lists them
constexpr int kTypingRounds = 20; ///< the word typed this many times
constexpr int kConnections = 300;

struct TTimes {
    std::vector<double> Ms;
    double Mean() const
    {
        double Sum = 0;
        for (double M : Ms)
            Sum += M;
        return Ms.empty() ? 0.0 : Sum / double(Ms.size());
    }
    double Max() const { return Ms.empty() ? 0.0 : *std::max_element(Ms.begin(), Ms.end()); }
};

double msSince(const QElapsedTimer &T)
{
    return double(T.nsecsElapsed()) / 1e6;
}

/// The statements of the register, run bare.
class TBare {
public:
    explicit TBare(const QString &Path)
    {
        sqlite3_open_v2(QFile::encodeName(Path).constData(), &Db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(Db, 5000);
    }
    ~TBare() { sqlite3_close(Db); }

    /// One keystroke: the rows of the word, newest first, and their count when the list is full.
    void Search(const QString &Typed)
    {
        const QStringList Words = SearchWords(Typed);
        std::string Where;
        for (int I = 0; I < Words.size(); ++I)
            Where += (I == 0 ? " WHERE " : " AND ") + std::string("search_text LIKE ? ESCAPE '\\'");
        const std::string Rows = "SELECT id, model, serial, first_seen, last_seen, firmware, link, connections, site_name, "
                                 "address, contact, notes FROM devices" + Where + " ORDER BY last_seen DESC, id DESC LIMIT ?";
        int Found = run(Rows, Words, true);
        if (Found == kListed)
            run("SELECT count(*) FROM devices" + Where, Words, false);
    }

    /// One connection recorded: the same upsert and look-up in one transaction.
    void RecordConnection(int Type, const QString &Serial)
    {
        sqlite3_exec(Db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt *S = nullptr;
        sqlite3_prepare_v2(Db,
                           "INSERT INTO devices (model, serial, first_seen, last_seen, firmware, link, connections, search_text)"
                           " VALUES (?, ?, ?, ?, ?, ?, 1, ?) ON CONFLICT (model, serial) DO UPDATE SET last_seen = excluded.last_seen,"
                           " firmware = CASE WHEN excluded.firmware = '' THEN firmware ELSE excluded.firmware END,"
                           " link = excluded.link, connections = connections + 1",
                           -1, &S, nullptr);
        const QByteArray SerialText = Serial.toUtf8();
        const qint64 Now = QDateTime::currentMSecsSinceEpoch();
        sqlite3_bind_int(S, 1, Type);
        sqlite3_bind_text(S, 2, SerialText.constData(), SerialText.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int64(S, 3, Now);
        sqlite3_bind_int64(S, 4, Now);
        sqlite3_bind_text(S, 5, "1.00", -1, SQLITE_STATIC);
        sqlite3_bind_int(S, 6, DvcLinkUSB);
        sqlite3_bind_text(S, 7, "", -1, SQLITE_STATIC);
        sqlite3_step(S);
        sqlite3_finalize(S);
        sqlite3_prepare_v2(Db, "SELECT id FROM devices WHERE model = ? AND serial = ?", -1, &S, nullptr);
        sqlite3_bind_int(S, 1, Type);
        sqlite3_bind_text(S, 2, SerialText.constData(), SerialText.size(), SQLITE_TRANSIENT);
        sqlite3_step(S);
        benchmark::DoNotOptimize(sqlite3_column_int64(S, 0));
        sqlite3_finalize(S);
        sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
    }

    /// Rows of a table.
    qint64 Count(const char *Table)
    {
        sqlite3_stmt *S = nullptr;
        sqlite3_prepare_v2(Db, (std::string("SELECT count(*) FROM ") + Table).c_str(), -1, &S, nullptr);
        const qint64 N = sqlite3_step(S) == SQLITE_ROW ? sqlite3_column_int64(S, 0) : 0;
        sqlite3_finalize(S);
        return N;
    }

private:
    int run(const std::string &Sql, const QStringList &Words, bool Limited)
    {
        sqlite3_stmt *S = nullptr;
        sqlite3_prepare_v2(Db, Sql.c_str(), -1, &S, nullptr);
        int At = 1;
        std::vector<QByteArray> Patterns;
        for (const QString &W : Words) {
            Patterns.push_back(ContainsPattern(W).toUtf8());
            sqlite3_bind_text(S, At++, Patterns.back().constData(), Patterns.back().size(), SQLITE_TRANSIENT);
        }
        if (Limited)
            sqlite3_bind_int(S, At, kListed);
        int Rows = 0;
        while (sqlite3_step(S) == SQLITE_ROW) {
            ++Rows;
            for (int C = 0; C < sqlite3_column_count(S); ++C)
                benchmark::DoNotOptimize(sqlite3_column_text(S, C));
        }
        sqlite3_finalize(S);
        return Rows;
    }

    sqlite3 *Db = nullptr;
};

/// The word typed one key at a time: each prefix is a keystroke.
QStringList keystrokes(const QString &Word)
{
    QStringList Typed;
    for (int N = 1; N <= Word.size(); ++N)
        Typed << Word.left(N);
    return Typed;
}

qint64 sizeOf(const QString &Path)
{
    return QFileInfo(Path).size() + QFileInfo(Path + QStringLiteral("-wal")).size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    QTemporaryDir Scratch;
    QString Path = Scratch.filePath(QStringLiteral("register.sqlite"));
    const QStringList Args = QCoreApplication::arguments();
    const int At = Args.indexOf(QStringLiteral("--register"));
    if (At > 0 && At + 1 < Args.size())
        Path = Args.at(At + 1);

    TRegister Reg;
    if (!Reg.Open(Path)) {
        std::fprintf(stderr, "%s\n", qPrintable(Reg.Problem()));
        return 1;
    }
    const TFillSize Size;
    if (Reg.DeviceCount() == 0) {
        QElapsedTimer Fill;
        Fill.start();
        QString Why;
        if (!FillRegister(Reg, Size, &Why)) {
            std::fprintf(stderr, "fill: %s\n", qPrintable(Why));
            return 1;
        }
        PrintFigure("register_fill", double(Fill.elapsed()) / 1e3, "s");
    }

    // "Объекты": the register's search and the count the screen shows when the list is full.
    const QStringList Typed = keystrokes(FillStreet(1).toLower() + QStringLiteral(" 1"));
    TTimes Ours;
    TTimes Bare;
    TBare Peer(Path);
    for (int Round = 0; Round < kTypingRounds; ++Round) {
        for (const QString &Text : Typed) {
            QElapsedTimer T;
            T.start();
            const QList<TRegisterDevice> Found = Reg.Search(Text, kListed);
            if (Found.size() == kListed)
                benchmark::DoNotOptimize(Reg.CountFound(Text));
            Ours.Ms.push_back(msSince(T));
            T.restart();
            Peer.Search(Text);
            Bare.Ms.push_back(msSince(T));
        }
    }

    // A connection: recorded in its own transaction, as the device identifies itself.
    TTimes Connect;
    TTimes BareConnect;
    for (int I = 0; I < kConnections; ++I) {
        // A Pelkan of the register: the generator makes every fourth device one.
        const QString Serial = QStringLiteral("%1").arg(I * 4 % Size.Devices + 1, 5, 10, QLatin1Char('0'));
        QElapsedTimer T;
        T.start();
        benchmark::DoNotOptimize(Reg.RecordConnection(DvcModel::Pelkan, Serial, QStringLiteral("1.00"), DvcLinkUSB));
        Connect.Ms.push_back(msSince(T));
        T.restart();
        Peer.RecordConnection(DvcModel::Pelkan, Serial);
        BareConnect.Ms.push_back(msSince(T));
    }

    std::printf("\n");
    PrintFigure("register_devices", Reg.DeviceCount(), "devices");
    PrintFigure("register_history_rows", double(Peer.Count("changes")), "rows");
    PrintFigure("register_snapshots", double(Peer.Count("snapshots")), "snapshots");
    PrintFigure("register_file", double(sizeOf(Path)) / (1024.0 * 1024.0), "MiB");
    PrintFigureWithPeer("register_search_keystroke", Ours.Mean(), "register_search_keystroke_peer_bare_sqlite",
                        Bare.Mean(), "ms");
    PrintFigureWithPeer("register_search_keystroke_max", Ours.Max(), "register_search_keystroke_max_peer_bare_sqlite",
                        Bare.Max(), "ms");
    PrintFigureWithPeer("register_record_connection", Connect.Mean(), "register_record_connection_peer_bare_sqlite",
                        BareConnect.Mean(), "ms");
    PrintFigureWithPeer("register_record_connection_max", Connect.Max(),
                        "register_record_connection_max_peer_bare_sqlite", BareConnect.Max(), "ms");
    return 0;
}
