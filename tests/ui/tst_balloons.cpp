/*
 * Exercises the balloon message, the screen shadow overlay and the drop shadow effect on real
 * widgets. The balloon and overlay tests call the free Show and Hide functions, then inspect the
 * globals BalloonTip and ScreenShadow together with the children of the parent window. Since those
 * globals outlive a single test, each test starts with a fresh window and ends with both pointers
 * checked for null. The effect tests need neither global: they check the bounds it reports, pixels
 * of a grabbed widget and the alpha of a blurred image.
 */
#include "tests/support/TestScreen.h"
#include "ui/BalloonTip.h"
#include "ui/Balloons.h"
#include "ui/CustomShadowEffect.h"
#include "ui/ScreenParams.h"
#include "ui/ScreenShadow.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QtTest>

namespace {

// The 64 pixel source is larger than the 32 pixels that contents() expects, so the balloon has to
// ask for a reduced pixmap. QIcon does not enlarge a pixmap, so a source under 32 would come out
// too small.
QIcon squareIcon()
{
    QPixmap P(64, 64);
    P.fill(Qt::red);
    return QIcon(P);
}

// The window of the metrics: 540 × 880, unit 79, margin 2; edge distance trunc(540 × 0.04) = 21.
constexpr int kEdge = 21;

} // namespace

class TestBalloons : public QObject
{
    Q_OBJECT

    TScreenParams *Metrics = nullptr;
    // Created in init() and deleted in cleanup(), so each test, and each data row of a test, gets
    // its own window.
    QWidget *Win = nullptr;

private slots:
    void initTestCase() { Metrics = new TScreenParams(DesktopScreenFacts()); }
    void cleanupTestCase() { delete Metrics; }

    void init()
    {
        Win = new QWidget;
        // The top margin of 12 is there to be seen in the results: placement() expects it to push
        // down a balloon at the top, and to leave bottom and centred ones where they are.
        Win->setContentsMargins(0, 12, 0, 0);
        Win->resize(540, 880);
        Win->show();
        QVERIFY(QTest::qWaitForWindowExposed(Win));
    }
    void cleanup()
    {
        // Both overlays are children of Win, so they are taken down before it is deleted. The null
        // checks below keep a leftover pointer from reaching the next test.
        HideBalloon();
        HideScreenShadow();
        delete Win;
        QVERIFY(BalloonTip == nullptr);
        QVERIFY(ScreenShadow == nullptr);
    }

