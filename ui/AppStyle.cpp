/*
 * Turns the screen metrics into one style sheet string and a matching font. Each helper returns
 * complete rules for one group of controls, with lengths computed from TScreenParams, and
 * AppStyleSheet joins them. The numbers are fixed into the text when it is built, so changed
 * metrics need a new sheet and a new font.
 */
#include "ui/AppStyle.h"

#include "ui/KeyFocus.h"
#include "ui/ScreenParams.h"

#include <QColor>

namespace {

// Gives one declaration with its closing semicolon, such as "font-size: 14px;", so that calls can
// be chained inside a rule.
QString px(const char *Property, int Value)
{
    return QLatin1String(Property) + QLatin1String(": ") + QString::number(Value) + QLatin1String("px;");
}

QString buttonRules(const TScreenParams &SP)
{
    // With its own border and background a button is no longer drawn by the native style, so the
    // pressed state needs a gradient of its own or a press would not show. The side padding is a
    // tenth of the control height, rounded down: 48 gives 4.
    return QLatin1String("QPushButton{background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,"
                         "stop: 0 white, stop: 1 #bcbcbc);border-style: solid;border-color: gray;")
        + px("border-width", SP.BorderWidth()) + px("border-radius", SP.Radius())
        + px("font-size", SP.FontPx()) + px("padding-left", SP.ControlPx() / 10)
        + px("padding-right", SP.ControlPx() / 10) + QLatin1String("} ")
        + QLatin1String("QPushButton:pressed{background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,"
                        "stop: 0 #dadbde, stop: 1 #f6f7fa);} ")
        + QLatin1String("QDialog{background: #7df8f4;} ")
        + QLatin1String("QMenu::item{") + px("padding", SP.ControlPx() / 2) + QLatin1String("} ")
        + QLatin1String("QMenu::item:selected{border-color: darkblue;background: rgba(20, 20, 200, 50);}")
        // The panel's system button, and the back button of the screens that share its header.
        + QLatin1String("QToolButton#GrayButton, QToolButton#ScreenBackButton{background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                        "stop: 0 #8cd6f0 , stop: 1 #5fb1D6);border-style: solid;border-color: gray;"
                        "border-width: 1px;} ")
        + QLatin1String("QToolButton#GrayButton:pressed, QToolButton#ScreenBackButton:pressed{background-color: qlineargradient(x1:0, y1:0, x2:0, "
                        "y2:1, stop: 0 #61b3d6, stop: 1 #a7d5e9);} ");
}

// TAppleSwitch is a QCheckBox, so the plain check box rule matches it too. The switch rules win
// because they also name a state, which makes them more specific; dropping :checked or :unchecked
// would let the later square size take over.
QString indicatorRules(const TScreenParams &SP)
{
    const QString Switch = px("width", SP.SwitchWidth()) + px("height", SP.SwitchHeight());
    const QString Box = px("width", SP.IndicatorPx()) + px("height", SP.IndicatorPx());
    return QLatin1String(" TAppleSwitch::indicator:unchecked{") + Switch
        + QLatin1String("image: url(:/Resource/Images/SwitchOff.png);} ")
        + QLatin1String(" TAppleSwitch::indicator:checked{") + Switch
        + QLatin1String("image: url(:/Resource/Images/SwitchOn.png);} ")
        + QLatin1String(" QCheckBox::indicator{") + Box + QLatin1String("} ")
        + QLatin1String(" QRadioButton::indicator{") + Box + QLatin1String("} ");
}

// All parts follow from the slider height S. For S = 100 the groove is 20 high, the handle about
// 58 wide with a radius of half that, and the vertical margin about -40. The handle thus reaches
// 40 above and below the groove, and 20 + 2 * 40 fills the full height of 100.
QString sliderRule(const TScreenParams &SP)
{
    const int S = SP.SliderPx();
    const int K = TScreenParams::Scaled(S, 0.58);
    const int A = TScreenParams::Scaled(S, 0.4);
    const int C = S / 5;
    // Below a height of 50 the division gives 0, and the outline would vanish.
    const int B = qMax(1, S / 50);
    // The groove is drawn in by a third of the handle's width at each end, while the handle's
    // negative side margin lets it run out past the groove.
    const int Q = TScreenParams::Scaled(K, 0.33);
    const int W = TScreenParams::Scaled(SP.WinSize.width(), 0.45);
    return QLatin1String("QSlider{") + px("width", W) + px("height", S)
        + QLatin1String("} QSlider::groove:horizontal{")
        + QStringLiteral("border: %1px solid #262626;").arg(B) + px("height", C)
        + QStringLiteral("margin: 0 %1px;").arg(Q)
        + QLatin1String("background: #C3C3C3;} QSlider::handle:horizontal{")
        + QStringLiteral("border: %1px solid #262626;").arg(B) + px("border-radius", K / 2)
        + px("width", K) + QStringLiteral("margin: -%1px -%2px;").arg(A).arg(C)
        + QLatin1String("background: #65C466;} ");
}

QString treeRules(const TScreenParams &SP)
{
    // The margin keeps the arrow smaller than the row: a row of 48 leaves 8 pixels free on every
    // side. Each image needs both selectors, with and without siblings, to cover every branch that
    // has children; leaves match neither and get no arrow.
    const QString Margin = px("margin", SP.RowPx() / 6);
    return QLatin1String(" QTreeView::branch:open:has-children:!has-siblings, "
                         "QTreeView::branch:open:has-children:has-siblings{")
        + Margin + QLatin1String("image: url(:/Resource/Images/Extended.png);} ")
        + QLatin1String(" QTreeView::branch:has-children:!has-siblings:closed, "
                        "QTreeView::branch:closed:has-children:has-siblings {")
        + Margin + QLatin1String("image: url(:/Resource/Images/Collapsed.png);} ")
        + QLatin1String("QTreeView {show-decoration-selected: 0;}");
}

/// The control holding the keyboard focus: a button's border takes the focus colour; a
/// switch, a choice, a slider and a link label get a tint of it behind them. Nothing changes
/// size, so a control looks the same whether the focus is on it or not, but for the colour.
QString focusRules(const TScreenParams &SP)
{
    // The tint is the focus colour at an alpha of 40 out of 255, faint enough for the text on it
    // to stay readable.
    const QColor Ring = FocusColour();
    const QString Tint = QStringLiteral("background-color: rgba(%1, %2, %3, 40);")
                             .arg(Ring.red())
                             .arg(Ring.green())
                             .arg(Ring.blue());
    // A label matches only while its dynamic property KeyControl is true. Qt does not re-evaluate
    // the sheet when such a property changes, so it has to be set before the label is styled, or
    // the label polished again.
    return QLatin1String("QPushButton:focus{border-color: ") + Ring.name() + QLatin1String(";} ")
        + QLatin1String("QToolButton#GrayButton:focus{border-color: ") + Ring.name()
        + QLatin1String(";border-width: 2px;} ")
        + QLatin1String("QCheckBox:focus, QRadioButton:focus, QSlider:focus, QLabel[KeyControl=\"true\"]:focus{") + Tint
        + px("border-radius", SP.Radius()) + QLatin1String("} ");
}

} // namespace

// Every piece closes its own braces, so the pieces can be joined as they are; one unclosed rule
// would spoil the parsing of the whole sheet.
QString AppStyleSheet(const TScreenParams &SP)
{
    return buttonRules(SP) + indicatorRules(SP) + sliderRule(SP) + treeRules(SP) + focusRules(SP);
}

// Base is a copy, so the caller's font is untouched; family, weight and the rest pass through
// unchanged.
QFont AppFont(const TScreenParams &SP, QFont Base)
{
    // A font must have a positive size; unmeasured metrics keep the platform's one.
    if (SP.FontPx() > 0)
        Base.setPixelSize(SP.FontPx());
    return Base;
}
