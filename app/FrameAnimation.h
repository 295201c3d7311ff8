#pragma once

#include <QBasicTimer>
#include <QLabel>
#include <QPixmap>
#include <QVector>

#include <memory>

class QImageReader;

/// A looping animation (a GIF) in a label, each frame decoded and scaled once, at the size
/// it is shown at, and after that only drawn. It advances only while it is on screen: hidden,
/// on a page not shown or in a minimised window it stands still and goes on when shown again.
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

private:
    /// Reads the next frame of the file; false once all are read.
    bool readFrame();
    void follow();

    QSize FrameSize;
    std::unique_ptr<QImageReader> Reader; ///< until every frame is read
    QVector<QPixmap> Frames;
    QVector<int> Delays;
    int Current = 0;
    bool Wanted = false;
    bool OnScreen = false; ///< between a show event and a hide event
    QBasicTimer Timer;
};
