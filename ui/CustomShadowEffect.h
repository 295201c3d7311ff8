#pragma once

#include <QColor>
#include <QGraphicsEffect>

/// A soft drop shadow all round its widget: the source grown by the distance, blurred and tinted.
class TCustomShadowEffect : public QGraphicsEffect
{
    Q_OBJECT

public:
    explicit TCustomShadowEffect(QObject *Parent = nullptr);

    void SetDistance(qreal D);
    qreal Distance() const { return FDistance; }
    void SetBlurRadius(qreal B);
    qreal BlurRadius() const { return FBlurRadius; }
    void SetColour(const QColor &C);
    QColor Colour() const { return FColour; }

    QRectF boundingRectFor(const QRectF &Rect) const override;

    /// Blurs the alpha channel of a premultiplied image in place (three box passes each way).
    static void BlurAlpha(QImage &Image, int Radius);

protected:
    void draw(QPainter *Painter) override;

private:
    qreal FDistance = 6.0;
    qreal FBlurRadius = 12.0;
    QColor FColour = QColor(0, 0, 0, 50);
};
