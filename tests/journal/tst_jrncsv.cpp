// The journal exported for a spreadsheet reads back with the rows the screen shows.

#include "journal/JrnCsv.h"
#include "journal/JrnModel.h"
#include "tests/journal/JrnFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace JrnFixtures;

namespace {

/// Splits CSV text as a spreadsheet does: ";" between fields, quoted fields with doubled
/// quotes, lines ended by CR LF.
QList<QStringList> parseCsv(const QString &Text)
{
    // A row is stored only when its LF is reached, so a last line without a line end would be
    // missing from the result and fail the row count below.
    QList<QStringList> Rows;
    QStringList Row;
    QString Field;
    bool Quoted = false;
    for (int I = 0; I < Text.size(); ++I) {
        const QChar C = Text.at(I);
        if (Quoted) {
            // A doubled quote is tested before a single one, since its first half would otherwise
            // end the field. In "a""b" the pair adds one quote and the extra step skips its second
            // half, giving a"b.
            if (C == QLatin1Char('"') && I + 1 < Text.size() && Text.at(I + 1) == QLatin1Char('"')) {
                Field += C;
                ++I;
            } else if (C == QLatin1Char('"')) {
                Quoted = false;
            } else {
                Field += C;
            }
        } else if (C == QLatin1Char('"')) {
            Quoted = true;
        } else if (C == QLatin1Char(';')) {
            Row << Field;
            Field.clear();
        } else if (C == QLatin1Char('\r')) {
            // CR is dropped only outside quotes; within a quoted field it stays part of the text.
            continue;
        } else if (C == QLatin1Char('\n')) {
            Rows << (Row << Field);
            Row.clear();
            Field.clear();
        } else {
            Field += C;
        }
    }
    return Rows;
}

} // namespace

class TJrnCsvTest : public QObject {
    Q_OBJECT
private slots:
    void readsBackAsShown()
    {
        // The page loads the Tivor-II schema before the reply arrives, because the journal model
        // lists nothing while another device type such as Ramsel is loaded.
        TTivorPage Page;
        TJrnModel Journal;
        // The event text holds both the field separator and quotes, so it survives only if the
        // export quotes the field and doubles the quotes in it.
        const QString Odd = QStringLiteral("04-02-23 09:15:00 xgsm xerr E777 Текст; с \"кавычками\"");
        const QString Formula = QStringLiteral("05-02-23 09:16:00 xgsm xerr =1+2 формула");
        Journal.OnCmdResult(JournalReply(QStringList{kFirst, kSecond, kThird, Odd, Formula}.join(QLatin1Char('|'))));
        QCOMPARE(Journal.rowCount(), 5);

        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("journal.csv"));
        QString Error;
        QVERIFY2(SaveJournalCsv(Path, Journal, &Error), qPrintable(Error));
        QFile File(Path);
        QVERIFY(File.open(QIODevice::ReadOnly));
        const QByteArray Bytes = File.readAll();
        // The file opens with the UTF-8 byte order mark, by which spreadsheets recognise the
        // encoding; mid(3) cuts it off before parsing.
        QVERIFY(Bytes.startsWith("\xEF\xBB\xBF"));

        const QList<QStringList> Rows = parseCsv(QString::fromUtf8(Bytes.mid(3)));
        QCOMPARE(Rows.size(), 1 + Journal.rowCount());
        QCOMPARE(Rows.first(), (QStringList{QStringLiteral("Дата и время"), QStringLiteral("Код"),
                                            QStringLiteral("Событие"), QStringLiteral("Пульт"), QStringLiteral("Доп"),
                                            QStringLiteral("SMS")}));
        // The file orders its columns differently from the model: fields 0 to 5 hold the model's
        // values 1, 5, 0, 2, 3 and 4. Times are UTC in the model and local in the file.
        for (int Row = 0; Row < Journal.rowCount(); ++Row) {
            const QVariantList V = RowOf(Journal, Row);
            const QStringList &F = Rows.at(Row + 1);
            QCOMPARE(F.size(), 6);
            QCOMPARE(F.at(0), V.at(1).toDateTime().toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
            const QString Tag = V.at(5).toString();
            // A tag that begins with "=" gets an apostrophe in front, so that a spreadsheet shows
            // =1+2 as text and does not work it out.
            QCOMPARE(F.at(1), Tag.startsWith(QLatin1Char('=')) ? QLatin1Char('\'') + Tag : Tag);
            QCOMPARE(F.at(2), V.at(0).toString());
            QCOMPARE(F.at(3), V.at(2).toString());
            QCOMPARE(F.at(4), V.at(3).toString());
            QCOMPARE(F.at(5), V.at(4).toString());
        }
        // Newest first, as the screen lists them.
        QCOMPARE(Rows.at(1).at(1), QStringLiteral("'=1+2"));
        QCOMPARE(Rows.at(2).at(2), QStringLiteral("Текст; с \"кавычками\""));
        QCOMPARE(Rows.at(5).at(5), QStringLiteral("1,3"));
    }

    void onlyARegularFileIsReplaced()
    {
        TJrnModel Journal;
        Journal.OnCmdResult(JournalReply(kFirst));
        QTemporaryDir Dir;
        const QString Fifo = Dir.filePath(QStringLiteral("fifo"));
        // Opening a FIFO to write blocks until a reader comes, so an export that simply opened
        // this path would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
        const QString Link = Dir.filePath(QStringLiteral("journal.csv"));
        QVERIFY(QFile::link(Fifo, Link));
        QString Error;
        QVERIFY(!SaveJournalCsv(Link, Journal, &Error));
        QVERIFY2(Error.contains(QStringLiteral("не обычный файл")), qPrintable(Error));
        QVERIFY(QFileInfo(Link).isSymLink());
        // isFile() follows links and is false for a FIFO; it would turn true if the save had put a
        // regular file in its place.
        QVERIFY(!QFileInfo(Fifo).isFile());
        QVERIFY(!SaveJournalCsv(Fifo, Journal, &Error));
        QVERIFY(!QFileInfo(Fifo).isFile());
    }
};

QTEST_MAIN(TJrnCsvTest)
#include "tst_jrncsv.moc"
