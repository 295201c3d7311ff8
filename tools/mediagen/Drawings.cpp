/*
 * Paints icons, lamps, buttons and animation frames with QPainter and hands them back as QImage
 * values, without touching the disk. The still images share one pattern: a fully transparent
 * canvas, smoothing switched on, then shapes from back to front, so a later shape covers an
 * earlier one. The two frame generators paint on an opaque background instead. Images that take a
 * side length derive their geometry from it; the others have a fixed size. No state is kept
 * between calls, so the order of calls does not matter.
 */
#include "Drawings.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

QImage blank(int W, int H)
{
    // A new QImage holds uninitialised memory, so the fill is what makes the canvas transparent. A
    // zero size gives a null image, on which no painter can start.
    QImage I(W, H, QImage::Format_ARGB32_Premultiplied);
    I.fill(Qt::transparent);
    return I;
}

// Render hints belong to one painter, so every new painter needs this call before its first shape.
void smooth(QPainter &P)
{
    P.setRenderHint(QPainter::Antialiasing);
    P.setRenderHint(QPainter::SmoothPixmapTransform);
}

QPen roundPen(const QColor &C, double Width)
{
    // A round cap adds half the width beyond each end: a line from 40 to 152 with width 20 covers
    // 30 to 162. Coordinates near an edge must allow for that.
    return QPen(C, Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

namespace Drawings {

QImage ErrorIcon(int Side)
{
    QImage I = blank(Side, Side);
    QPainter P(&I);
    smooth(P);
    const double S = Side;
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0xD9, 0x36, 0x36));
    // The 4% inset keeps the smoothed rim inside the image: at Side 100 the disc spans 4 to 96.
    P.drawEllipse(QRectF(S * 0.04, S * 0.04, S * 0.92, S * 0.92));
    P.setPen(roundPen(Qt::white, S * 0.11));
    const double A = S * 0.33;
    const double B = S * 0.67;
    P.drawLine(QPointF(A, A), QPointF(B, B));
    P.drawLine(QPointF(B, A), QPointF(A, B));
    return I;
}

QImage WarningIcon(int Side)
{
    QImage I = blank(Side, Side);
    QPainter P(&I);
    smooth(P);
    const double S = Side;
    QPainterPath Triangle;
    // The corners leave room for half the outline pen, 4% of the side: the right corner at 0.94
    // grows to 0.98 and is not clipped.
    Triangle.moveTo(S * 0.5, S * 0.1);
    Triangle.lineTo(S * 0.94, S * 0.88);
    Triangle.lineTo(S * 0.06, S * 0.88);
    Triangle.closeSubpath();
    // Rounded corners from a thick pen of the fill colour.
    P.setPen(roundPen(QColor(0xF2, 0xB1, 0x1E), S * 0.08));
    P.setBrush(QColor(0xF2, 0xB1, 0x1E));
    P.drawPath(Triangle);
    P.setPen(roundPen(QColor(0x3A, 0x2A, 0x05), S * 0.1));
    // With its round cap the bar ends at 0.65 and the dot below starts at 0.695, so a gap stays
    // between them.
    P.drawLine(QPointF(S * 0.5, S * 0.37), QPointF(S * 0.5, S * 0.6));
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0x3A, 0x2A, 0x05));
    P.drawEllipse(QPointF(S * 0.5, S * 0.75), S * 0.055, S * 0.055);
    return I;
}

QImage Switch(bool On)
{
    // Same proportions as the indicator of the style sheet (0.088 by 0.055).
    const int W = 176;
    const int H = 110;
    QImage I = blank(W, H);
    QPainter P(&I);
    smooth(P);
    // The outline is centred on this rectangle, so 1.5 of its 3 pixels fall outside; the inset of
    // 3 keeps them in the image.
    const QRectF Track(3, 3, W - 6, H - 6);
    // Half the height, 52, as corner radius turns both ends into full semicircles.
    const double R = Track.height() / 2;
    P.setPen(On ? QPen(QColor(0x4F, 0xAE, 0x50), 3) : QPen(QColor(0xC8, 0xC8, 0xC8), 3));
    P.setBrush(On ? QColor(0x65, 0xC4, 0x66) : QColor(0xE9, 0xE9, 0xEB));
    P.drawRoundedRect(Track, R, R);
    const double Knob = Track.height() - 12;
    // The knob is 92 wide with a margin of 6 inside the track: its left edge is 173 - 6 - 92 = 75
    // when on and 3 + 6 = 9 when off.
    const double X = On ? Track.right() - 6 - Knob : Track.left() + 6;
    const QRectF KnobRect(X, Track.top() + 6, Knob, Knob);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0, 0, 0, 40));
    // The shadow goes first and 3 pixels lower, so the knob hides all but a thin crescent at the
    // bottom.
    P.drawEllipse(KnobRect.translated(0, 3));
    P.setBrush(Qt::white);
    P.setPen(QPen(QColor(0, 0, 0, 30), 1.5));
    P.drawEllipse(KnobRect);
    return I;
}

