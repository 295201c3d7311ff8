#pragma once

#include <QIcon>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

class QWidget;

/// What the metrics need to know about the primary screen. Filled from the real screen by
/// `TScreenFacts::Primary()`; tests fill it by hand.
struct TScreenFacts {
    QString Platform;          ///< platform plugin name: "windows", "xcb", "wayland-egl", ...
    bool HasScreen = false;    ///< false when there is no primary screen at all
    QRect AvailableGeometry;   ///< available area in logical pixels
    QSizeF PhysicalSizeMm;     ///< physical size of the screen
    double Dpr = 1.0;          ///< device pixel ratio
    /// What the window system puts around a window: title bar and borders. The whole of it
    /// must fit the available area with the window.
    QMargins Frame;

    static TScreenFacts Primary();
};

/// Screen metrics: window size, base unit and every size derived from them, plus the error and
/// warning icons. One process-wide instance, reachable through `ScreenParams`.
class TScreenParams
{
public:
    /// Measures the primary screen.
    TScreenParams();
    /// Measures from given facts; the real constructor uses this with the primary screen.
    explicit TScreenParams(const TScreenFacts &Facts);
    ~TScreenParams();

    TScreenParams(const TScreenParams &) = delete;
    TScreenParams &operator=(const TScreenParams &) = delete;

    int Unit = 0;
    QSize WinSize = QSize(-1, -1);
    QIcon ErrorIcon;
    double Dpr = 1.0;
    QIcon WarningIcon;

    /// Whether the given screen is phone-sized: not a desktop platform (Windows, X11, Wayland,
    /// macOS), no screen, or at most 220 mm on its larger side.
    static bool IsSmallScreen(const TScreenFacts &Facts);
    bool IsSmallScreen() const { return IsSmallScreen(Facts); }

    /// Sizes and places the main window for this screen.
    void PlaceWindow(QWidget *Win);

    /// Icon size in device pixels (or logical ones with `Logical`), a size smaller with `Smaller`.
    int IconSize(bool Smaller = false, bool Logical = false) const;

    double InvDpr() const { return 1.0 / Dpr; }
    int Radius() const { return MaxSide() / 77; }
    int Margin() const;
    int FontPx() const { return Scaled(MaxSide(), 0.0272); }
    int SmallFontPx() const { return Scaled(MaxSide(), 0.022); }
    int IndicatorPx() const { return Scaled(MaxSide(), 0.03); }
    int SwitchWidth() const { return Scaled(MaxSide(), 0.088); }
    int SwitchHeight() const { return Scaled(MaxSide(), 0.055); }
    int SliderPx() const { return Scaled(MaxSide(), 0.06); }
    int Gap() const { return MaxSide() / 240; }
    int DialogWidth() const { return Scaled(MinSide(), 0.85); }
    int RowPx() const { return Scaled(Unit, 0.57); }
    int ControlPx() const;
    int BorderWidth() const { return MinSide() <= 500 ? 1 : 2; }

    /// Truncates a product toward zero, the rounding every size uses.
    static int Scaled(double Value, double Factor) { return static_cast<int>(Value * Factor); }

private:
    int MaxSide() const { return qMax(WinSize.width(), WinSize.height()); }
    int MinSide() const { return qMin(WinSize.width(), WinSize.height()); }
    void Measure();
    void measureRatio();
    void LoadIcons();

    TScreenFacts Facts;
};

extern TScreenParams *ScreenParams;
