#include "ui/FrameAnimation.h"
#include "ui/X11Frames.h"

#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QTimerEvent>

#include <cmath>

namespace {
/// A frame without a delay of its own (or a zero one) is shown this long, as browsers do.
constexpr int kDefaultDelayMs = 100;
} // namespace

TFrameAnimation::TFrameAnimation(const QString &Path, const QSize &Size, QWidget *Parent)
    : QLabel(Parent)
    , Path(Path)
    , FrameSize(Size)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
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

void TFrameAnimation::open()
{
    if (Opened)
        return;
    Opened = true;
    Reader = std::make_unique<QImageReader>(Path);
    Reader->setScaledSize(FrameSize * devicePixelRatioF());
    readFrame();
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
    const bool Shown = Wanted && OnScreen && isVisible();
    if (Shown)
        open();
    const bool Animated = Frames.size() > 1 || (Reader && !Frames.isEmpty());
    const bool Run = Shown && Animated;
    if (Run && !Timer.isActive()) {
        Timer.start(Delays.value(Current, kDefaultDelayMs), this);
    } else if (!Run && Timer.isActive()) {
        Timer.stop();
        // What Qt holds of the window may still have an older frame than the server shows.
        if (Server)
            update(frameRect());
    }
}

QRect TFrameAnimation::frameRect() const
{
    return QStyle::alignedRect(layoutDirection(), alignment(), FrameSize, contentsRect());
}

QColor TFrameAnimation::behind() const
{
    // The label's own palette is not its parent's once a style sheet has polished it.
    for (const QWidget *W = this; W; W = W->isWindow() ? nullptr : W->parentWidget())
        if (W->autoFillBackground() || W->isWindow())
            return W->palette().color(W->backgroundRole());
    return palette().color(backgroundRole());
}

const QPixmap &TFrameAnimation::shown(int Frame)
{
    const QColor Background = behind();
    if (Background != LaidOn) {
        Laid.fill(QPixmap());
        LaidOn = Background;
        if (Server)
            Server->Clear();
    }
    QPixmap &Out = Laid[Frame];
    if (Out.isNull()) {
        const QImage Decoded = decoded(Frame);
        const qreal Ratio = devicePixelRatioF();
        QImage Image(Decoded.isNull() ? FrameSize * Ratio : Decoded.size(), QImage::Format_RGB32);
        Image.setDevicePixelRatio(Ratio);
        Image.fill(Background);
        QPainter P(&Image);
        P.drawImage(0, 0, Decoded);
        P.end();
        Out = QPixmap::fromImage(Image);
        // Only the laid frame is kept; another background reads the file again.
        Frames[Frame] = QImage();
    }
    return Out;
}

QImage TFrameAnimation::decoded(int Frame) const
{
    if (!Frames.at(Frame).isNull())
        return Frames.at(Frame);
    QImageReader Again(Path);
    Again.setScaledSize(FrameSize * devicePixelRatioF());
    QImage Image;
    for (int I = 0; I <= Frame; ++I)
        if (!Again.read(&Image))
            return QImage();
    Image.setDevicePixelRatio(devicePixelRatioF());
    return Image;
}

void TFrameAnimation::paintEvent(QPaintEvent *Event)
{
    // The label paints all of itself (it is opaque), so the screen behind is not drawn again.
    QPainter P(this);
    const QRect Area = frameRect();
    const QColor Background = behind();
    for (const QRect &R : QRegion(Event->rect()).subtracted(QRegion(Area)))
        P.fillRect(R, Background);
    open();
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
    if (!showOnServer())
        update(frameRect());
}

bool TFrameAnimation::showOnServer()
{
    static const bool Possible = TX11Frames::Possible();
    if (!Possible)
        return false;
    QWidget *Window = window();
    QWindow *Handle = Window->windowHandle();
    if (nativeParentWidget() != Window || Window->internalWinId() == 0 || !Handle || !Handle->isExposed())
        return false;
    const QRect Area = frameRect();
    const QPixmap &Frame = shown(Current);
    // Qt places the window's widgets at whole multiples of its pixels only.
    const qreal Ratio = devicePixelRatioF();
    if (Ratio != std::round(Ratio) || Frame.devicePixelRatio() != Ratio || !drawnAlone(Area))
        return false;
    if (!Server)
        Server = std::make_unique<TX11Frames>();
    if (!Server->Attach(Window->internalWinId()))
        return false;
    watchExposures(Handle);
    if (!Server->Has(Current) && !Server->Upload(Current, Frame.toImage()))
        return false;
    return Server->Show(Current, mapTo(Window, Area.topLeft()) * int(Ratio));
}

bool TFrameAnimation::drawnAlone(const QRect &Area) const
{
    const QWidget *Window = window();
    const QRect Mine(mapTo(Window, Area.topLeft()), Area.size());
    for (const QWidget *W = this; W != Window; W = W->parentWidget()) {
        if (W->graphicsEffect() || !W->mask().isEmpty())
            return false;
        const QWidget *Parent = W->parentWidget();
        if (!QRect(Parent->mapTo(Window, QPoint()), Parent->size()).contains(Mine))
            return false;
        // Siblings later in the list are drawn over it (a shadow, a dialog frame).
        const QObjectList &Siblings = Parent->children();
        for (int I = int(Siblings.indexOf(const_cast<QWidget *>(W))) + 1; I < Siblings.size(); ++I) {
            const auto *Above = qobject_cast<const QWidget *>(Siblings.at(I));
            if (Above && !Above->isWindow() && Above->isVisible()
                && QRect(Above->mapTo(Window, QPoint()), Above->size()).intersects(Mine))
                return false;
        }
    }
    return true;
}

void TFrameAnimation::watchExposures(QWindow *Window)
{
    if (Exposures == Window)
        return;
    if (Exposures)
        Exposures->removeEventFilter(this);
    Exposures = Window;
    Window->installEventFilter(this);
}

bool TFrameAnimation::eventFilter(QObject *Watched, QEvent *Event)
{
    // Qt answers an exposure from what it holds of the window, where this label may hold an
    // older frame than the server has shown: the label is painted again first.
    if (Watched == Exposures && Event->type() == QEvent::Expose && isVisible())
        update(frameRect());
    return QLabel::eventFilter(Watched, Event);
}
