/*
 * Paints a widget over a blurred, tinted copy of its own silhouette. draw() takes the padded
 * source pixmap, enlarges it by the distance, hands it to BlurAlpha(), colours the result and puts
 * the source on top. boundingRectFor() reserves the room for distance and blur, so their setters
 * announce a changed rectangle, whereas a new colour only needs a repaint.
 */
#include "ui/CustomShadowEffect.h"

#include <QImage>
#include <QPainter>

#include <vector>

TCustomShadowEffect::TCustomShadowEffect(QObject *Parent) : QGraphicsEffect(Parent) {}

void TCustomShadowEffect::SetDistance(qreal D)
{
    FDistance = D;
    updateBoundingRect();
}

void TCustomShadowEffect::SetBlurRadius(qreal B)
{
    FBlurRadius = B;
    updateBoundingRect();
}

void TCustomShadowEffect::SetColour(const QColor &C)
{
    FColour = C;
    update();
}

QRectF TCustomShadowEffect::boundingRectFor(const QRectF &Rect) const
{
    // With the default distance 6 and blur 12 the rectangle grows by 18 on each side. Uniting it
    // with the original keeps a negative sum from shrinking it.
    const qreal Grow = FDistance + FBlurRadius;
    return Rect.united(Rect.adjusted(-Grow, -Grow, Grow, Grow));
}

namespace {

// One running-sum box pass over a line of alpha values.
void boxLine(const std::vector<int> &In, std::vector<int> &Out, int Radius)
{
    const int N = static_cast<int>(In.size());
    const int Window = 2 * Radius + 1;
    long Sum = 0;
    for (int I = -Radius; I <= Radius; ++I)
        Sum += (I >= 0 && I < N) ? In[I] : 0;
    for (int I = 0; I < N; ++I) {
        Out[I] = static_cast<int>(Sum / Window);
        // The window slides by dropping one value and adding one, so the cost does not grow with
        // the radius. In is still read after Out is written, so the two must be different vectors.
        const int Leaving = I - Radius;
        const int Entering = I + Radius + 1;
        if (Leaving >= 0)
            Sum -= In[Leaving];
        if (Entering < N)
            Sum += In[Entering];
    }
}

// Blurs one row or column of the alpha plane: the In.size() values from First on, Step
// apart, with three box passes. In and Out are scratch lines of that length.
void blurRun(std::vector<int> &Alpha, size_t First, size_t Step, int Radius, std::vector<int> &In,
             std::vector<int> &Out)
{
    for (size_t I = 0; I < In.size(); ++I)
        In[I] = Alpha[First + I * Step];
    for (int Pass = 0; Pass < 3; ++Pass) {
        boxLine(In, Out, Radius);
        In.swap(Out);
    }
    for (size_t I = 0; I < In.size(); ++I)
        Alpha[First + I * Step] = In[I];
}

} // namespace

void TCustomShadowEffect::BlurAlpha(QImage &Image, int Radius)
{
    if (Radius <= 0 || Image.isNull())
        return;
    if (Image.format() != QImage::Format_ARGB32_Premultiplied)
        Image = Image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes of a third of the radius come close to a Gaussian.
    const int R = qMax(1, Radius / 3);
    const int W = Image.width();
    const int H = Image.height();
    std::vector<int> Alpha(static_cast<size_t>(W) * H);
    for (int Y = 0; Y < H; ++Y) {
        const QRgb *Line = reinterpret_cast<const QRgb *>(Image.constScanLine(Y));
        for (int X = 0; X < W; ++X)
            Alpha[static_cast<size_t>(Y) * W + X] = qAlpha(Line[X]);
    }
    std::vector<int> In(W), Out(W);
    for (int Y = 0; Y < H; ++Y)
        blurRun(Alpha, static_cast<size_t>(Y) * W, 1, R, In, Out);
    // blurRun() takes the run length from In.size(), so both lines go from width to height before
    // the columns.
    In.assign(H, 0);
    Out.assign(H, 0);
    for (int X = 0; X < W; ++X)
        blurRun(Alpha, static_cast<size_t>(X), static_cast<size_t>(W), R, In, Out);
    // Only the alpha matters: the image is tinted afterwards.
    for (int Y = 0; Y < H; ++Y) {
        QRgb *Line = reinterpret_cast<QRgb *>(Image.scanLine(Y));
        for (int X = 0; X < W; ++X) {
            const int A = Alpha[static_cast<size_t>(Y) * W + X];
            Line[X] = qRgba(A, A, A, A);
        }
    }
}

void TCustomShadowEffect::draw(QPainter *Painter)
{
    if (FDistance + FBlurRadius <= 0) {
        drawSource(Painter);
        return;
    }
    QPoint Offset;
    const QPixmap Source = sourcePixmap(Qt::DeviceCoordinates, &Offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (Source.isNull())
        return;
    const QTransform Restore = Painter->worldTransform();
    // The pixmap and its Offset are in device coordinates; the painter's own transform would be
    // applied a second time.
    Painter->setWorldTransform(QTransform());

    const qreal Dpr = Source.devicePixelRatioF();
    const int D = static_cast<int>(FDistance * Dpr);
    // Larger by D on every side and drawn at (-D, -D), the copy stays centred: at D 6 a source 100
    // wide becomes 112 and loses 6 at either edge.
    const QSize Grown(Source.width() + 2 * D, Source.height() + 2 * D);
    // Worked on in plain device pixels, whatever ratio the source carries.
    QImage Plain = Source.toImage();
    Plain.setDevicePixelRatio(1.0);
    QImage Shadow(Source.size(), QImage::Format_ARGB32_Premultiplied);
    Shadow.fill(Qt::transparent);
    {
        QPainter P(&Shadow);
        P.setCompositionMode(QPainter::CompositionMode_Source);
        P.drawImage(QPoint(-D, -D), Plain.scaled(Grown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    BlurAlpha(Shadow, static_cast<int>(FBlurRadius * Dpr));
    {
        QPainter P(&Shadow);
        // SourceIn scales the colour by the alpha already there: with the default colour's alpha
        // of 50 a fully covered pixel ends at 50, and an empty one stays empty.
        P.setCompositionMode(QPainter::CompositionMode_SourceIn);
        P.fillRect(Shadow.rect(), FColour);
    }
    Shadow.setDevicePixelRatio(Dpr);
    Painter->drawImage(Offset, Shadow);
    Painter->drawPixmap(Offset, Source);
    Painter->setWorldTransform(Restore);
}
