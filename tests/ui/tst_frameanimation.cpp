// The waiting animations: drawn as the movie they replace drew them, advancing while on
// screen and standing still while hidden, minimised or on a page not shown.
#include "ui/FrameAnimation.h"
#include "ui/MediaResources.h"
#include "ui/WidgetHelpers.h"

#include <QFile>
#include <QMovie>
#include <QTemporaryDir>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

const QString kWaiting = QStringLiteral(":/Resource/Images/Waiting.gif");
const QSize kShown(120, 120);
/// Several frames' delays (80 ms a frame): long enough to see an animation stand still.
constexpr int kStillMs = 500;
constexpr int kWaitMs = 5000;

/// What the widget shows, as opaque pixels (an opaque widget grabs without alpha).
QImage look(QWidget *W)
{
    return W->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

/// The movie in a label, scaled as the animation is, above the animation (of the file at
/// Path) in one window; both stand on their first frame until the animation is started.
struct TBesideTheMovie {
    explicit TBesideTheMovie(const QString &Path = kWaiting)
    {
        auto *Box = new QVBoxLayout(&Window);
        Old = new QLabel;
        Movie.setScaledSize(kShown);
        Ready = Movie.jumpToFrame(0);
        Old->setMovie(&Movie);
        New = new TFrameAnimation(Path, kShown);
        for (QLabel *L : std::initializer_list<QLabel *>{Old, New}) {
            L->setAlignment(Qt::AlignCenter);
            Box->addWidget(L);
        }
    }
    bool Show()
    {
        Window.show();
        return QTest::qWaitForWindowExposed(&Window);
    }

    QWidget Window;
    QMovie Movie{kWaiting};
    QLabel *Old = nullptr;
    TFrameAnimation *New = nullptr;
    bool Ready = false; ///< the movie stands on its first frame
};

} // namespace

