// The change history files of earlier versions taken into the register once: every line
// that reads, the lines that do not named, files refused whole for what they are, and the
// files left exactly as they were.

#include "link/LinkTypes.h"
#include "register/HistoryImport.h"
#include "register/Register.h"
#include "tests/support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

// The line break stands in an ordinary literal because a raw one would keep the backslash and the
// n as two characters, and the header would not end.
const QByteArray kTivorHeader = R"({"format":"korvisa-history","model":"Tivor-II","serial":"00042","version":1})"
                                "\n";
const QByteArray kPelkanHeader = R"({"format":"korvisa-history","model":"Pelkan","serial":"7/7","version":1})"
                                 "\n";

// Builds one line by joining text, with nothing escaped: Rest has to be finished JSON members
// without the braces, such as "new":"77". An empty Cmd gives a line that the import rejects.
QByteArray entry(const char *Session, const char *Time, const char *Cmd, const char *Rest)
{
    return QByteArray(R"({"session":")") + Session + R"(","time":")" + Time + R"(","cmd":")" + Cmd + "\"," + Rest + "}\n";
}

// A session is named by its starting time. The import keeps this text as the session's Id and also
// reads it as a date.
const char kS1[] = "2026-12-20T10:00:00.000Z";
const char kS2[] = "2026-12-21T09:30:00.000Z";

} // namespace

class TestHistoryImport : public QObject {
    Q_OBJECT

    QTemporaryDir Dir;
    QString folder() const { return Dir.filePath(QStringLiteral("history")); }
    QString file(const QString &Name) const { return QDir(folder()).filePath(Name); }
    void put(const QString &Name, const QByteArray &Bytes)
    {
        QFile F(file(Name));
        QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(F.write(Bytes), qint64(Bytes.size()));
    }

private slots:
    void init()
    {
        // Removes the whole temporary directory, including the register of the previous test,
        // which would otherwise still be marked as imported. The mkpath below creates it again
        // along with the folder.
        QDir(Dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(folder()));
    }

    void everyLineIsTakenInOnceAndTheFilesStay()
    {
        // Three lines in two sessions here and one line in the other file make the "files 2,
        // changes 4" that the notice has to report.
        const QByteArray Tivor = kTivorHeader + entry(kS1, "2026-12-20T10:00:05.000Z", "I01", R"("new":"77","old":"1")") +
                                 entry(kS1, "2026-12-20T10:00:06.000Z", "M02", R"("new":"3")") +
                                 entry(kS2, "2026-12-21T09:31:00.000Z", "G02", R"("secret":true)");
        const QByteArray Pelkan = kPelkanHeader + entry(kS2, "2026-12-21T09:30:10.000Z", "ZBR-5", R"("new":"3","old":"1")");
        put(QStringLiteral("Tivor-II-00042.jsonl"), Tivor);
        // The slash of the serial 7/7 cannot stand in a file name, so it is written as %2F. The
        // device is looked up below by the serial as the header gives it.
        put(QStringLiteral("Pelkan-7%2F7.jsonl"), Pelkan);

        TRegister R;
        QVERIFY(R.Open(Dir.filePath(QStringLiteral("register.sqlite"))));
        const QStringList Notes = ImportHistoryOnce(R, folder());
        QCOMPARE(Notes.size(), 1);
        QVERIFY(Notes.first().contains(QStringLiteral("файлов 2, изменений 4")));
        QVERIFY(Notes.first().contains(QStringLiteral("оставлены как были")));

        const qint64 T = R.FindDevice(DvcModel::TivorII, QStringLiteral("00042"));
        QVERIFY(T != 0);
        const TRegisterDevice D = *R.Device(T);
        // One connection for each session, not for each line: three changes under kS1 and kS2
        // count as 2.
        QCOMPARE(D.Connections, 2);
        // Seen times come from the sessions and not from their changes: 10:00:00 and not 10:00:05
        // for the first, 09:30:00 and not 09:31:00 for the last.
        QCOMPARE(D.FirstSeen, QDateTime::fromString(QString::fromLatin1(kS1), Qt::ISODateWithMs));
        QCOMPARE(D.LastSeen, QDateTime::fromString(QString::fromLatin1(kS2), Qt::ISODateWithMs));
        const QList<THistorySession> S = R.Sessions(T);
        QCOMPARE(S.size(), 2);
        // Sessions come newest first, while the changes inside one stay in file order.
        QCOMPARE(S.at(0).Id, QString::fromLatin1(kS2));
        QVERIFY(S.at(0).Entries.first().Secret);
        // A secret change is kept as a fact without a value, since its line has none.
        QVERIFY(S.at(0).Entries.first().NewValue.isEmpty());
        QCOMPARE(S.at(1).Entries.size(), 2);
        QCOMPARE(S.at(1).Entries.at(0).OldValue, QStringLiteral("1"));
        QCOMPARE(S.at(1).Entries.at(0).NewValue, QStringLiteral("77"));
        QCOMPARE(S.at(1).Entries.at(0).Time, QDateTime::fromString(QStringLiteral("2026-12-20T10:00:05.000Z"), Qt::ISODateWithMs));
        // The M02 line has no "old" member. That is recorded as unknown, which differs from an old
        // value that was empty.
        QVERIFY(!S.at(1).Entries.at(1).OldKnown);
        // What an earlier version recorded was confirmed, never read back.
        QCOMPARE(S.at(1).Entries.at(1).Check, TWriteCheck::Confirmed);
        QCOMPARE(R.Sessions(R.FindDevice(DvcModel::Pelkan, QStringLiteral("7/7"))).size(), 1);

        // Once: a second start takes nothing more.
        QCOMPARE(ImportHistoryOnce(R, folder()), QStringList());
        QCOMPARE(R.Sessions(T).size(), 2);
        QCOMPARE(BytesOf(file(QStringLiteral("Tivor-II-00042.jsonl"))), Tivor);
        QCOMPARE(BytesOf(file(QStringLiteral("Pelkan-7%2F7.jsonl"))), Pelkan);
    }

