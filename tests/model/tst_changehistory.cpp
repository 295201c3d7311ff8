// The change history: what the model reports of confirmed writes, the per-device file and
// its sessions, secrets, and files this program must not touch.

#include "link/LinkTypes.h"
#include "model/ChangeHistory.h"
#include "model/DvcParamsModel.h"
#include "model/RestoreDriver.h"
#include "tests/support/LateFifoWriter.h"
#include "tests/support/ParamResponder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>

namespace {

const QString kSerial = QStringLiteral("00042");

// Secret is not set here, so these changes carry its default. OldKnown = false goes with an empty
// old value and stands for a parameter that was never read before it was written.
TParamChange change(const QString &Cmd, const QString &Old, const QString &New, bool OldKnown = true)
{
    TParamChange C;
    C.Cmd = Cmd;
    C.OldValue = Old;
    C.NewValue = New;
    C.OldKnown = OldKnown;
    return C;
}

// A file that cannot be opened reads as empty bytes. A test that only checks that something is
// absent would pass on that, so it also needs a check that something is present.
QByteArray readAll(const QString &Path)
{
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// A failed check in here returns from this helper only; the calling test is marked as failed but
// carries on.
void writeAll(const QString &Path, const QByteArray &Bytes)
{
    // init() removes the history folder before each test, so it has to be made again before a file
    // can be placed in it.
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile F(Path);
    QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(F.write(Bytes), qint64(Bytes.size()));
}

// The line end is a separate ordinary literal, because inside a raw string \n would be a backslash
// and a letter. Tests join header and entries by plain concatenation and rely on each ending its
// own line.
const QByteArray kHeader = R"({"format":"korvisa-history","model":"TivorII","serial":"00042","version":1})"
                           "\n";
const QByteArray kEntry = R"({"cmd":"I01","new":"77","old":"1","session":"2026-12-20T10:00:00.000Z","time":"2026-12-20T10:00:05.000Z"})"
                          "\n";

} // namespace

class TestChangeHistory : public QObject {
    Q_OBJECT

    QString pathOf(const QString &Serial = kSerial) const
    {
        // The path is built from the same static functions the history offers, so a test can put a
        // file in place before Open() is called. The model is fixed to TivorII; only the serial
        // number can vary.
        return QDir(TChangeHistory::Folder()).filePath(TChangeHistory::FileName(DvcModel::TivorII, Serial));
    }

private slots:
    // Test mode switches QStandardPaths to separate test directories. It has to be on before the
    // first init(), which deletes the whole history folder.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs before each test function and each data row, so a file left by one case is never found
    // by the next. The NoFile check after the first Open() depends on it.
    void init() { QDir(TChangeHistory::Folder()).removeRecursively(); }

