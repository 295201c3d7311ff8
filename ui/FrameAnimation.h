#pragma once

#include <QBasicTimer>
#include <QLabel>
#include <QPixmap>
#include <QVector>

#include <memory>

class QImageReader;

/// A looping animation (a GIF) in a label, each frame decoded and scaled once, at the size
/// it is shown at, and laid once on the label's background colour (the solid colour of the
/// screen behind it), so that a new frame is only copied to the screen, with nothing behind
/// it painted again. It advances only while it is on screen: hidden, on a page not shown or
/// in a minimised window it stands still and goes on when shown again.
class TFrameAnimation : public QLabel {
    Q_OBJECT
public:
    /// Size: of the frames as shown, in device-independent pixels.
    TFrameAnimation(const QString &Path, const QSize &Size, QWidget *Parent = nullptr);
    ~TFrameAnimation() override;

    /// Wanted running or not; it runs while wanted and shown.
    void Start();
    void Stop();
    bool IsWanted() const { return Wanted; }
    /// Advancing now: wanted and on screen.
    bool IsRunning() const { return Timer.isActive(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;
    void timerEvent(QTimerEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    /// Reads the next frame of the file; false once all are read.
    bool readFrame();
    void follow();
    /// The frame laid on the background, made when first drawn.
    const QPixmap &shown(int Frame);
    QRect frameRect() const;

    QSize FrameSize;
    std::unique_ptr<QImageReader> Reader; ///< until every frame is read
    QVector<QImage> Frames;     ///< as decoded, with their transparency
    QVector<QPixmap> Laid;      ///< on the background; null until drawn
    QColor LaidOn;              ///< the background Laid was made for
    QVector<int> Delays;
    int Current = 0;
    bool Wanted = false;
    bool OnScreen = false; ///< between a show event and a hide event
    QBasicTimer Timer;
};
