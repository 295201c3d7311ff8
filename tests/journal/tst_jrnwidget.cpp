// The journal screen: its requests, its polling and how a row is drawn.
#include "journal/JrnModel.h"
#include "journal/JrnWidget.h"
#include "journal/ProtDelegate.h"
#include "link/LinkHub.h"
#include "link/LinkTypes.h"
#include "link/MetaTypes.h"
#include "model/DvcParamsModel.h"
#include "tests/journal/JrnFixtures.h"
#include "tests/support/TestScreen.h"
#include "ui/ScreenParams.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QListView>
#include <QToolTip>
#include <QLocale>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

namespace {

using namespace JrnFixtures;

/// Whether a pixel is the colour, give or take the text smoothing.
bool near(QRgb P, const QColor &C)
{
    // Each of the three channels may be off by up to 11 steps; the alpha value is not looked at.
    return qAbs(qRed(P) - C.red()) < 12 && qAbs(qGreen(P) - C.green()) < 12 && qAbs(qBlue(P) - C.blue()) < 12;
}

// bottom() and right() of a QRect lie inside it, hence the <= in both loops. The area has to lie
// within the image, as pixel() gives no useful value outside it.
int countColour(const QImage &Img, const QRect &Area, const QColor &C)
{
    int N = 0;
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
        for (int X = Area.left(); X <= Area.right(); ++X)
            N += near(Img.pixel(X, Y), C) ? 1 : 0;
    return N;
}

} // namespace

class TestJrnWidget : public QObject {
    Q_OBJECT

    std::unique_ptr<TTivorPage> Screen;
    TLinkHub Hub; ///< without links: the test plays the device

    static QListView *view(TJrnWidget &W) { return ListOf(W); }
    /// Where the links' results arrive.
    static TJrnModel *model(TJrnWidget &W) { return qobject_cast<TJrnModel *>(view(W)->model()); }

private slots:
    void initTestCase() { RegisterMetaTypes(); }

    void init()
    {
        Screen = std::make_unique<TTivorPage>();
        UseProgramFont(Screen->Params);
    }
    void cleanup() { Screen.reset(); }

    void dateTexts_data()
    {
        QTest::addColumn<QDateTime>("Local");
        QTest::addColumn<QString>("Text");
        const QDate Today = QDate::currentDate();
        const QTime At(9, 5, 7);
        const QDate Older(2023, 3, 5);
        QTest::newRow("today") << QDateTime(Today, At) << QStringLiteral("09:05:07 сегодня");
        QTest::newRow("yesterday") << QDateTime(Today.addDays(-1), At) << QStringLiteral("09:05:07 вчера");
        // Russian month names whatever the system's locale (the tests run in the C locale).
        const QStringList Months{QStringLiteral("янв."), QStringLiteral("февр."), QStringLiteral("мар."),
                                 QStringLiteral("апр."), QStringLiteral("мая"),   QStringLiteral("июн."),
                                 QStringLiteral("июл."), QStringLiteral("авг."),  QStringLiteral("сент."),
                                 QStringLiteral("окт."), QStringLiteral("нояб."), QStringLiteral("дек.")};
        const QDate TwoDaysAgo = Today.addDays(-2);
        QTest::newRow("two days ago") << QDateTime(TwoDaysAgo, At)
                                      << QStringLiteral("09:05:07 %1 %2 %3").arg(TwoDaysAgo.day())
                                             .arg(Months.at(TwoDaysAgo.month() - 1))
                                             .arg(TwoDaysAgo.year());
        QTest::newRow("older") << QDateTime(Older, At) << QStringLiteral("09:05:07 5 мар. 2023");
        QTest::newRow("in May") << QDateTime(QDate(2022, 5, 9), At) << QStringLiteral("09:05:07 9 мая 2022");
        QTest::newRow("in February") << QDateTime(QDate(2021, 2, 28), At) << QStringLiteral("09:05:07 28 февр. 2021");
        QTest::newRow("did not read") << QDateTime() << QString();
    }

    void dateTexts()
    {
        QFETCH(QDateTime, Local);
        QFETCH(QString, Text);
        // Records carry UTC; the screen shows the local time.
        const QDateTime Utc = Local.isValid() ? Local.toUTC() : QDateTime();
        QCOMPARE(TProtDelegate::DateText(Utc), Text);
    }