    void sessionsAreKeptAndListedNewestFirst()
    {
        {
            // This object goes out of scope before another one opens the same file, so the checks
            // further down are made on a history loaded afresh, not on the one that did the
            // writing.
            TChangeHistory H;
            H.Open(DvcModel::TivorII, kSerial);
            // Opening a device without a history does not create a file; the state turns to
            // Readable only after the first confirmed write.
            QCOMPARE(H.State(), TChangeHistory::NoFile);
            H.OnWriteConfirmed(change(QStringLiteral("I01"), QStringLiteral("1"), QStringLiteral("77")));
            H.OnWriteConfirmed(change(QStringLiteral("M02"), QString(), QStringLiteral("3"), false));
            QCOMPARE(H.State(), TChangeHistory::Readable);
            H.Close();
            // Nothing is recorded without a device.
            H.OnWriteConfirmed(change(QStringLiteral("B04"), QStringLiteral("1"), QStringLiteral("2")));
            // Session starts are compared with a strict "greater than" below, so the two must not
            // fall in the same millisecond.
            QTest::qWait(5); // the next session begins later
            H.Open(DvcModel::TivorII, kSerial);
            H.OnWriteConfirmed(change(QStringLiteral("I01"), QStringLiteral("77"), QStringLiteral("78")));
        }
        TChangeHistory H;
        H.Open(DvcModel::TivorII, kSerial);
        QCOMPARE(H.State(), TChangeHistory::Readable);
        QCOMPARE(H.Problem(), QString());
        const QList<THistorySession> S = H.Sessions();
        // Four writes were reported, but the B04 one came after Close() and is absent. Sessions
        // run newest first, so index 0 holds the single write of 78, while the entries inside a
        // session stay in the order they were written: I01, then M02.
        QCOMPARE(S.size(), 2);
        QVERIFY(S.at(0).Start() > S.at(1).Start());
        QCOMPARE(S.at(0).Entries.size(), 1);
        QCOMPARE(S.at(0).Entries.first().NewValue, QStringLiteral("78"));
        const QList<THistoryEntry> First = S.at(1).Entries;
        QCOMPARE(First.size(), 2);
        QCOMPARE(First.at(0).Cmd, QStringLiteral("I01"));
        QCOMPARE(First.at(0).OldValue, QStringLiteral("1"));
        QVERIFY(First.at(0).OldKnown);
        QVERIFY(First.at(0).Time.isValid());
        QCOMPARE(First.at(1).Cmd, QStringLiteral("M02"));
        QVERIFY(!First.at(1).OldKnown);

        // JSON lines: a header, then one line per write.
        const QList<QByteArray> Lines = readAll(pathOf()).split('\n');
        // Five pieces: the header, three entries, and the empty piece that split() leaves after
        // the last line end. A missing final line end would give four.
        QCOMPARE(Lines.size(), 5);
        QVERIFY(Lines.last().isEmpty());
        const QJsonObject Head = QJsonDocument::fromJson(Lines.at(0)).object();
        QCOMPARE(Head.value(QStringLiteral("format")).toString(), QStringLiteral("korvisa-history"));
        QCOMPARE(Head.value(QStringLiteral("version")).toInt(), 1);
        QCOMPARE(Head.value(QStringLiteral("serial")).toString(), kSerial);
        // The file itself runs oldest first, unlike Sessions(), so the line after the header is
        // the very first write, from 1 to 77.
        const QJsonObject E = QJsonDocument::fromJson(Lines.at(1)).object();
        QCOMPARE(E.value(QStringLiteral("cmd")).toString(), QStringLiteral("I01"));
        QCOMPARE(E.value(QStringLiteral("old")).toString(), QStringLiteral("1"));
        QCOMPARE(E.value(QStringLiteral("new")).toString(), QStringLiteral("77"));
    }

    void oneFilePerModelAndSerial()
    {
        TChangeHistory H;
        H.Open(DvcModel::TivorII, QStringLiteral("../../etc/x"));
        H.OnWriteConfirmed(change(QStringLiteral("I01"), QStringLiteral("1"), QStringLiteral("2")));
        // The serial number cannot lead out of the folder.
        QCOMPARE(QFileInfo(H.FilePath()).absolutePath(), QDir(TChangeHistory::Folder()).absolutePath());
        QVERIFY(QFile::exists(H.FilePath()));
        // The history is switched to another device without a Close() in between. The serial
        // number is the one pathOf() uses, so only the model keeps the two files apart.
        H.Open(DvcModel::Pelkan, kSerial);
        QCOMPARE(H.Sessions().size(), 0);
        QVERIFY(H.FilePath() != pathOf());
    }