    void damagedLinesAreNamedAndTheRestTaken()
    {
        const QByteArray Bytes = kTivorHeader + entry(kS1, "2026-12-20T10:00:05.000Z", "I01", R"("new":"77")") +
                                 "not json at all\n" +
                                 entry(kS1, "2026-12-20T10:00:06.000Z", "", R"("new":"1")") + // no command
                                 entry(kS1, "2026-12-20T10:00:07.000Z", "M02", R"("new":"3")") +
                                 entry(kS1, "2026-12-20T10:00:08.000Z", "B04", R"("new":"9")").left(30); // cut off
        put(QStringLiteral("Tivor-II-00042.jsonl"), Bytes);
        TRegister R;
        QVERIFY(R.Open(Dir.filePath(QStringLiteral("register.sqlite"))));
        const QStringList Notes = ImportHistoryOnce(R, folder());
        QCOMPARE(Notes.size(), 2);
        QVERIFY(Notes.at(0).contains(QStringLiteral("файлов 1, изменений 2")));
        // Line numbers count from 1 with the header included, so they match what a text editor
        // shows for the file.
        QCOMPARE(Notes.at(1), QStringLiteral("Tivor-II-00042.jsonl: не прочитаны и не перенесены строки 3, 4, 6"));
        const QList<THistorySession> S = R.Sessions(R.FindDevice(DvcModel::TivorII, QStringLiteral("00042")));
        QCOMPARE(S.size(), 1);
        QCOMPARE(S.first().Entries.size(), 2);
        QCOMPARE(S.first().Entries.at(1).Cmd, QStringLiteral("M02"));
        QCOMPARE(BytesOf(file(QStringLiteral("Tivor-II-00042.jsonl"))), Bytes);
    }

    void filesNotReadAreNamedAndLeftAlone()
    {
        // The version is checked before the rest: model and serial are readable here, yet the file
        // is refused whole and no device is made for it.
        put(QStringLiteral("Tivor-II-1.jsonl"), R"({"format":"korvisa-history","version":2,"model":"Tivor-II","serial":"1"})"
                                               "\n{}\n");
        // The line itself would be a valid change, but without a header nothing says which device
        // it belongs to.
        put(QStringLiteral("Tivor-II-2.jsonl"), entry(kS1, "2026-12-20T10:00:05.000Z", "I01", R"("new":"77")"));
        put(QStringLiteral("Nothing-3.jsonl"), R"({"format":"korvisa-history","version":1,"model":"Nothing","serial":"3"})"
                                               "\n");
        {
            QFile Big(file(QStringLiteral("Tivor-II-4.jsonl")));
            QVERIFY(Big.open(QIODevice::WriteOnly));
            // One byte over the limit. Resizing sets the length without writing the data, so the
            // test stays quick however large the limit is.
            QVERIFY(Big.resize(kMaxLegacyHistoryBytes + 1));
        }
        // A FIFO nobody writes would hold a reader for ever: it is never opened, nor is a
        // link to one or to a device.
        QCOMPARE(::mkfifo(QFile::encodeName(file(QStringLiteral("Tivor-II-5.jsonl"))).constData(), 0600), 0);
        QVERIFY(QFile::link(file(QStringLiteral("Tivor-II-5.jsonl")), file(QStringLiteral("Tivor-II-6.jsonl"))));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file(QStringLiteral("Tivor-II-7.jsonl"))));
        const QByteArray First = BytesOf(file(QStringLiteral("Tivor-II-1.jsonl")));

        TRegister R;
        QVERIFY(R.Open(Dir.filePath(QStringLiteral("register.sqlite"))));
        const QStringList Notes = ImportHistoryOnce(R, folder());
        // The notices come in order of file name, one for each file, so this list also fixes the
        // order in which the folder is gone through.
        QCOMPARE(Notes, (QStringList{
                            QStringLiteral("Nothing-3.jsonl: в заголовке нет модели или серийного номера, не перенесён"),
                            QStringLiteral("Tivor-II-1.jsonl: записан более новой версией программы, не перенесён"),
                            QStringLiteral("Tivor-II-2.jsonl: нет заголовка истории изменений, не перенесён"),
                            QStringLiteral("Tivor-II-4.jsonl: слишком велик, не перенесён"),
                            QStringLiteral("Tivor-II-5.jsonl: не обычный файл, не перенесён"),
                            QStringLiteral("Tivor-II-6.jsonl: не обычный файл, не перенесён"),
                            QStringLiteral("Tivor-II-7.jsonl: не обычный файл, не перенесён")}));
        // A refused file must not leave an empty device behind in the register.
        QCOMPARE(R.DeviceCount(), 0);
        QCOMPARE(BytesOf(file(QStringLiteral("Tivor-II-1.jsonl"))), First);
    }

    void noFolderNoNotice()
    {
        TRegister R;
        QVERIFY(R.Open(Dir.filePath(QStringLiteral("register.sqlite"))));
        QCOMPARE(ImportHistoryOnce(R, Dir.filePath(QStringLiteral("absent"))), QStringList());
        // A missing folder still counts as an import that was done, so the mark is set even though
        // nothing was taken and there is nothing to tell.
        QVERIFY(!R.Meta(QStringLiteral("history-imported")).isEmpty());
    }
};

// The import and the register need no widgets, so this runs on a plain QCoreApplication and
// without a display.
QTEST_GUILESS_MAIN(TestHistoryImport)
#include "tst_historyimport.moc"