class TestFrameAnimation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InitMediaResources();
    }

    void drawsWhatTheMovieDrew()
    {
        // The movie in a label, scaled as before, beside the animation, both stopped.
        TBesideTheMovie B;
        QVERIFY(B.Ready);
        QVERIFY(B.Show());
        QCOMPARE(B.New->sizeHint(), kShown);
        QCOMPARE(B.New->size(), B.Old->size());
        const QImage First = look(B.New);
        QCOMPARE(First, look(B.Old));

        // Running, the next frame it shows is the movie's next frame.
        B.New->Start();
        QVERIFY(B.New->IsRunning());
        QTRY_VERIFY_WITH_TIMEOUT(look(B.New) != First, kWaitMs);
        B.New->Stop();
        QVERIFY(!B.New->IsRunning());
        QVERIFY(B.Movie.jumpToNextFrame());
        QCOMPARE(look(B.New), look(B.Old));
    }

    void aNewBackgroundLaysTheFramesAgain()
    {
        // Laid frames are all it keeps: on another colour the file is read again.
        TBesideTheMovie B;
        QVERIFY(B.Ready);
        SetBackgroundColour(&B.Window, Qt::white);
        QVERIFY(B.Show());
        const QImage OnWhite = look(B.New);
        QCOMPARE(OnWhite, look(B.Old));
        // A frame or more further on white, then the screen turns grey.
        B.New->Start();
        QTRY_VERIFY_WITH_TIMEOUT(look(B.New) != OnWhite, kWaitMs);
        B.New->Stop();
        SetBackgroundColour(&B.Window, QColor(200, 200, 200));
        QTest::qWait(50);
        const QImage Now = look(B.New);
        QVERIFY(Now != OnWhite);
        // Whichever frame it stands on, it is one of the movie's frames laid on grey.
        bool Found = false;
        for (int F = 0; F < B.Movie.frameCount() && !Found; ++F) {
            QVERIFY(B.Movie.jumpToFrame(F));
            Found = look(B.Old) == Now;
        }
        QVERIFY(Found);
    }

    void opensItsFileOnlyWhenFirstShown()
    {
        // Hidden screens' waiters read nothing: the file may appear after the label was made.
        QTemporaryDir Dir;
        QVERIFY(Dir.isValid());
        const QString Later = Dir.filePath(QStringLiteral("later.gif"));
        TBesideTheMovie B(Later);
        QVERIFY(B.Ready);
        QVERIFY(QFile::copy(kWaiting, Later));
        QVERIFY(B.Show());
        QCOMPARE(look(B.New), look(B.Old));
    }

    void standsStillOffScreen_data()
    {
        QTest::addColumn<QString>("How");
        QTest::newRow("hidden") << "hide";
        QTest::newRow("window minimised") << "minimise";
        QTest::newRow("another page shown") << "page";
    }

    void standsStillOffScreen()
    {
        QFETCH(QString, How);
        QWidget Window;
        auto *Box = new QVBoxLayout(&Window);
        auto *Pages = new QStackedWidget;
        Box->addWidget(Pages);
        auto *Animation = new TFrameAnimation(kWaiting, kShown);
        Pages->addWidget(Animation);
        Pages->addWidget(new QLabel(QStringLiteral("Другая страница")));
        Animation->Start();
        QVERIFY(!Animation->IsRunning()); // not on screen yet
        Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Window));
        QVERIFY(Animation->IsRunning());
        const QImage Shown = look(Animation);
        QTRY_VERIFY_WITH_TIMEOUT(look(Animation) != Shown, kWaitMs);

        if (How == QLatin1String("hide"))
            Animation->hide();
        else if (How == QLatin1String("minimise"))
            Window.showMinimized();
        else
            Pages->setCurrentIndex(1);
        QVERIFY(!Animation->IsRunning());
        QVERIFY(Animation->IsWanted());
        const QImage Still = look(Animation);
        QTest::qWait(kStillMs);
        QCOMPARE(look(Animation), Still);

        // Back on screen, it goes on from where it stood.
        if (How == QLatin1String("hide"))
            Animation->show();
        else if (How == QLatin1String("minimise"))
            Window.showNormal();
        else
            Pages->setCurrentIndex(0);
        QTRY_VERIFY_WITH_TIMEOUT(Animation->IsRunning(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(look(Animation) != Still, kWaitMs);

        // Stopped, it stays still on screen too.
        Animation->Stop();
        const QImage Stopped = look(Animation);
        QTest::qWait(kStillMs);
        QCOMPARE(look(Animation), Stopped);
    }

    void liesOnTheColourBehindIt()
    {
        // As on the selection screen: a white screen, the program's style sheet, the label
        // as wide as the screen with the frame in its middle.
        const QString Sheet = qApp->styleSheet();
        qApp->setStyleSheet(QStringLiteral("QPushButton { color: black; }"));
        QWidget Window;
        SetBackgroundColour(&Window, Qt::white);
        auto *Box = new QVBoxLayout(&Window);
        auto *Animation = new TFrameAnimation(kWaiting, kShown, &Window);
        Animation->setAlignment(Qt::AlignCenter);
        Box->addWidget(Animation);
        Window.resize(3 * kShown.width(), 2 * kShown.height());
        Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Window));
        const QImage Look = look(&Window);
        const QPoint Beside(Animation->geometry().left() + 2, Animation->geometry().center().y());
        QCOMPARE(QColor(Look.pixel(Beside)), QColor(Qt::white));
        QCOMPARE(QColor(Look.pixel(2, 2)), QColor(Qt::white));
        qApp->setStyleSheet(Sheet);
    }

    void loopsBackToTheFirstFrame()
    {
        QMovie Movie(kWaiting);
        const int Count = Movie.frameCount();
        QVERIFY(Count > 1);
        TFrameAnimation Animation(kWaiting, kShown);
        Animation.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Animation));
        const QImage First = look(&Animation);
        Animation.Start();
        // Every frame once, then the first again.
        QImage Last = First;
        int Changes = 0;
        QElapsedTimer Clock;
        Clock.start();
        while (Changes < Count && !Clock.hasExpired(kWaitMs)) {
            QTest::qWait(5);
            const QImage Now = look(&Animation);
            if (Now != Last) {
                ++Changes;
                Last = Now;
            }
        }
        QCOMPARE(Changes, Count);
        QCOMPARE(Last, First);
    }
};

QTEST_MAIN(TestFrameAnimation)
#include "tst_frameanimation.moc"
