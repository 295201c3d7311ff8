// The hand-over report: a PDF whose first page renders and holds the device's identity,
// with secrets masked.

#include "link/LinkTypes.h"
#include "model/CmdIndex.h"
#include "model/SchemaLoader.h"
#include "panel/ConfigReport.h"
#include "tests/support/ProcessRun.h"

#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

constexpr int kToolMs = 20000; ///< for pdftoppm or pdftotext on a busy machine

// Fills a schema node directly and marks it Valid, so the report finds a value there without any
// device having been read.
void setValue(TCmdIndex &Index, const QString &Name, const QString &Value)
{
    TParamNode *N = Index.Find(Name);
    // Find gives a null pointer for a command the schema lacks; the check leaves the helper before
    // N is used and names that command.
    QVERIFY2(N, qPrintable(Name));
    N->Value = Value;
    N->State = Valid;
}

// Gives the tool's standard output as text, or an empty string when it exits with anything but 0.
// A failed tool therefore shows up as a failed check on the text or the image it should have
// produced.
QString run(const QString &Tool, const QStringList &Args)
{
    const TProcessRun R = RunToEnd(Tool, Args, kToolMs);
    return R.Code == 0 ? QString::fromUtf8(R.Out) : QString();
}

} // namespace

class TConfigReportTest : public QObject {
    Q_OBJECT
private slots:
    // Renders the report's HTML through QTextDocument to plain text, where each table cell becomes
    // a line of its own. Joining a slice of those lines with "|" lets one string check
    // neighbouring cells and their order.
    void summaryComesFirstAndTellsBindingsWithoutCodes()
    {
        TParamNode Root;
        TCmdIndex Index;
        LoadDeviceSchema(Root, DvcModel::Pelkan, &Index);
        // The three zones cover the cases of the summary: zone 1 is on and named, zone 2 is off
        // (0) but named, zone 3 is off and unnamed. Only the last may be missing from the list of
        // zones.
        setValue(Index, QStringLiteral("ZBR-1"), QStringLiteral("3"));
        setValue(Index, QStringLiteral("ZNM-1"), QStringLiteral("Склад"));
        // A code other than 0 has to read as bound and 0 as not bound, which is why zone 1 gets a
        // number and zone 2 a zero. UKF-2 and UTS-2 below repeat the pair for a user.
        setValue(Index, QStringLiteral("ZSN-1"), QStringLiteral("1234567"));
        setValue(Index, QStringLiteral("ZBR-2"), QStringLiteral("0"));
        setValue(Index, QStringLiteral("ZNM-2"), QStringLiteral("Офис"));
        setValue(Index, QStringLiteral("ZSN-2"), QStringLiteral("0"));
        setValue(Index, QStringLiteral("ZBR-3"), QStringLiteral("0"));
        setValue(Index, QStringLiteral("ZNM-3"), QString());
        setValue(Index, QStringLiteral("UNA-2"), QStringLiteral("Иван"));
        setValue(Index, QStringLiteral("UNA-3"), QString());
        setValue(Index, QStringLiteral("UKF-2"), QStringLiteral("98765432"));
        setValue(Index, QStringLiteral("UTS-2"), QStringLiteral("0"));
        // The object number is kept in decimal and shown in hexadecimal: 4660 = 1·4096 + 2·256 +
        // 3·16 + 4, so the summary has to say 1234.
        setValue(Index, QStringLiteral("AID"), QStringLiteral("4660"));
        const TReportInfo Info{DvcModel::Pelkan, QStringLiteral("00042"), QStringLiteral("1.00"),
                               QDateTime(QDate(2026, 12, 21), QTime(10, 0), Qt::UTC)};
        QTextDocument Doc;
        Doc.setHtml(ConfigReportHtml(Root, Info));
        const QString Text = Doc.toPlainText();
        // Empty lines are dropped, so positions count only lines with text, and an empty cell
        // leaves no gap between its neighbours.
        const QStringList Lines = Text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The summary, before the whole listing.
        const int Summary = Lines.indexOf(QStringLiteral("Кратко"));
        const int Listing = Lines.indexOf(QStringLiteral("Все параметры"));
        // indexOf gives -1 for a missing heading, and these comparisons reject that as well as a
        // wrong order.
        QVERIFY(Summary > 0 && Listing > Summary);
        const QString Head = Lines.mid(Summary, 10).join(QLatin1Char('|'));
        // The closing "Дата|" asks only that some line follows the date's label; the form of the
        // date itself is left open.
        QVERIFY2(Head.contains(QStringLiteral("Устройство|УОО Пелкан № 00042|Объект|1234|Версия прошивки|1.00|Дата|")),
                 qPrintable(Head));
        QCOMPARE(Summary, 1); // right below the title
        // Zones in use with their names and types; a zone off and unnamed is left out.
        const QStringList Zones = Lines.mid(Lines.indexOf(QStringLiteral("Зоны")), 12);
        QVERIFY2(Zones.join(QLatin1Char('|')).contains(QStringLiteral("Зона 1|Склад|Круглосуточная")),
                 qPrintable(Zones.join(QLatin1Char('|'))));
        QVERIFY(Zones.join(QLatin1Char('|')).contains(QStringLiteral("Зона 2|Офис|Выключена")));
        // The slice ends at the users' heading because the full listing further down may name zone
        // 3. On a string list, contains compares whole lines, so only a line reading exactly "Зона
        // 3" would fail this.
        QVERIFY(!Lines.mid(Lines.indexOf(QStringLiteral("Зоны")), Lines.indexOf(QStringLiteral("Пользователи"))
                           - Lines.indexOf(QStringLiteral("Зоны"))).contains(QStringLiteral("Зона 3")));
        // Users with their names.
        QVERIFY(Lines.mid(Lines.indexOf(QStringLiteral("Пользователи")), 6).join(QLatin1Char('|'))
                    .contains(QStringLiteral("Пользователь 2|Иван")));
        // What differs from the factory values.
        const int Changed = Lines.indexOf(QStringLiteral("Отличия от заводских значений"));
        QVERIFY(Changed > Summary && Changed < Listing);
        const QString Changes = Lines.mid(Changed, Listing - Changed).join(QLatin1Char('|'));
        // The cells run path, present value, factory value: type 3 reads "Круглосуточная" against
        // the factory's "Выключена".
        QVERIFY2(Changes.contains(QStringLiteral("Датчики › Зоны охраны › Зона 1 › Рубеж|Круглосуточная|Выключена")),
                 qPrintable(Changes));
        QVERIFY(Changes.contains(QStringLiteral("Зона 1 › Название|Склад|")));
        // Zone 3 was given 0, the same as its factory value, so having a value is not enough to be
        // listed as a difference.
        QVERIFY(!Changes.contains(QStringLiteral("Зона 3 › Рубеж")));

        // Bindings read as bound or not, wherever they are shown; a key's code never.
        const QString All = Lines.mid(Listing).join(QLatin1Char('|'));
        QVERIFY(All.contains(QStringLiteral("Зоны охраны › Зона 1 › Радиодатчик|привязан")));
        QVERIFY(All.contains(QStringLiteral("Зоны охраны › Зона 2 › Радиодатчик|не привязан")));
        QVERIFY(All.contains(QStringLiteral("Список пользователей › Пользователь 2 › Ключ|привязан")));
        QVERIFY(All.contains(QStringLiteral("Список пользователей › Пользователь 2 › Брелок|не привязан")));
        // Searches the whole text rather than the listing alone, so a code showing up in the
        // summary or among the differences fails too.
        QVERIFY(!Text.contains(QStringLiteral("98765432")));
        QVERIFY(!Text.contains(QStringLiteral("1234567")));
    }

