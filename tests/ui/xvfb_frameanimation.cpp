// The waiting animation on a real X server (run by CTest under Xvfb, on Qt's xcb platform):
// what the server shows is the movie's frames in turn, without Qt painting the window for
// each; under the screen shadow, and after the server asks for the window again, the
// screen shows what Qt paints.
#include "ui/Balloons.h"
#include "ui/FrameAnimation.h"
#include "ui/MediaResources.h"
#include "ui/WidgetHelpers.h"

#include <QMovie>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

const QString kWaiting = QStringLiteral(":/Resource/Images/Waiting.gif");
const QSize kShown(120, 120);
/// Two turns of the 12 frames at 80 ms, and some.
constexpr int kWatchMs = 2500;
constexpr int kWaitMs = 5000;
constexpr int kSettleMs = 300;
/// Long enough for the server to have done what Qt sent it over its own connection.
constexpr int kServerMs = 5;

/// Events of one type an object receives.
class TEventCount : public QObject {
public:
    explicit TEventCount(QEvent::Type Counted) : Type(Counted) {}
    int Count = 0;

protected:
    bool eventFilter(QObject *, QEvent *E) override
    {
        if (E->type() == Type)
            ++Count;
        return false;
    }

private:
    QEvent::Type Type;
};

/// The server's side: the pixels of a window as shown, read over a connection of the
/// test's own.
class TServerView {
public:
    TServerView() : Conn(xcb_connect(nullptr, nullptr)) {}
    ~TServerView() { xcb_disconnect(Conn); }
    bool Usable() const { return !xcb_connection_has_error(Conn); }

    /// Rect in the window's pixels, as opaque RGB32.
    QImage Read(WId Window, const QRect &Rect) const
    {
        xcb_get_image_reply_t *R = xcb_get_image_reply(
            Conn,
            xcb_get_image(Conn, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(Window), int16_t(Rect.x()), int16_t(Rect.y()),
                          uint16_t(Rect.width()), uint16_t(Rect.height()), ~0u),
            nullptr);
        if (!R)
            return QImage();
        QImage Out;
        if (xcb_get_image_data_length(R) == Rect.width() * Rect.height() * 4) {
            Out = QImage(xcb_get_image_data(R), Rect.width(), Rect.height(), Rect.width() * 4, QImage::Format_RGB32)
                      .copy();
            for (int Y = 0; Y < Out.height(); ++Y) {
                auto *Line = reinterpret_cast<QRgb *>(Out.scanLine(Y));
                for (int X = 0; X < Out.width(); ++X)
                    Line[X] |= 0xff000000u;
            }
        }
        std::free(R);
        return Out;
    }

    /// Asks the server to expose the whole window again, as when something over it goes.
    void Expose(WId Window) const
    {
        xcb_clear_area(Conn, 1, xcb_window_t(Window), 0, 0, 0, 0);
        xcb_flush(Conn);
    }

private:
    xcb_connection_t *Conn;
};

QImage opaque(const QImage &I)
{
    return I.convertToFormat(QImage::Format_RGB32);
}

/// The movie's frames as a label showing it on white draws them, at Ratio pixels a pixel.
QVector<QImage> movieFrames(qreal Ratio)
{
    QVector<QImage> Out;
    QMovie Movie(kWaiting);
    Movie.setScaledSize(kShown * Ratio);
    for (int I = 0; I < Movie.frameCount(); ++I) {
        if (!Movie.jumpToFrame(I))
            break;
        QImage Frame(Movie.currentImage().size(), QImage::Format_RGB32);
        Frame.fill(Qt::white);
        QPainter(&Frame).drawImage(0, 0, Movie.currentImage());
        Out << Frame;
    }
    return Out;
}

/// A white window with the animation in the middle of a screen-wide row, as the selection
/// screen has it, running and shown.
struct TScreen {
    QWidget Window;
    TFrameAnimation *Animation = nullptr;

    TScreen()
    {
        SetBackgroundColour(&Window, Qt::white);
        auto *Box = new QVBoxLayout(&Window);
        Box->addWidget(new QLabel(QStringLiteral("Поиск устройств USB ...")));
        Animation = new TFrameAnimation(kWaiting, kShown);
        Animation->setAlignment(Qt::AlignCenter);
        Box->addWidget(Animation);
        Window.resize(3 * kShown.width(), 3 * kShown.height());
        Window.move(0, 0);
    }

    /// Where the frame is, in the window's pixels.
    QRect FrameOnServer() const
    {
        const qreal Ratio = Window.devicePixelRatioF();
        const QRect Logical(Animation->mapTo(&Window, QPoint((Animation->width() - kShown.width()) / 2,
                                                             (Animation->height() - kShown.height()) / 2)),
                            kShown);
        return QRect(Logical.topLeft() * Ratio, Logical.size() * Ratio);
    }

