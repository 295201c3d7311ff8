/*
 * Shows a message balloon over its parent until it is pressed or its time runs out. The
 * constructor does all the work, and its order matters: the labels decide the size, the background
 * and mask are drawn for that size, and the position is computed from it. Closing deletes the
 * object, and the destructor clears the global pointer if it still names this balloon.
 */
#include "ui/BalloonTip.h"

#include "ui/CustomShadowEffect.h"
#include "ui/ScreenParams.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>
#include <QVBoxLayout>

// The constructor does not set this; the code that shows a balloon has to store it here.
TBalloonTip *BalloonTip = nullptr;

namespace {

// Gap to the window's edges as a share of its width, used for the vertical gaps too.
constexpr double kEdgeFactor = 0.04;
const QColor kBalloonColour(255, 255, 225);

int marginPx() { return ScreenParams != nullptr ? ScreenParams->Margin() : 1; }
int radiusPx() { return ScreenParams != nullptr ? ScreenParams->Radius() : 0; }
double screenDpr() { return ScreenParams != nullptr ? ScreenParams->Dpr : 1.0; }

// Horizontal placement follows the window width of the metrics.
int windowWidth(const QWidget *Parent)
{
    // Metrics not yet measured have no width; the parent's serves then, or 0 without a parent.
    if (ScreenParams != nullptr && ScreenParams->WinSize.width() > 0)
        return ScreenParams->WinSize.width();
    return Parent != nullptr ? Parent->width() : 0;
}

QLabel *makeLabel(QWidget *Parent)
{
    auto *L = new QLabel(Parent);
    // A press anywhere on the balloon closes it, labels included.
    L->setAttribute(Qt::WA_TransparentForMouseEvents);
    return L;
}

} // namespace

TBalloonTip::TBalloonTip(const QIcon &Icon, const QString &Title, const QString &Text, Qt::Alignment Align,
                         int TimeMs, QWidget *Parent)
    : QWidget(Parent, Qt::WindowStaysOnTopHint), Flags(Align)
{
    // close() deletes the balloon, so it must be created with new and not touched after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette P = palette();
    // The balloon is pale in any theme, so the text must not take a light colour from a dark
    // palette.
    P.setColor(QPalette::WindowText, Qt::black);
    P.setColor(QPalette::Text, Qt::black);
    setPalette(P);

    BuildLayout(Icon, Title, Text);
    resize(sizeHint());
    DrawBackground();
    Place();

    auto *Shadow = new TCustomShadowEffect(this);
    Shadow->SetDistance(6.0);
    Shadow->SetBlurRadius(12.0);
    Shadow->SetColour(QColor(0, 0, 0, 50));
    setGraphicsEffect(Shadow);

    // A negative time means the default; 0 starts no timer, and the balloon stays until it is
    // pressed.
    if (TimeMs < 0)
        TimeMs = kDefaultTimeMs;
    if (TimeMs > 0)
        TimerId = startTimer(TimeMs);
    // A child made after its parent was shown stays hidden until told to show, and raise puts it
    // above its siblings.
    raise();
    show();
}

TBalloonTip::~TBalloonTip()
{
    // A newer balloon may already hold the pointer, which must then survive this one's end.
    if (BalloonTip == this)
        BalloonTip = nullptr;
}