    void placement_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("x");  // l, r or c
        QTest::addColumn<QString>("y");  // t, b or c
        QTest::newRow("top left") << int(Qt::AlignLeft | Qt::AlignTop) << "l" << "t";
        QTest::newRow("bottom right") << int(Qt::AlignRight | Qt::AlignBottom) << "r" << "b";
        QTest::newRow("top centre") << int(Qt::AlignHCenter | Qt::AlignTop) << "c" << "t";
        QTest::newRow("bottom centre") << int(Qt::AlignHCenter | Qt::AlignBottom) << "c" << "b";
        QTest::newRow("centre") << int(Qt::AlignCenter) << "c" << "c";
        // With no flags at all, both axes fall back to the centre, the same as Qt::AlignCenter.
        QTest::newRow("no flags") << 0 << "c" << "c";
    }
    void placement()
    {
        QFETCH(int, flags);
        QFETCH(QString, x);
        QFETCH(QString, y);
        ShowBalloon(squareIcon(), QStringLiteral("Ошибка записи"), QStringLiteral("Нет ответа"),
                    Qt::Alignment(flags), 3000, Win);
        QVERIFY(BalloonTip != nullptr);
        QCOMPARE(BalloonTip->parentWidget(), Win);
        QVERIFY(BalloonTip->isVisible());
        const int w = BalloonTip->width();
        const int h = BalloonTip->height();
        // The width comes from the balloon itself, as it depends on text and font. With w = 200
        // the expected x is 21 at the left, 540 − 21 − 200 = 319 at the right and 170 in the
        // centre.
        const int ExpectedX = x == QLatin1String("l") ? kEdge : x == QLatin1String("r") ? 540 - kEdge - w : (540 - w) / 2;
        // At the top the edge distance, the window's top margin and one unit add up to 21 + 12 +
        // 79 = 112, whatever the balloon's height. The bottom and centre use the full 880: with h
        // = 100 they give 759 and 390.
        const int ExpectedY = y == QLatin1String("t") ? kEdge + 12 + 79 : y == QLatin1String("b") ? 880 - kEdge - h : (880 - h) / 2;
        QCOMPARE(BalloonTip->pos(), QPoint(ExpectedX, ExpectedY));
    }

    void verticalPlacementUsesParentHeight()
    {
        // The window is now shorter than the 880 of the metrics, so the two heights give different
        // answers. For a balloon 60 high the expected y is 600 − 21 − 60 = 519, while 880 would
        // give 799, below the window's end.
        Win->resize(540, 600);
        ShowBalloon(QIcon(), QString(), QStringLiteral("Нет связи с устройством"), Qt::AlignHCenter | Qt::AlignBottom,
                    3000, Win);
        QVERIFY(BalloonTip != nullptr);
        QCOMPARE(BalloonTip->y(), 600 - kEdge - BalloonTip->height());
    }

    void contents()
    {
        ShowBalloon(squareIcon(), QStringLiteral("Ошибка записи"), QStringLiteral("<b>Нет</b> ответа"), Qt::AlignTop,
                    3000, Win);
        QVERIFY(BalloonTip != nullptr);
        const QList<QLabel *> Labels = BalloonTip->findChildren<QLabel *>();
        // One label each for icon, title and text.
        QCOMPARE(Labels.size(), 3);
        int Pixmaps = 0;
        bool BoldTitle = false;
        for (const QLabel *L : Labels) {
            // A label that shows text returns a null pixmap here, which is how the icon's label is
            // told from the other two.
            const QPixmap Px = L->pixmap(Qt::ReturnByValue);
            if (!Px.isNull()) {
                ++Pixmaps;
                QCOMPARE(Px.size(), QSize(32, 32));
            }
            // The title must be bold and also plain text, so that markup in a title would be shown
            // as typed.
            if (L->text() == QStringLiteral("Ошибка записи"))
                BoldTitle = L->font().bold() && L->textFormat() == Qt::PlainText;
        }
        QCOMPARE(Pixmaps, 1);
        QVERIFY(BoldTitle);

        // No title and no icon: a single text label.
        ShowBalloon(QIcon(), QString(), QStringLiteral("Текст"), Qt::AlignTop, 3000, Win);
        QCOMPARE(BalloonTip->findChildren<QLabel *>().size(), 1);
    }

    void layoutMargins()
    {
        const int M = Metrics->Margin();
        // With a title: one column with margins M inside the balloon's own 2 × M; the row of
        // icon and title inside it adds none of its own.
        ShowBalloon(squareIcon(), QStringLiteral("Ошибка записи"), QStringLiteral("Нет ответа"), Qt::AlignTop, 3000,
                    Win);
        QVERIFY(BalloonTip != nullptr);
        QLabel *Icon = nullptr;
        QLabel *Text = nullptr;
        for (QLabel *L : BalloonTip->findChildren<QLabel *>()) {
            if (!L->pixmap(Qt::ReturnByValue).isNull())
                Icon = L;
            else if (L->text() == QStringLiteral("Нет ответа"))
                Text = L;
        }
        QVERIFY(Icon != nullptr && Text != nullptr);
        // Label positions are relative to the balloon, as nested layouts add no widgets of their
        // own. With M = 2 the icon starts at (6, 6).
        QCOMPARE(Icon->geometry().topLeft(), QPoint(3 * M, 3 * M));
        QCOMPARE(Text->x(), 3 * M);
        // QRect::bottom() is the last row inside the rectangle, hence the − 1. A label at y 6 with
        // height 20 has bottom 25, and in a balloon 32 high that leaves 32 − 25 − 1 = 6, which is
        // 3 × M.
        QCOMPARE(BalloonTip->height() - Text->geometry().bottom() - 1, 3 * M);

        // Without a title: one row with margins M.
        ShowBalloon(squareIcon(), QString(), QStringLiteral("Нет ответа"), Qt::AlignTop, 3000, Win);
        QVERIFY(BalloonTip != nullptr);
        // In the single row the icon is held to the left gap and the text to the right one.
        for (QLabel *L : BalloonTip->findChildren<QLabel *>()) {
            if (!L->pixmap(Qt::ReturnByValue).isNull())
                QCOMPARE(L->x(), 3 * M);
            else
                QCOMPARE(BalloonTip->width() - L->geometry().right() - 1, 3 * M);
        }
    }

    void longTextWraps()
    {
        QString Long;
        // Forty words of 19 letters and a space make 800 characters, far more than one line holds,
        // with spaces to break at.
        for (int I = 0; I < 40; ++I)
            Long += QStringLiteral("Геопозиционирование ");
        ShowBalloon(QIcon(), QString(), Long, Qt::AlignBottom, 3000, Win);
        QVERIFY(BalloonTip != nullptr);
        const QList<QLabel *> Labels = BalloonTip->findChildren<QLabel *>();
        QCOMPARE(Labels.size(), 1);
        QVERIFY(Labels.first()->wordWrap());
        // 540 − 2 × 21 − 4 × margin 2.
        QCOMPARE(Labels.first()->width(), 490);
        QVERIFY(BalloonTip->x() >= 0 && BalloonTip->x() + BalloonTip->width() <= 540);
        // Word wrap being on is not enough: the label must also have grown taller than three
        // lines, or the text would be cut off.
        QVERIFY(Labels.first()->height() > 3 * Labels.first()->fontMetrics().height());
    }

    void secondReplacesFirst()
    {
        ShowBalloon(QIcon(), QStringLiteral("Один"), QString(), Qt::AlignTop, 3000, Win);
        QPointer<TBalloonTip> First = BalloonTip;
        ShowBalloon(QIcon(), QStringLiteral("Два"), QString(), Qt::AlignTop, 3000, Win);
        // No event loop has run since the second call, so the first balloon must be deleted within
        // ShowBalloon itself and not by a deferred delete.
        QVERIFY(First.isNull());
        QVERIFY(BalloonTip != nullptr);
        QCOMPARE(Win->findChildren<TBalloonTip *>().size(), 1);
    }

    void emptyShowsNothingAndRemovesCurrent()
    {
        ShowBalloon(QIcon(), QStringLiteral("Один"), QStringLiteral("Текст"), Qt::AlignTop, 3000, Win);
        QPointer<TBalloonTip> First = BalloonTip;
        // An icon alone does not count as content. The call still removes the balloon already up,
        // so the caller is not left with an outdated message.
        ShowBalloon(squareIcon(), QString(), QString(), Qt::AlignTop, 3000, Win);
        QVERIFY(First.isNull());
        QVERIFY(BalloonTip == nullptr);
        QVERIFY(Win->findChildren<TBalloonTip *>().isEmpty());
    }

    void noParentShowsNothing()
    {
        ShowBalloon(QIcon(), QStringLiteral("Один"), QString(), Qt::AlignTop, 3000, nullptr);
        QVERIFY(BalloonTip == nullptr);
    }

    void closesWhenTimeIsUp()
    {
        // The pointer is parked in the window's corner because a balloon under the mouse stays
        // open past its time, as the next test shows.
        QTest::mouseMove(Win, QPoint(2, 2));
        ShowBalloon(QIcon(), QString(), QStringLiteral("Текст"), Qt::AlignTop, 50, Win);
        QPointer<TBalloonTip> B = BalloonTip;
        QVERIFY(!B.isNull());
        QTRY_VERIFY(B.isNull());
        QVERIFY(BalloonTip == nullptr);
    }

    void staysUnderMouseAndClosesOnClick()
    {
        ShowBalloon(QIcon(), QStringLiteral("Заголовок"), QStringLiteral("Текст"), Qt::AlignCenter, 50, Win);
        QPointer<TBalloonTip> B = BalloonTip;
        QVERIFY(!B.isNull());
        QTest::mouseMove(B, B->rect().center());
        // Six times the balloon's 50 ms, so its time has run out while the mouse is over it.
        QTest::qWait(300);
        QVERIFY(!B.isNull());
        QVERIFY(B->isVisible());

        // A press on one of its labels closes it too.
        QTest::mouseClick(B->findChildren<QLabel *>().first(), Qt::LeftButton);
        QTRY_VERIFY(B.isNull());
        QVERIFY(BalloonTip == nullptr);
    }

    void zeroTimeWaitsForPress()
    {
        QTest::mouseMove(Win, QPoint(2, 2));
        // A time of 0 means no time limit. The mouse is kept away above, so it cannot be what
        // holds the balloon open during the wait.
        ShowBalloon(QIcon(), QString(), QStringLiteral("Текст"), Qt::AlignTop, 0, Win);
        QPointer<TBalloonTip> B = BalloonTip;
        QTest::qWait(200);
        QVERIFY(!B.isNull());
        QTest::mouseClick(B, Qt::LeftButton);
        QTRY_VERIFY(B.isNull());
    }

    void parentDeletedClearsPointer()
    {
        auto *Other = new QWidget;
        Other->resize(300, 300);
        ShowBalloon(QIcon(), QString(), QStringLiteral("Текст"), Qt::AlignTop, 3000, Other);
        QVERIFY(BalloonTip != nullptr);
        // The balloon goes with its parent, without HideBalloon being called, and the global must
        // be null by then. The HideBalloon that follows has to cope with having nothing to hide.
        delete Other;
        QVERIFY(BalloonTip == nullptr);
        HideBalloon();
    }

    void screenShadowOnce()
    {
        ShowScreenShadow(Win);
        TScreenShadow *First = ScreenShadow;
        QVERIFY(First != nullptr);
        // A second request while the shadow is up keeps the existing widget; two stacked
        // translucent layers would darken the window twice.
        ShowScreenShadow(Win);
        QCOMPARE(ScreenShadow, First);
        const QList<QWidget *> Shadows = Win->findChildren<QWidget *>(QStringLiteral("ScreenShadow"));
        QCOMPARE(Shadows.size(), 1);
        QCOMPARE(First->geometry(), Win->rect());
        QVERIFY(First->isVisible());
        QVERIFY(First->autoFillBackground());
        QCOMPARE(First->palette().color(QPalette::Window), QColor(0, 0, 0, 140));

        // The shadow has to follow its parent's size while shown, or a grown window would have an
        // uncovered strip.
        Win->resize(500, 700);
        QCOMPARE(First->geometry(), QRect(0, 0, 500, 700));

        HideScreenShadow();
        QVERIFY(ScreenShadow == nullptr);
        QVERIFY(Win->findChildren<QWidget *>(QStringLiteral("ScreenShadow")).isEmpty());
        // Hiding twice and showing without a parent both leave the pointer null.
        HideScreenShadow();
        QVERIFY(ScreenShadow == nullptr);
        ShowScreenShadow(nullptr);
        QVERIFY(ScreenShadow == nullptr);
    }

    void shadowEffectDefaultsAndBounds()
    {
        TCustomShadowEffect E;
        QCOMPARE(E.Distance(), 6.0);
        QCOMPARE(E.BlurRadius(), 12.0);
        QCOMPARE(E.Colour(), QColor(0, 0, 0, 50));
        // Each side grows by distance plus blur radius, 6 + 12 = 18: the origin moves from 10 to
        // −8, and the size goes from 100 × 50 to 136 × 86. With both at 0 the rectangle comes back
        // unchanged.
        QCOMPARE(E.boundingRectFor(QRectF(10, 10, 100, 50)), QRectF(-8, -8, 136, 86));
        E.SetDistance(0);
        E.SetBlurRadius(0);
        QCOMPARE(E.boundingRectFor(QRectF(10, 10, 100, 50)), QRectF(10, 10, 100, 50));
    }

    void shadowEffectDarkensAround_data()
    {
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("blur");
        QTest::addColumn<bool>("shadow");
        QTest::newRow("default") << 6.0 << 12.0 << true;
        QTest::newRow("none") << 0.0 << 0.0 << false;
    }
    void shadowEffectDarkensAround()
    {
        QFETCH(double, distance);
        QFETCH(double, blur);
        QWidget Host;
        Host.setAutoFillBackground(true);
        QPalette P = Host.palette();
        P.setColor(QPalette::Window, Qt::white);
        Host.setPalette(P);
        Host.resize(200, 200);
        auto *Box = new QWidget(&Host);
        Box->setAutoFillBackground(true);
        P.setColor(QPalette::Window, Qt::red);
        Box->setPalette(P);
        Box->setGeometry(50, 50, 100, 100);
        auto *E = new TCustomShadowEffect(Box);
        E->SetDistance(distance);
        E->SetBlurRadius(blur);
        E->SetColour(QColor(0, 0, 0, 200));
        Box->setGraphicsEffect(E);

        const QImage Shot = Host.grab().toImage();
        // Box covers pixels 50 to 149, so this is its middle: the shadow must lie behind the
        // widget and not tint it.
        QCOMPARE(QColor(Shot.pixel(100, 100)), QColor(Qt::red));
        const QColor Beside = Shot.pixel(153, 100);
        // Pixel 153 lies just outside Box. QTEST compares the result with the row's "shadow"
        // column, so the "none" row demands that this pixel stays nearly white.
        QTEST(Beside.red() < 250, "shadow");
        // The default shadow reaches 18 pixels, to about 167, so 190 must remain pure white.
        QCOMPARE(QColor(Shot.pixel(190, 100)), QColor(Qt::white));
    }

    void blurSpreadsAlpha()
    {
        QImage I(40, 40, QImage::Format_ARGB32_Premultiplied);
        I.fill(Qt::transparent);
        // The temporary painter ends with this statement, so nothing is painting on the image when
        // BlurAlpha works on it.
        QPainter(&I).fillRect(15, 15, 10, 10, Qt::black);
        TCustomShadowEffect::BlurAlpha(I, 6);
        // The square covers 15 to 24. Pixel 12 lies 3 outside it, within the radius of 6, and
        // gains some alpha; pixel 20 lies within 6 of the edge and loses some, yet stays the
        // stronger. The corner is 15 away and stays empty.
        QVERIFY(qAlpha(I.pixel(12, 20)) > 0);
        QVERIFY(qAlpha(I.pixel(20, 20)) < 255);
        QVERIFY(qAlpha(I.pixel(20, 20)) > qAlpha(I.pixel(12, 20)));
        QCOMPARE(qAlpha(I.pixel(0, 0)), 0);
    }
};

QTEST_MAIN(TestBalloons)
#include "tst_balloons.moc"