    void pollingAsksAtOnceAndNeverTwice()
    {
        TJrnWidget W(Hub, &Screen->Page);
        QCOMPARE(W.objectName(), QStringLiteral("JrnWidget"));
        QSignalSpy Sent(&W, &TJrnWidget::SignSendCmd);
        QVERIFY(!W.IsPolling());

        W.SetPolling(true);
        QCOMPARE(Sent.count(), 1);
        const TCmdData C = Sent.at(0).at(0).value<TCmdData>();
        QCOMPARE(C.Cmd, QStringLiteral("J"));
        QVERIFY(C.Prm.isEmpty() && C.Value.isEmpty() && C.Number == 0 && C.CharId == 0 && C.Format == 0);
        QVERIFY(W.IsPolling());

        // Unanswered: the ticks that follow ask nothing.
        QTest::qWait(TJrnWidget::kPollPeriodMs + 300);
        QCOMPARE(Sent.count(), 1);

        // Answered: the next tick asks again.
        model(W)->OnCmdResult(JournalReply(kFirst));
        QVERIFY(QTest::qWaitFor([&] { return Sent.count() == 2; }, 2 * TJrnWidget::kPollPeriodMs));

        // Stopped: the records stay, and starting again asks at once even though the last
        // request was not answered.
        W.SetPolling(false);
        QVERIFY(!W.IsPolling());
        QCOMPARE(view(W)->model()->rowCount(), 1);
        W.SetPolling(true);
        QCOMPARE(Sent.count(), 3);

        W.ResetJournal();
        QVERIFY(!W.IsPolling());
        QCOMPARE(view(W)->model()->rowCount(), 0);
        QTest::qWait(TJrnWidget::kPollPeriodMs + 300);
        QCOMPARE(Sent.count(), 3);
    }

    void rowDrawing()
    {
        TJrnWidget W(Hub, &Screen->Page);
        W.resize(Screen->Page.size());
        W.show();
        QVERIFY(QTest::qWaitForWindowExposed(&W));
        const QDateTime Now = QDateTime::currentDateTimeUtc();
        const QString Today = Now.toString(QStringLiteral("dd-MM-yy HH:mm:ss"));
        // Oldest first: a record whose time does not read, one with an event text, one of now.
        model(W)->OnCmdResult(JournalReply(QStringLiteral("00-00-00 00:00:00 xnew xnew E9 Часы|") + kFirst
                                           + QLatin1Char('|') + Today + QStringLiteral(" xgpr xskp Снятие")));
        QCOMPARE(view(W)->model()->rowCount(), 3);

        const int RowH = TProtDelegate::RowHeight();
        const int S = ScreenParams->SmallFontPx();
        QCOMPARE(RowH, int(1.7 * S + ScreenParams->RowPx()));
        QCOMPARE(view(W)->visualRect(view(W)->model()->index(0, 0)).height(), RowH);

        const QImage Img = view(W)->viewport()->grab().toImage();
        const int Width = Img.width();
        const int Margin = Width / 80;
        const int BandTop = RowH - Margin - int(2.3 * S);
        const QRect Top(0, 0, Width, BandTop);
        const QRect BandLeft(0, BandTop, Width / 2, RowH - BandTop);
        const QRect BandRight(Width / 2, BandTop, Width - Width / 2, RowH - BandTop);
        // Row 0 has an empty event text; row 1 has one.
        QCOMPARE(countColour(Img, Top, Qt::black), 0);
        QVERIFY(countColour(Img, Top.translated(0, RowH), Qt::black) > 20);
        QVERIFY(countColour(Img, BandLeft, QColor(0, 0, 190)) > 20);
        QVERIFY(countColour(Img, BandRight, QColor(0, 128, 0)) > 20);
        QVERIFY(countColour(Img, BandLeft, QColor(110, 0, 0)) > 20);
        QVERIFY(countColour(Img, BandRight, QColor(110, 0, 0)) > 20);
        QVERIFY(countColour(Img, QRect(0, RowH - 1, Width, 1), QColor(170, 170, 170)) > Width / 2);
        // Without its time a row is drawn all the same, without a date.
        const QRect NoTimeBand = BandLeft.translated(0, 2 * RowH);
        QCOMPARE(countColour(Img, NoTimeBand, QColor(0, 0, 190)), 0);
        QVERIFY(countColour(Img, NoTimeBand, QColor(110, 0, 0)) > 20);
        QVERIFY(countColour(Img, BandRight.translated(0, 2 * RowH), QColor(0, 128, 0)) > 20);
        // Below the rows, the screen's own background.
        QVERIFY(near(Img.pixel(Width / 2, 4 * RowH), QColor(240, 255, 240)));

        // The row with focus is drawn in its gradient.
        view(W)->setFocus();
        view(W)->setCurrentIndex(view(W)->model()->index(0, 0));
        const QImage Focused = view(W)->viewport()->grab().toImage();
        QVERIFY(countColour(Focused, QRect(0, 0, Width, RowH), QColor(240, 255, 240)) < Width);
    }