void TBalloonTip::BuildLayout(const QIcon &Icon, const QString &Title, const QString &Text)
{
    const int M = marginPx();
    QLabel *TitleLabel = nullptr;
    if (!Title.isEmpty()) {
        TitleLabel = makeLabel(this);
        TitleLabel->setTextFormat(Qt::PlainText);
        TitleLabel->setText(Title);
        QFont F = TitleLabel->font();
        F.setBold(true);
        TitleLabel->setFont(F);
        TitleLabel->setAlignment(Qt::AlignCenter);
    }

    QLabel *IconLabel = nullptr;
    if (!Icon.isNull()) {
        IconLabel = makeLabel(this);
        const int S = ScreenParams != nullptr ? ScreenParams->IconSize(true) : 32;
        QPixmap Px = Icon.pixmap(QSize(S, S));
        // An icon may return a pixmap smaller than asked for, as QIcon does not enlarge; it is
        // brought to size here.
        if (Px.size() != QSize(S, S))
            Px = Px.scaled(S, S, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // The pixels stay and the shown size shrinks: 64 pixels at a ratio of 2 take up 32 units.
        Px.setDevicePixelRatio(screenDpr());
        IconLabel->setPixmap(Px);
        IconLabel->setMargin(M);
        IconLabel->setAlignment(Qt::AlignCenter);
    }

    auto *TextLabel = makeLabel(this);
    TextLabel->setText(Text);
    TextLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    TextLabel->setMargin(M);
    const int W = windowWidth(parentWidget());
    const int IconWidth = IconLabel != nullptr ? IconLabel->sizeHint().width() : 0;
    // Room for the text on one line. A window of 400 with an edge of 16, a margin of 4 and an icon
    // 40 wide leaves 400 - 32 - 16 - 40 = 312; wider text is wrapped at that width.
    const int Limit = W - 2 * TScreenParams::Scaled(W, kEdgeFactor) - 4 * M - IconWidth;
    if (Limit > 0 && TextLabel->sizeHint().width() > Limit) {
        TextLabel->setWordWrap(true);
        TextLabel->setFixedWidth(Limit);
        // The height is pinned as well, so that the sizeHint the constructor takes next fits the
        // wrapped lines.
        TextLabel->setFixedHeight(TextLabel->heightForWidth(Limit));
    }

    setContentsMargins(2 * M, 2 * M, 2 * M, 2 * M);
    auto *Row = new QHBoxLayout;
    Row->setSpacing(M);
    if (IconLabel != nullptr)
        Row->addWidget(IconLabel);
    // Without a title the icon and the text share one row; with one, the icon and title form the
    // row and the text goes below.
    if (TitleLabel == nullptr) {
        Row->setContentsMargins(M, M, M, M);
        Row->addWidget(TextLabel);
        setLayout(Row);
        return;
    }
    // Inside the column the row adds no margins of its own.
    Row->setContentsMargins(0, 0, 0, 0);
    Row->addWidget(TitleLabel);
    auto *Column = new QVBoxLayout(this);
    Column->setContentsMargins(M, M, M, M);
    Column->setSpacing(M);
    Column->addLayout(Row);
    Column->addWidget(TextLabel);
}

void TBalloonTip::DrawBackground()
{
    const qreal Dpr = screenDpr();
    // The pixmap is sized in device pixels: 200 by 80 at a ratio of 2 becomes 400 by 160, while
    // the painter still works in 200 by 80.
    Background = QPixmap(size() * Dpr);
    Background.setDevicePixelRatio(Dpr);
    Background.fill(Qt::transparent);

    const int R = radiusPx();
    // Drawn half a pixel inwards, the one-pixel outline lies fully inside the widget instead of
    // being cut at its edge.
    const QRectF Outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainter P(&Background);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QPen(Qt::black, 1));
    P.setBrush(kBalloonColour);
    P.drawRoundedRect(Outline, R, R);

    QPainterPath Shape;
    Shape.addRoundedRect(QRectF(rect()), R, R);
    // The mask cuts off the corners, so presses there go to whatever lies beneath.
    setMask(QRegion(Shape.toFillPolygon().toPolygon()));
}

void TBalloonTip::Place()
{
    QWidget *Parent = parentWidget();
    const int W = windowWidth(Parent);
    const int H = Parent != nullptr ? Parent->height() : 0;
    const int Edge = TScreenParams::Scaled(W, kEdgeFactor);
    const int Unit = ScreenParams != nullptr ? ScreenParams->Unit : 0;
    const int TopMargin = Parent != nullptr ? Parent->contentsMargins().top() : 0;

    // Without a side flag the balloon is centred. In a window of 400 a balloon of 200 stands at
    // 100, with an edge of 16 at 16 on the left or 184 on the right.
    int X = (W - width()) / 2;
    if (Flags & Qt::AlignLeft)
        X = Edge;
    else if (Flags & Qt::AlignRight)
        X = W - Edge - width();
    int Y = (H - height()) / 2;
    if (Flags & Qt::AlignTop)
        Y = Edge + TopMargin + Unit;
    else if (Flags & Qt::AlignBottom)
        Y = H - Edge - height();
    move(X, Y);
}

bool TBalloonTip::MouseOver() const
{
    // underMouse depends on enter events, which may not have come for a balloon that opened under
    // a resting pointer, so the position is checked too.
    return underMouse() || rect().contains(mapFromGlobal(QCursor::pos()));
}

void TBalloonTip::paintEvent(QPaintEvent *)
{
    QPainter P(this);
    P.drawPixmap(0, 0, Background);
}

void TBalloonTip::mousePressEvent(QMouseEvent *E)
{
    E->accept();
    close();
}

void TBalloonTip::timerEvent(QTimerEvent *E)
{
    if (E->timerId() != TimerId) {
        QWidget::timerEvent(E);
        return;
    }
    // Stopped before the pointer is checked, so the time runs out once only and a balloon that is
    // kept gets no second timeout.
    killTimer(TimerId);
    TimerId = -1;
    // Someone reading it with the pointer on it keeps it until they press it.
    if (!MouseOver())
        close();
}
