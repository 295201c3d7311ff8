#include "ui/FrameAnimation.h"

#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QTimerEvent>

namespace {
/// A frame without a delay of its own (or a zero one) is shown this long, as browsers do.
constexpr int kDefaultDelayMs = 100;
} // namespace

TFrameAnimation::TFrameAnimation(const QString &Path, const QSize &Size, QWidget *Parent)
    : QLabel(Parent)
    , FrameSize(Size)
    , Reader(std::make_unique<QImageReader>(Path))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    Reader->setScaledSize(Size * devicePixelRatioF());
    readFrame();
}

TFrameAnimation::~TFrameAnimation() = default;

void TFrameAnimation::Start()
{
    Wanted = true;
    follow();
}

void TFrameAnimation::Stop()
{
    Wanted = false;
    follow();
}

QSize TFrameAnimation::sizeHint() const
{
    const QMargins M = contentsMargins();
    return FrameSize + QSize(M.left() + M.right(), M.top() + M.bottom());
}

QSize TFrameAnimation::minimumSizeHint() const
{
    return sizeHint();
}

bool TFrameAnimation::readFrame()
{
    if (!Reader)
        return false;
    QImage Image;
    if (!Reader->read(&Image)) {
        Reader.reset();
        return false;
    }
    Image.setDevicePixelRatio(devicePixelRatioF());
    Frames << Image;
    Laid << QPixmap();
    const int Delay = Reader->nextImageDelay();
    Delays << (Delay > 0 ? Delay : kDefaultDelayMs);
    return true;
}

void TFrameAnimation::follow()
{
    const bool Animated = Frames.size() > 1 || (Reader && !Frames.isEmpty());
    const bool Run = Wanted && OnScreen && isVisible() && Animated;
    if (Run && !Timer.isActive())
        Timer.start(Delays.value(Current, kDefaultDelayMs), this);
    else if (!Run && Timer.isActive())
        Timer.stop();
}

QRect TFrameAnimation::frameRect() const
{
    return QStyle::alignedRect(layoutDirection(), alignment(), FrameSize, contentsRect());
}

const QPixmap &TFrameAnimation::shown(int Frame)
{
    const QColor Background = palette().color(backgroundRole());
    if (Background != LaidOn) {
        Laid.fill(QPixmap());
        LaidOn = Background;
    }
    QPixmap &Out = Laid[Frame];
    if (Out.isNull()) {
        QImage Image(Frames.at(Frame).size(), QImage::Format_RGB32);
        Image.setDevicePixelRatio(Frames.at(Frame).devicePixelRatio());
        Image.fill(Background);
        QPainter P(&Image);
        P.drawImage(0, 0, Frames.at(Frame));
        P.end();
        Out = QPixmap::fromImage(Image);
    }
    return Out;
}

void TFrameAnimation::paintEvent(QPaintEvent *Event)
{
    // The label paints all of itself (it is opaque), so the screen behind is not drawn again.
    QPainter P(this);
    const QRect Area = frameRect();
    const QColor Background = palette().color(backgroundRole());
    for (const QRect &R : QRegion(Event->rect()).subtracted(QRegion(Area)))
        P.fillRect(R, Background);
    if (Frames.isEmpty())
        P.fillRect(Area, Background);
    else
        P.drawPixmap(Area.topLeft(), shown(Current));
}

void TFrameAnimation::changeEvent(QEvent *Event)
{
    QLabel::changeEvent(Event);
    if (Event->type() == QEvent::PaletteChange)
        update();
}

void TFrameAnimation::showEvent(QShowEvent *Event)
{
    QLabel::showEvent(Event);
    OnScreen = true;
    follow();
}

void TFrameAnimation::hideEvent(QHideEvent *Event)
{
    QLabel::hideEvent(Event);
    // A minimised window's children still count as visible, but are told they are hidden.
    OnScreen = false;
    follow();
}

void TFrameAnimation::timerEvent(QTimerEvent *Event)
{
    if (Event->timerId() != Timer.timerId()) {
        QLabel::timerEvent(Event);
        return;
    }
    int Next = Current + 1;
    if (Next == Frames.size() && !readFrame())
        Next = 0;
    if (Frames.size() < 2) {
        Timer.stop();
        return;
    }
    Current = Next;
    Timer.start(Delays.at(Current), this);
    update(frameRect());
}