    void modelReportsConfirmedWritesOnly()
    {
        TDvcParamsModel Model;
        Model.LoadSchema(DvcModel::TivorII);
        // The responder plays the device: Store holds the values it has, and a write to a command
        // in RefusedWrites ends as failed.
        TParamResponder Device(&Model);
        Device.Store.insert(QStringLiteral("I01"), QStringLiteral("1"));
        Device.RefusedWrites.insert(QStringLiteral("M02"));
        QSignalSpy Changes(&Model, &TDvcParamsModel::SignWriteConfirmed);
        const QModelIndex Row = Model.IndexOf(Model.FindByCmd(QStringLiteral("I01")));
        // Asking for the value texts gets the parameter read. The test waits until the row is
        // ready, because only then is the old value known when the write is confirmed.
        Model.data(Row, ValueTextsRole);
        QTRY_VERIFY(Model.data(Row, ReadyRole).toBool());

        // Both calls return true, even the one the device will refuse: the result says the write
        // was accepted for sending, and the outcome comes later.
        QVERIFY(Model.SetParamValueByCmd(QStringLiteral("I01"), QStringLiteral("77")));
        QVERIFY(Model.SetParamValueByCmd(QStringLiteral("M02"), QStringLiteral("3")));
        QTRY_COMPARE(Device.SentOf(QStringLiteral("W")).size(), 2);
        // Waits until the refusal has been handled, so that a report wrongly made for M02 would
        // show in the count that follows.
        QTRY_COMPARE(Model.FindByCmd(QStringLiteral("M02"))->State, int(Failed));
        QCOMPARE(Changes.size(), 1);
        const TParamChange C = Changes.first().first().value<TParamChange>();
        QCOMPARE(C.Cmd, QStringLiteral("I01"));
        QCOMPARE(C.OldValue, QStringLiteral("1"));
        QCOMPARE(C.NewValue, QStringLiteral("77"));
        QVERIFY(C.OldKnown && !C.Secret);

        // The marks the tree shows: written, failed, and the folders above them.
        QCOMPARE(Model.data(Row, WriteMarkRole).toInt(), int(WrittenMark));
        // This is the folder above M02, not the parameter itself, so the check covers the failed
        // mark being passed up to the parent.
        const QModelIndex Failing = Model.IndexOf(Model.FindByCmd(QStringLiteral("M02"))->Parent);
        QCOMPARE(Model.data(Failing, WriteMarkRole).toInt(), int(FailedMark));
        QCOMPARE(Model.data(Row.parent(), WriteMarkRole).toInt(), int(WrittenMark));
        QCOMPARE(Model.data(Model.IndexOf(Model.FindByCmd(QStringLiteral("B04"))), WriteMarkRole).toInt(),
                 int(NoWriteMark));
        // Read out, the marks are words after the caption.
        const auto readOut = [&](const QModelIndex &I) { return Model.data(I, Qt::AccessibleTextRole).toString(); };
        QCOMPARE(readOut(Row), Model.data(Row).toString() + QStringLiteral(", записано"));
        QCOMPARE(readOut(Failing), Model.data(Failing).toString() + QStringLiteral(", не записано"));
        const QModelIndex Untouched = Model.IndexOf(Model.FindByCmd(QStringLiteral("B04")));
        QCOMPARE(readOut(Untouched), Model.data(Untouched).toString());
        // A second write of the same value: old is what the device confirmed before.
        QVERIFY(Model.SetParamValueByCmd(QStringLiteral("I01"), QStringLiteral("78")));
        QTRY_COMPARE(Changes.size(), 2);
        QCOMPARE(Changes.last().first().value<TParamChange>().OldValue, QStringLiteral("77"));
        // Until the tree is loaded again.
        Model.LoadSchema(DvcModel::TivorII);
        // The index is looked up again because indexes taken before the tree was reloaded must not
        // be used on the new one.
        QCOMPARE(Model.data(Model.IndexOf(Model.FindByCmd(QStringLiteral("I01"))), WriteMarkRole).toInt(),
                 int(NoWriteMark));
    }

    void secretsAreRecordedWithoutValues_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<QString>("held");    ///< as the device holds it
        QTest::addColumn<QString>("written"); ///< as the editor gives it
        QTest::addColumn<QByteArray>("oldText");
        QTest::addColumn<QByteArray>("newText");
        // The device form has quotes around the text and the editor form has none. The text
        // searched for in the file is without quotes, so it is found whichever form was written.
        QTest::newRow("GPRS password") << int(DvcModel::TivorII) << "G02" << "\"oldsecret\"" << "newsecret"
                                       << QByteArray("oldsecret") << QByteArray("newsecret");
        // A bound key's code is as secret as a password.
        QTest::newRow("bound key code") << int(DvcModel::Pelkan) << "UKF-3" << "7350912" << "6620418"
                                        << QByteArray("7350912") << QByteArray("6620418");
    }
    // Runs the whole path: the model reads the value, the write is confirmed, the signal reaches
    // the history, and the file is searched byte by byte for both values.
    void secretsAreRecordedWithoutValues()
    {
        QFETCH(int, type);
        QFETCH(QString, cmd);
        QFETCH(QString, held);
        QFETCH(QString, written);
        TDvcParamsModel Model;
        Model.LoadSchema(type);
        TParamResponder Device(&Model);
        Device.Store.insert(cmd, held);
        TChangeHistory H;
        H.Open(type, kSerial);
        connect(&Model, &TDvcParamsModel::SignWriteConfirmed, &H, &TChangeHistory::OnWriteConfirmed);
        const QModelIndex Row = Model.IndexOf(Model.FindByCmd(cmd));
        // The old value is read first so that the model really holds it. Without that, finding no
        // trace of it in the file would prove nothing.
        Model.data(Row, ValueTextsRole);
        QTRY_VERIFY(Model.data(Row, ReadyRole).toBool());
        QVERIFY(Model.SetParamValueByCmd(cmd, written));
        QTRY_COMPARE(H.Sessions().size(), 1);
        const THistoryEntry E = H.Sessions().first().Entries.first();
        QVERIFY(E.Secret);
        QCOMPARE(E.Cmd, cmd);
        QVERIFY(E.OldValue.isEmpty() && E.NewValue.isEmpty());
        const QByteArray Bytes = readAll(H.FilePath());
        // This check has to stay beside the negative ones: a file that could not be read gives
        // empty bytes, which would pass all of those.
        QVERIFY(Bytes.contains("\"secret\":true"));
        QFETCH(QByteArray, oldText);
        QFETCH(QByteArray, newText);
        QVERIFY(!Bytes.contains(newText));
        QVERIFY(!Bytes.contains(oldText));
        // The key itself must be missing from a secret entry, not merely hold an empty string.
        QVERIFY(!Bytes.contains("\"new\""));
    }

    void specialFilesNeitherBlockNorGetWritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to a FIFO") << "link to fifo";
        // Reading /dev/zero never reaches an end, whereas opening a FIFO for reading normally
        // blocks until a writer opens it. The rows thus cover two different ways to hang.
        QTest::newRow("link to /dev/zero") << "zero";
    }
    void specialFilesNeitherBlockNorGetWritten()
    {
        QFETCH(QString, kind);
        QVERIFY(QDir().mkpath(TChangeHistory::Folder()));
        const QString Fifo = QDir(TChangeHistory::Folder()).filePath(QStringLiteral("fifo"));
        if (kind != QLatin1String("zero"))
            QCOMPARE(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
        // For the plain case the FIFO is moved to the history path itself. For the link case it
        // stays under its own name and the history path becomes a symbolic link to it; the third
        // case links to /dev/zero and makes no FIFO.
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::rename(QFile::encodeName(Fifo).constData(), QFile::encodeName(pathOf()).constData()), 0);
        else
            QVERIFY(QFile::link(kind == QLatin1String("zero") ? QStringLiteral("/dev/zero") : Fifo, pathOf()));
        TLateFifoWriter Writer(pathOf());
        TChangeHistory H;
        QElapsedTimer Clock;
        Clock.start();
        // As the device connects, on the window's thread.
        H.Open(DvcModel::TivorII, kSerial);
        // restart() returns the time so far and begins again from zero, so opening and writing are
        // each held to their own limit of 100 ms.
        const qint64 Opening = Clock.restart();
        H.OnWriteConfirmed(change(QStringLiteral("I01"), QStringLiteral("1"), QStringLiteral("2")));
        const qint64 Writing = Clock.elapsed();
        Writer.Stop();
        QVERIFY2(Opening < 100, qPrintable(QString::number(Opening)));
        QVERIFY2(Writing < 100, qPrintable(QString::number(Writing)));
        QCOMPARE(int(H.State()), int(TChangeHistory::NotRegular));
        QVERIFY(H.Problem().contains(QStringLiteral("не обычный файл")));
        QVERIFY(H.Problem().contains(QDir::toNativeSeparators(pathOf())));
        QCOMPARE(H.Sessions().size(), 0);
        // isFile() follows links, so this would fail if a regular file had been put at the path or
        // behind the link.
        QVERIFY(!QFileInfo(pathOf()).isFile());
    }

    void filesNotOursAreReportedAndKept_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("state");
        // One bad line is enough: the complete entry before the cut one does not save the file
        // from counting as damaged.
        QTest::newRow("truncated last line") << kHeader + kEntry + kEntry.left(40) << int(TChangeHistory::Damaged);
        // The JSON here is complete and only the final line end is missing. It still counts as
        // damaged, since a line appended after it would run on from the same line.
        QTest::newRow("line without its end") << kHeader + kEntry.left(kEntry.size() - 1) << int(TChangeHistory::Damaged);
        QTest::newRow("garbage line") << kHeader + "not json\n" + kEntry << int(TChangeHistory::Damaged);
        QTest::newRow("entry without a command") << kHeader + QByteArray(R"({"session":"2026-12-20T10:00:00.000Z","time":"2026-12-20T10:00:05.000Z","new":"1"})") + "\n"
                                                  << int(TChangeHistory::Damaged);
        QTest::newRow("no header") << kEntry << int(TChangeHistory::Damaged);
        // The padding alone is as long as the limit, so the header and the line end push the file
        // just past it.
        QTest::newRow("too large") << kHeader + QByteArray(int(TChangeHistory::kMaxFileBytes), ' ') + "\n"
                                   << int(TChangeHistory::TooLarge);
        // The second line is no valid entry, yet the expected state is Newer and not Damaged: the
        // version decides before the entries are judged by the rules of version 1.
        QTest::newRow("newer version") << QByteArray(R"({"format":"korvisa-history","version":2})") + "\n" + "{\"anything\":1}\n"
                                       << int(TChangeHistory::Newer);
    }
    void filesNotOursAreReportedAndKept()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, state);
        writeAll(pathOf(), bytes);
        TChangeHistory H;
        H.Open(DvcModel::TivorII, kSerial);
        QCOMPARE(int(H.State()), state);
        QVERIFY(H.Problem().contains(QDir::toNativeSeparators(pathOf())));
        QVERIFY(H.Problem().contains(QStringLiteral("оставлен как есть")));
        QCOMPARE(H.Sessions().size(), 0);
        // A write, a close and a second opening are all tried before the bytes are compared, so
        // none of them may append to, shorten or rewrite the file.
        H.OnWriteConfirmed(change(QStringLiteral("I01"), QStringLiteral("1"), QStringLiteral("2")));
        H.Close();
        H.Open(DvcModel::TivorII, kSerial);
        QCOMPARE(readAll(pathOf()), bytes);
    }

    void restorePutsBackTheValuesFromBeforeTheSession()
    {
        TDvcParamsModel Model;
        Model.LoadSchema(DvcModel::TivorII);
        TParamResponder Device(&Model);
        Device.Store.insert(QStringLiteral("B04"), QStringLiteral("50"));
        Device.RefusedWrites.insert(QStringLiteral("M09"));
        const auto entry = [](const QString &Cmd, const QString &Old, const QString &New, bool Known = true,
                              bool Secret = false) {
            THistoryEntry E;
            E.Cmd = Cmd;
            E.OldValue = Old;
            E.NewValue = New;
            E.OldKnown = Known;
            E.Secret = Secret;
            return E;
        };
        THistorySession S;
        S.Id = QStringLiteral("2026-12-20T10:00:00.000Z");
        // I01 is written twice in this session, 1 to 77 and then 77 to 78. The value to put back
        // is the old value of the first entry, 1, and not the 77 in between.
        S.Entries = {entry(QStringLiteral("I01"), QStringLiteral("1"), QStringLiteral("77")),
                     entry(QStringLiteral("I01"), QStringLiteral("77"), QStringLiteral("78")),
                     entry(QStringLiteral("M02"), QString(), QStringLiteral("3"), false),
                     entry(QStringLiteral("G02"), QString(), QString(), false, true),
                     entry(QStringLiteral("QQQ"), QStringLiteral("1"), QStringLiteral("2")),
                     entry(QStringLiteral("M09"), QStringLiteral("30"), QStringLiteral("60")),
                     entry(QStringLiteral("B04"), QStringLiteral(""), QStringLiteral("50"))};
        TRestoreDriver Restore(&Model);
        QSignalSpy Ends(&Restore, &TParamSweep::SignFinished);
        QVERIFY(Restore.Start(S));
        QTRY_COMPARE(Ends.size(), 1);
        const TSweepResult R = Ends.first().first().value<TSweepResult>();
        // Seven entries cover six different commands, as I01 counts once. I01 and B04 are written
        // back, M09 is refused, and M02, G02 and QQQ are skipped: 2 + 1 + 3 = 6.
        QCOMPARE(R.Total, 6);
        QCOMPARE(R.Done, 2);
        QCOMPARE(R.Failed, 1);
        QCOMPARE(R.Skipped, 3); // never read, a secret, a parameter this tree lacks
        QCOMPARE(R.FailedRows, QStringList{QStringLiteral("Прием от УОО › Контроль, с")});
        // The value from before the first write (in the device form of the object number),
        // once; an empty value is one too.
        QCOMPARE(Device.Writes(), (QStringList{QStringLiteral("I01=0,0,0,1"), QStringLiteral("M09=30"),
                                               QStringLiteral("B04=")}));
    }

    void readableFileGetsAppendedOnly()
    {
        writeAll(pathOf(), kHeader + kEntry);
        TChangeHistory H;
        H.Open(DvcModel::TivorII, kSerial);
        QCOMPARE(H.State(), TChangeHistory::Readable);
        QCOMPARE(H.Sessions().size(), 1);
        H.OnWriteConfirmed(change(QStringLiteral("M02"), QStringLiteral("1"), QStringLiteral("2")));
        const QByteArray Now = readAll(pathOf());
        // The old bytes must remain untouched at the front; three line ends then mean the header,
        // the entry that was there and the new one.
        QVERIFY(Now.startsWith(kHeader + kEntry));
        QCOMPARE(Now.count('\n'), 3);
        // The new write opens a session of its own and does not join the one already in the file.
        QCOMPARE(H.Sessions().size(), 2);
    }
};

// Runs without a GUI but with a core application, whose event loop the QTRY_ checks need for
// delayed answers to arrive.
QTEST_GUILESS_MAIN(TestChangeHistory)
#include "tst_changehistory.moc"
