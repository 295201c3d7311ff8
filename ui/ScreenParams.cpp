#include "ui/ScreenParams.h"

#include "ui/MediaResources.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

TScreenParams *ScreenParams = nullptr;

namespace {

// The window of a desktop: fixed width, and this height when the screen has room for it.
constexpr int kDesktopWidth = 540;
constexpr int kDesktopHeight = 880;
constexpr int kDesktopFullUnit = 79;
constexpr double kUnitFactor = 0.09;
constexpr double kSmallScreenMaxMm = 220.0;
// Just below 0.525, so that a unit of 80 gives 41 and not 42.
constexpr double kControlFactor = 0.52499999999999991;
constexpr int kIconSizes[] = {32, 48, 64, 96, 128, 192};

/// Platforms of desktop computers, whose windows are sized as on a monitor.
bool isDesktopPlatform(const QString &Platform)
{
    return Platform == QLatin1String("windows") || Platform == QLatin1String("xcb")
        || Platform == QLatin1String("cocoa") || Platform.startsWith(QLatin1String("wayland"));
}

/// The frame the window system will give the program's window. A window made but not shown
/// tells it where the platform knows it beforehand (Windows); where it does not (X11, whose
/// window manager decides once the window is up), the title bar the style draws stands in.
QMargins windowFrame(const QString &Platform)
{
    if (!isDesktopPlatform(Platform))
        return QMargins();
    QWindow Probe;
    Probe.create();
    QMargins Frame = Probe.frameMargins();
    Probe.destroy();
    if (Frame.isNull() && qobject_cast<QApplication *>(QCoreApplication::instance()))
        Frame.setTop(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight));
    return Frame;
}

} // namespace

TScreenFacts TScreenFacts::Primary()
{
    TScreenFacts F;
    F.Platform = QGuiApplication::platformName();
    const QScreen *S = QGuiApplication::primaryScreen();
    if (S == nullptr)
        return F;
    F.HasScreen = true;
    F.AvailableGeometry = S->availableGeometry();
    F.PhysicalSizeMm = S->physicalSize();
    F.Dpr = S->devicePixelRatio();
    F.Frame = windowFrame(F.Platform);
    return F;
}

TScreenParams::TScreenParams() : TScreenParams(TScreenFacts::Primary()) {}

TScreenParams::TScreenParams(const TScreenFacts &F) : Facts(F)
{
    Measure();
    LoadIcons();
    ScreenParams = this;
}

TScreenParams::~TScreenParams()
{
    if (ScreenParams == this)
        ScreenParams = nullptr;
}

bool TScreenParams::IsSmallScreen(const TScreenFacts &Facts)
{
    if (!isDesktopPlatform(Facts.Platform) || !Facts.HasScreen)
        return true;
    const double Larger = qMax(Facts.PhysicalSizeMm.width(), Facts.PhysicalSizeMm.height());
    return Larger <= kSmallScreenMaxMm;
}

void TScreenParams::Measure()
{
    if (!Facts.HasScreen)
        return;
    QSize Avail = Facts.AvailableGeometry.size();
    if (IsSmallScreen()) {
        WinSize = Avail;
        Unit = Scaled(MaxSide(), kUnitFactor);
        measureRatio();
        return;
    }
    // On a desktop the title bar and borders come off the height the window may take.
    Avail.rheight() -= Facts.Frame.top() + Facts.Frame.bottom();
    if (Avail.height() < kDesktopHeight) {
        WinSize = QSize(kDesktopWidth, Avail.height());
        Unit = Scaled(qMax(Avail.height(), kDesktopWidth), kUnitFactor);
    } else {
        WinSize = QSize(kDesktopWidth, kDesktopHeight);
        Unit = kDesktopFullUnit;
    }
    measureRatio();
}

void TScreenParams::measureRatio()
{
    // A screen that reports no ratio is drawn 1:1.
    if (Facts.Dpr > 0.0)
        Dpr = Facts.Dpr;
}

void TScreenParams::LoadIcons()
{
    InitMediaResources();
    for (const int S : kIconSizes) {
        const QString Name = QString::number(S) + QStringLiteral(".png");
        ErrorIcon.addFile(QStringLiteral(":/Resource/Images/Error") + Name, QSize(S, S));
        WarningIcon.addFile(QStringLiteral(":/Resource/Images/Warning") + Name, QSize(S, S));
    }
}

void TScreenParams::PlaceWindow(QWidget *Win)
{
    if (Win == nullptr)
        return;
    const QRect Avail = Facts.AvailableGeometry;
    if (IsSmallScreen()) {
        WinSize = Avail.size();
        Win->setGeometry(Avail);
        Win->setFixedWidth(Avail.width());
        return;
    }
    Win->setFixedSize(WinSize);
    // The window with its frame is centred, and its title bar never above the area.
    const QMargins &M = Facts.Frame;
    QRect Frame(QPoint(0, 0), WinSize + QSize(M.left() + M.right(), M.top() + M.bottom()));
    Frame.moveCenter(Avail.center());
    if (Frame.top() < Avail.top())
        Frame.moveTop(Avail.top());
    Win->move(Frame.topLeft());
}

int TScreenParams::IconSize(bool Smaller, bool Logical) const
{
    const int C = static_cast<int>(Dpr * Unit * 0.6);
    int Size;
    if (C > 191)
        Size = Smaller ? 128 : 192;
    else if (C > 127)
        Size = Smaller ? 96 : 128;
    else if (C > 95)
        Size = Smaller ? 64 : 96;
    else if (C > 63)
        Size = Smaller ? 48 : 64;
    else if (C > 47)
        Size = Smaller ? 32 : 48;
    else
        Size = 32;
    if (Logical)
        Size = static_cast<int>(Size / Dpr);
    return Size;
}

int TScreenParams::Margin() const
{
    return qMax(1, MaxSide() / 380);
}

int TScreenParams::ControlPx() const
{
    return Scaled(Unit, kControlFactor);
}