QImage BranchArrow(bool Open)
{
    const int S = 64;
    QImage I = blank(S, S);
    QPainter P(&I);
    smooth(P);
    P.setPen(roundPen(QColor(0x50, 0x50, 0x5A), 9));
    // With a brush, QPainter would fill the open path as if it were closed and the chevron would
    // become a triangle.
    P.setBrush(Qt::NoBrush);
    QPainterPath Chevron;
    // Open points down, closed points right. Both use the same points with x and y exchanged, so a
    // change to one needs the same change in the other.
    if (Open) {
        Chevron.moveTo(14, 22);
        Chevron.lineTo(32, 42);
        Chevron.lineTo(50, 22);
    } else {
        Chevron.moveTo(22, 14);
        Chevron.lineTo(42, 32);
        Chevron.lineTo(22, 50);
    }
    P.drawPath(Chevron);
    return I;
}

QImage Lamp(const QColor &Colour)
{
    const int S = 192;
    QImage I = blank(S, S);
    QPainter P(&I);
    smooth(P);
    const QRectF Body(20, 20, S - 40, S - 40);
    P.setPen(QPen(Colour.darker(150), 6));
    // The gradient's centre lies up and left of the lamp's, which makes the light seem to come
    // from there. Beyond the radius of 96 the last colour continues, so the far rim has the plain
    // Colour.
    QRadialGradient Fill(QPointF(S * 0.42, S * 0.38), S * 0.5);
    Fill.setColorAt(0.0, Colour.lighter(135));
    Fill.setColorAt(1.0, Colour);
    P.setBrush(Fill);
    P.drawEllipse(Body);
    // A soft highlight, so the lamp reads as a lamp and not a dot.
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(255, 255, 255, 90));
    P.drawEllipse(QRectF(S * 0.3, S * 0.22, S * 0.3, S * 0.18));
    return I;
}