    /// Where the frame is, in the window's device-independent pixels.
    QRect FrameInWindow() const
    {
        const QRect R = FrameOnServer();
        const qreal Ratio = Window.devicePixelRatioF();
        return QRect(R.topLeft() / Ratio, R.size() / Ratio);
    }
};

/// The index of Shot among Frames, or -1.
int frameIndex(const QVector<QImage> &Frames, const QImage &Shot)
{
    for (int I = 0; I < Frames.size(); ++I)
        if (Frames.at(I) == Shot)
            return I;
    return -1;
}

} // namespace

class TestFrameAnimationX11 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(TServerView().Usable());
        InitMediaResources();
    }

    void serverShowsEachFrameInTurnWithoutPainting()
    {
        TScreen S;
        S.Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&S.Window));
        const QVector<QImage> Frames = movieFrames(S.Window.devicePixelRatioF());
        QVERIFY(Frames.size() > 1);
        TServerView Server;
        const WId Id = S.Window.winId();
        const QRect Area = S.FrameOnServer();
        QTRY_COMPARE_WITH_TIMEOUT(frameIndex(Frames, Server.Read(Id, Area)), 0, kWaitMs);
        // The window's first activation repaints it; that is over before counting.
        QTest::qWait(kSettleMs);

        TEventCount WindowPaints(QEvent::Paint), LabelPaints(QEvent::Paint);
        S.Window.installEventFilter(&WindowPaints);
        S.Animation->installEventFilter(&LabelPaints);
        S.Animation->Start();
        // Every shot is one of the movie's frames, and they come in the movie's order.
        QVector<int> Seen;
        QElapsedTimer Clock;
        Clock.start();
        while (!Clock.hasExpired(kWatchMs)) {
            QTest::qWait(10);
            const int Index = frameIndex(Frames, Server.Read(Id, Area));
            QVERIFY2(Index >= 0, "the server shows something else than a frame of the movie");
            if (Seen.isEmpty() || Seen.last() != Index)
                Seen << Index;
        }
        QVERIFY2(Seen.size() > Frames.size(), qPrintable(QStringLiteral("%1 frames seen").arg(Seen.size())));
        for (int I = 1; I < Seen.size(); ++I)
            QCOMPARE(Seen.at(I), (Seen.at(I - 1) + 1) % int(Frames.size()));
        // Neither the window nor the label was painted for a frame.
        QCOMPARE(WindowPaints.Count, 0);
        QCOMPARE(LabelPaints.Count, 0);
        S.Window.removeEventFilter(&WindowPaints);
        S.Animation->removeEventFilter(&LabelPaints);
    }

    void screenShowsWhatQtPaints_data()
    {
        QTest::addColumn<bool>("Shadowed");
        QTest::newRow("under the screen shadow") << true;
        QTest::newRow("exposed again") << false;
    }

    void screenShowsWhatQtPaints()
    {
        QFETCH(bool, Shadowed);
        TScreen S;
        S.Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&S.Window));
        TServerView Server;
        const WId Id = S.Window.winId();
        const QRect Area = S.FrameOnServer();
        const QRect Logical = S.FrameInWindow();
        S.Animation->Start();
        QTest::qWait(500);
        if (Shadowed)
            ShowScreenShadow(&S.Window);
        QTest::qWait(200);

        TEventCount Exposures(QEvent::Expose);
        S.Window.windowHandle()->installEventFilter(&Exposures);
        const QVector<QImage> Frames = movieFrames(S.Window.devicePixelRatioF());
        int Compared = 0;
        for (int Round = 0; Round < 8; ++Round) {
            if (!Shadowed) {
                // Qt answers from what it holds of the window, and the server has shown
                // newer frames than Qt painted last.
                QTest::qWait(150);
                // Read soon after, before the next frame is due.
                const int Before = Exposures.Count;
                Server.Expose(Id);
                QElapsedTimer Clock;
                Clock.start();
                while (Exposures.Count == Before && !Clock.hasExpired(kWaitMs))
                    QTest::qWait(1);
                QVERIFY(Exposures.Count > Before);
                QTest::qWait(kServerMs);
            }
            // A frame that changed while the screen was read is read again.
            for (int Try = 0; Try < 20; ++Try) {
                const QImage Painted = opaque(S.Window.grab(Logical).toImage());
                const QImage Shown = Server.Read(Id, Area);
                if (opaque(S.Window.grab(Logical).toImage()) != Painted)
                    continue;
                QCOMPARE(Shown.size(), Painted.size());
                QVERIFY2(Shown == Painted, qPrintable(QStringLiteral("round %1").arg(Round)));
                // Under the shadow the frames go on turning, darkened.
                QCOMPARE(frameIndex(Frames, Shown) >= 0, !Shadowed);
                ++Compared;
                break;
            }
            QTest::qWait(40);
        }
        QVERIFY(Compared >= 6);
        HideScreenShadow();
        S.Window.windowHandle()->removeEventFilter(&Exposures);
    }
};

QTEST_MAIN(TestFrameAnimationX11)
#include "xvfb_frameanimation.moc"