    void longTextOpensOnTapAndShowsInATooltip()
    {
        TJrnWidget W(Hub, &Screen->Page);
        W.resize(Screen->Page.size());
        W.show();
        QVERIFY(QTest::qWaitForWindowExposed(&W));
        const QString Long = QStringLiteral("Тревога зона 5 ") + QStringLiteral("склад готовой продукции, дверь ").repeated(6);
        model(W)->OnCmdResult(JournalReply(kSecond + QStringLiteral("|01-02-23 10:00:00 xphn xnew E130 ") + Long));
        QListView *L = view(W);
        const QModelIndex LongRow = L->model()->index(0, 0);
        const QModelIndex ShortRow = L->model()->index(1, 0);
        QCOMPARE(RowOf(W, 0).value(0).toString(), Long.simplified());
        const int RowH = TProtDelegate::RowHeight();
        QCOMPARE(L->visualRect(LongRow).height(), RowH);

        // A tooltip tells the whole text of a row that cuts it short, and nothing for one that does not.
        QHelpEvent Help(QEvent::ToolTip, L->visualRect(LongRow).center(), L->viewport()->mapToGlobal(L->visualRect(LongRow).center()));
        QCoreApplication::sendEvent(L->viewport(), &Help);
        QCOMPARE(QToolTip::text(), RowOf(W, 0).value(0).toString());
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        QHelpEvent ShortHelp(QEvent::ToolTip, L->visualRect(ShortRow).center(),
                             L->viewport()->mapToGlobal(L->visualRect(ShortRow).center()));
        QCoreApplication::sendEvent(L->viewport(), &ShortHelp);
        QVERIFY(!QToolTip::isVisible());

        // A tap opens the row: tall enough for the wrapped text, the band still below it.
        QTest::mouseClick(L->viewport(), Qt::LeftButton, {}, L->visualRect(LongRow).center());
        QTRY_VERIFY(L->visualRect(LongRow).height() > RowH + ScreenParams->SmallFontPx());
        const QRect Opened = L->visualRect(LongRow);
        // The rows below make room.
        QTRY_COMPARE(L->visualRect(ShortRow).top(), Opened.bottom() + 1);
        const QImage Img = L->viewport()->grab().toImage();
        const int Lines = QFontMetrics(L->font()).lineSpacing();
        // Text on its second line, where a closed row has its band.
        QVERIFY(countColour(Img, QRect(0, Lines + Lines / 4, Img.width(), Lines / 2), Qt::black) > 20);
        QVERIFY(countColour(Img, QRect(0, Opened.bottom() - int(2.3 * ScreenParams->SmallFontPx()), Img.width() / 2,
                                       int(2.3 * ScreenParams->SmallFontPx())),
                            QColor(0, 0, 190)) > 20);
        // Another tap closes it.
        QTest::mouseClick(L->viewport(), Qt::LeftButton, {}, Opened.center());
        QTRY_COMPARE(L->visualRect(LongRow).height(), RowH);
    }

    void paintsNothingForOtherData()
    {
        // The items of this model hold a plain string instead of the list of six cells, and the
        // second call gets no item at all. In both cases paint has to leave the image untouched.
        QStandardItemModel Other;
        Other.appendRow(new QStandardItem(QStringLiteral("text")));
        TProtDelegate D;
        QImage Img(200, 80, QImage::Format_ARGB32);
        Img.fill(Qt::white);
        QPainter P(&Img);
        QStyleOptionViewItem O;
        O.rect = Img.rect();
        D.paint(&P, O, Other.index(0, 0));
        D.paint(&P, O, QModelIndex());
        // The painter is ended before the pixels are read, so that all drawing has reached the
        // image.
        P.end();
        QCOMPARE(countColour(Img, Img.rect(), Qt::white), Img.width() * Img.height());
        // The width is taken from the option's rectangle and the height from RowHeight(), so even
        // an invalid index has a size.
        QCOMPARE(D.sizeHint(O, QModelIndex()), QSize(200, TProtDelegate::RowHeight()));
    }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestJrnWidget)
#include "tst_jrnwidget.moc"