    void firstPageRenders()
    {
        const QString ToText = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        const QString ToImage = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (ToText.isEmpty() || ToImage.isEmpty())
            QSKIP("poppler-utils (scripts/setup.sh installs them) are needed to open the PDF");

        TParamNode Root;
        TCmdIndex Index;
        LoadDeviceSchema(Root, DvcModel::Pelkan, &Index);
        setValue(Index, QStringLiteral("ZBR-1"), QStringLiteral("3"));
        setValue(Index, QStringLiteral("ZNM-1"), QStringLiteral("Склад"));
        // The password has to appear in the PDF as asterisks: the checks below want "****" present
        // and these digits absent.
        setValue(Index, QStringLiteral("UPW-1"), QStringLiteral("9876"));
        TReportInfo Info{DvcModel::Pelkan, QStringLiteral("00042"), QStringLiteral("1.00"),
                         QDateTime(QDate(2026, 12, 21), QTime(10, 0), Qt::UTC)};

        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("report.pdf"));
        QString Error;
        QVERIFY2(SaveConfigReport(Path, Root, Info, &Error), qPrintable(Error));

        // With "-" as its output file pdftotext writes to standard output, which is what run
        // returns.
        const QString Text = run(ToText, {Path, QStringLiteral("-")});
        QVERIFY2(Text.contains(QStringLiteral("00042")), qPrintable(Text.left(500)));
        QVERIFY(Text.contains(QStringLiteral("УОО Пелкан")));
        QVERIFY(Text.contains(QStringLiteral("Круглосуточная")));
        QVERIFY(Text.contains(QStringLiteral("Склад")));
        QVERIFY(Text.contains(QStringLiteral("****")));
        QVERIFY(!Text.contains(QStringLiteral("9876")));

        const QString Prefix = Dir.filePath(QStringLiteral("page"));
        // Only page 1 is drawn, at 60 dpi to keep the image small. With -singlefile the name is
        // exactly the prefix plus ".png", without a page number, and the image is loaded under
        // that name. The result of run is not needed: if the tool fails, the image is null.
        run(ToImage, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                      QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                      Path, Prefix});
        QImage Page(Prefix + QStringLiteral(".png"));
        QVERIFY(!Page.isNull());
        QVERIFY(Page.height() > Page.width());
        // Looks at every second pixel both ways, a quarter of the page, and counts those darker
        // than mid-grey. A blank page gives 0 and fails; printed text easily passes 100.
        int Dark = 0;
        for (int Y = 0; Y < Page.height(); Y += 2)
            for (int X = 0; X < Page.width(); X += 2)
                Dark += qGray(Page.pixel(X, Y)) < 128 ? 1 : 0;
        QVERIFY(Dark > 100);
    }
};

QTEST_MAIN(TConfigReportTest)
#include "tst_configreport.moc"