QImage FileLamp()
{
    // A sheet with a folded corner in the lamp's place: the panel shows a file, not a link.
    const int S = 192;
    QImage I = blank(S, S);
    QPainter P(&I);
    smooth(P);
    const QColor Ink(0x2A, 0x6E, 0xBB);
    const qreal L = 42, T = 20, R = S - 42, B = S - 20, Fold = 44;
    QPainterPath Sheet;
    Sheet.moveTo(L, T);
    // The top edge stops at R - Fold = 106 and slants to (150, 64), cutting off the corner that
    // the fold fills.
    Sheet.lineTo(R - Fold, T);
    Sheet.lineTo(R, T + Fold);
    Sheet.lineTo(R, B);
    Sheet.lineTo(L, B);
    Sheet.closeSubpath();
    P.setPen(QPen(Ink.darker(130), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    P.setBrush(QColor(0xEA, 0xF2, 0xFC));
    P.drawPath(Sheet);
    QPainterPath Corner;
    // Only the two inner legs of the fold are drawn; the slanted edge of the sheet is its third
    // side.
    Corner.moveTo(R - Fold, T);
    Corner.lineTo(R - Fold, T + Fold);
    Corner.lineTo(R, T + Fold);
    P.setBrush(Qt::NoBrush);
    P.drawPath(Corner);
    // Lines of text.
    P.setPen(roundPen(Ink, 10));
    // The first line at 88 clears the fold, which ends at 64; the lines run from x 64 to 128
    // before their caps.
    for (const qreal Y : {88.0, 116.0, 144.0})
        P.drawLine(QPointF(L + 22, Y), QPointF(R - 22, Y));
    return I;
}

QImage MenuButton()
{
    const int S = 192;
    QImage I = blank(S, S);
    QPainter P(&I);
    smooth(P);
    P.setPen(roundPen(Qt::white, 20));
    // The bars are 44 apart around the middle, 96, so a change of spacing must move the outer two
    // equally.
    for (const int Y : {52, 96, 140})
        P.drawLine(QPointF(40, Y), QPointF(152, Y));
    return I;
}

QImage BackButton()
{
    const int S = 192;
    QImage I = blank(S, S);
    QPainter P(&I);
    smooth(P);
    P.setPen(roundPen(Qt::white, 20));
    P.setBrush(Qt::NoBrush);
    QPainterPath Arrow;
    Arrow.moveTo(92, 44);
    Arrow.lineTo(40, 96);
    Arrow.lineTo(92, 148);
    P.drawPath(Arrow);
    // The shaft starts at 44, slightly inside the tip at 40, so its cap stays hidden under the
    // arrowhead's round join.
    P.drawLine(QPointF(44, 96), QPointF(152, 96));
    return I;
}

QImage Lock()
{
    const int S = 128;
    QImage I = blank(S, S);
    QPainter P(&I);
    smooth(P);
    const QColor Ink(0x55, 0x55, 0x60);
    P.setPen(roundPen(Ink, 12));
    P.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock, so this is the
    // upper half. It ends at y 44, where the two legs begin, and the body drawn later covers their
    // lower ends from y 56.
    P.drawArc(QRectF(36, 14, 56, 60), 0, 180 * 16);
    P.drawLine(QPointF(36, 44), QPointF(36, 60));
    P.drawLine(QPointF(92, 44), QPointF(92, 60));
    P.setPen(Qt::NoPen);
    P.setBrush(Ink);
    P.drawRoundedRect(QRectF(22, 56, 84, 62), 12, 12);
    // The keyhole is painted in an opaque tint, not cut out. It is RGB(255, 244, 255), the
    // background main passes for the waiter frames.
    P.setBrush(QColor(0xFF, 0xF4, 0xFF));
    P.drawEllipse(QPointF(64, 82), 8, 8);
    P.drawRoundedRect(QRectF(60, 84, 8, 20), 3, 3);
    return I;
}

QImage Connected()
{
    // The Wi-Fi fan in green: this network is the one joined.
    const int S = 128;
    QImage I = blank(S, S);
    QPainter P(&I);
    smooth(P);
    const QColor Ink(0x00, 0x8C, 0x1E);
    const QPointF Centre(64, 104);
    P.setPen(roundPen(Ink, 12));
    P.setBrush(Qt::NoBrush);
    // Each arc spans 45 to 135 degrees around the bottom dot. The widest just fits: its ends lie
    // 58 from the centre, at x 6 and 122, and the caps add 6.
    for (const double R : {30.0, 56.0, 82.0})
        P.drawArc(QRectF(Centre.x() - R, Centre.y() - R, 2 * R, 2 * R), 45 * 16, 90 * 16);
    P.setPen(Qt::NoPen);
    P.setBrush(Ink);
    P.drawEllipse(Centre, 10, 10);
    return I;
}

QImage AppIcon(int Side)
{
    // Drawn on the 128-unit grid of resources/desktop/ru.korvisa.KorvisaDevice.svg.
    QImage I = blank(Side, Side);
    QPainter P(&I);
    smooth(P);
    // From here on all coordinates and pen widths are in grid units: the outline of 4 becomes 8
    // pixels at Side 256 and half a pixel at 16.
    P.scale(Side / 128.0, Side / 128.0);
    QPainterPath Shield;
    Shield.moveTo(64, 8);
    Shield.lineTo(112, 26);
    Shield.lineTo(112, 62);
    Shield.cubicTo(112, 92, 90, 112, 64, 122);
    Shield.cubicTo(38, 112, 16, 92, 16, 62);
    Shield.lineTo(16, 26);
    Shield.closeSubpath();
    QLinearGradient Fill(0, 8, 0, 122);
    Fill.setColorAt(0.0, QColor(0x7C, 0xC8, 0xEE));
    Fill.setColorAt(1.0, QColor(0x2F, 0x7F, 0xB5));
    P.setBrush(Fill);
    P.setPen(roundPen(QColor(0x1D, 0x5A, 0x85), 4));
    P.drawPath(Shield);
    P.setPen(Qt::NoPen);
    P.setBrush(Qt::white);
    P.drawRoundedRect(QRectF(40, 58, 48, 38), 6, 6);
    QPainterPath Shackle;
    Shackle.moveTo(48, 58);
    Shackle.lineTo(48, 46);
    Shackle.cubicTo(48, 36, 55, 30, 64, 30);
    Shackle.cubicTo(73, 30, 80, 36, 80, 46);
    Shackle.lineTo(80, 58);
    P.setPen(QPen(Qt::white, 8));
    P.setBrush(Qt::NoBrush);
    P.drawPath(Shackle);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0x2F, 0x7F, 0xB5));
    P.drawEllipse(QPointF(64, 74), 6, 6);
    P.drawRoundedRect(QRectF(61, 76, 6, 12), 2, 2);
    P.setPen(QPen(QColor(0x1F, 0x7A, 0x28), 3));
    P.setBrush(QColor(0x3E, 0xC5, 0x4A));
    // Painted last, so the green badge lies over the shield's lower right edge.
    P.drawEllipse(QPointF(98, 100), 12, 12);
    return I;
}

