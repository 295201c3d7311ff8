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
#include <QtTest>

namespace {

constexpr int kToolMs = 20000; ///< for pdftoppm or pdftotext on a busy machine

void setValue(TCmdIndex &Index, const QString &Name, const QString &Value)
{
    TParamNode *N = Index.Find(Name);
    QVERIFY2(N, qPrintable(Name));
    N->Value = Value;
    N->State = Valid;
}

QString run(const QString &Tool, const QStringList &Args)
{
    const TProcessRun R = RunToEnd(Tool, Args, kToolMs);
    return R.Code == 0 ? QString::fromUtf8(R.Out) : QString();
}

} // namespace

class TConfigReportTest : public QObject {
    Q_OBJECT
private slots:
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
        setValue(Index, QStringLiteral("UPW-1"), QStringLiteral("9876"));
        TReportInfo Info{DvcModel::Pelkan, QStringLiteral("00042"), QStringLiteral("1.00"),
                         QDateTime(QDate(2026, 12, 21), QTime(10, 0), Qt::UTC)};

        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("report.pdf"));
        QString Error;
        QVERIFY2(SaveConfigReport(Path, Root, Info, &Error), qPrintable(Error));

        const QString Text = run(ToText, {Path, QStringLiteral("-")});
        QVERIFY2(Text.contains(QStringLiteral("00042")), qPrintable(Text.left(500)));
        QVERIFY(Text.contains(QStringLiteral("УОО Пелкан")));
        QVERIFY(Text.contains(QStringLiteral("Круглосуточная")));
        QVERIFY(Text.contains(QStringLiteral("Склад")));
        QVERIFY(Text.contains(QStringLiteral("****")));
        QVERIFY(!Text.contains(QStringLiteral("9876")));

        const QString Prefix = Dir.filePath(QStringLiteral("page"));
        run(ToImage, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                      QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                      Path, Prefix});
        QImage Page(Prefix + QStringLiteral(".png"));
        QVERIFY(!Page.isNull());
        QVERIFY(Page.height() > Page.width());
        int Dark = 0;
        for (int Y = 0; Y < Page.height(); Y += 2)
            for (int X = 0; X < Page.width(); X += 2)
                Dark += qGray(Page.pixel(X, Y)) < 128 ? 1 : 0;
        QVERIFY(Dark > 100);
    }
};

QTEST_MAIN(TConfigReportTest)
#include "tst_configreport.moc"