// Returns one frame per dot position, so the frame after the last is the first again and the
// animation loops without a jump.
QList<QImage> WaitingFrames(const QColor &Background)
{
    const int S = 192;
    const int Dots = 12;
    QList<QImage> Frames;
    for (int F = 0; F < Dots; ++F) {
        QImage I(S, S, QImage::Format_RGB32);
        I.fill(Background);
        QPainter P(&I);
        smooth(P);
        P.setPen(Qt::NoPen);
        for (int D = 0; D < Dots; ++D) {
            // The head dot is darkest; the ones behind it fade out.
            const int Behind = (F - D + Dots) % Dots;
            // Behind counts the steps back to the head; adding Dots keeps the remainder from going
            // negative, as for F 2 and D 5, which gives 9. Strength then runs from 1 down to 1/12.
            const double Strength = 1.0 - Behind / double(Dots);
            QColor C(0x1E, 0x78, 0xC8);
            // Squaring makes the fade steep near the head; the floor of 0.15 keeps the last dot
            // visible, at about 0.156.
            C.setAlphaF(0.15 + 0.85 * Strength * Strength);
            P.setBrush(C);
            // Dot 0 sits at the top, and since y grows downwards, increasing D moves clockwise.
            const double A = 2.0 * kPi * D / Dots - kPi / 2;
            const QPointF Centre(S / 2 + std::cos(A) * S * 0.36, S / 2 + std::sin(A) * S * 0.36);
            P.drawEllipse(Centre, S * 0.065, S * 0.065);
        }
        Frames.append(I);
    }
    return Frames;
}

QList<QImage> WaiterFrames(const QColor &Background)
{
    // 1.4 wide to 1 high, as the binding screens show it.
    const int W = 280;
    const int H = 200;
    // A multiple of three puts the peaks of all three dots on whole frames: 0, 6 and 12.
    const int Steps = 18;
    QList<QImage> Frames;
    for (int F = 0; F < Steps; ++F) {
        QImage I(W, H, QImage::Format_RGB32);
        I.fill(Background);
        QPainter P(&I);
        smooth(P);
        P.setPen(Qt::NoPen);
        for (int D = 0; D < 3; ++D) {
            // Each dot swells in turn, a third of the cycle after the one before.
            const double Phase = 2.0 * kPi * (F / double(Steps) - D / 3.0);
            const double Swell = 0.5 + 0.5 * std::cos(Phase);
            // The radius runs from 18 to 32 pixels and the centres are 78.4 apart, so even two
            // full-size dots could not touch.
            const double R = H * (0.09 + 0.07 * Swell);
            QColor C(0x9A, 0x3C, 0xB4);
            C.setAlphaF(0.35 + 0.65 * Swell);
            P.setBrush(C);
            P.drawEllipse(QPointF(W * (0.22 + 0.28 * D), H / 2.0), R, R);
        }
        Frames.append(I);
    }
    return Frames;
}

} // namespace Drawings
