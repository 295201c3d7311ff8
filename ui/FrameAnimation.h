#pragma once

#include <QBasicTimer>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QVector>
#include <QWindow>

#include <memory>

class QImageReader;
class TX11Frames;

/// A looping animation (a GIF) in a label, each frame decoded and scaled once, at the size
/// it is shown at, and laid once on the solid colour of the screen behind it, so that a new
/// frame is only copied to the screen, with nothing behind it painted again. On X11, while
/// nothing of the window lies over it, the frames are held by the X server and each new one
/// is a copy the server makes (TX11Frames); otherwise, and whenever Qt paints it, the label
/// paints the frame itself. It advances only while it is on screen: hidden, on a page not
/// shown or in a minimised window it stands still and goes on when shown again. The file is
/// opened only when the label is first shown or painted, so the waiters of screens never
/// opened cost nothing.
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
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    /// Opens the file and reads its first frame, the first time only.
    void open();
    /// Reads the next frame of the file; false once all are read.
    bool readFrame();
    void follow();
    /// The colour of what is behind the label: the nearest of it and its parents that fills
    /// its background, or the window.
    QColor behind() const;
    /// The frame laid on the background, made when first drawn.
    const QPixmap &shown(int Frame);
    /// The frame as decoded, read from the file again once it was laid.
    QImage decoded(int Frame) const;
    QRect frameRect() const;
    /// The current frame copied by the X server; false where the label must paint it.
    bool showOnServer();
    /// Nothing of the window is drawn over the frame or cuts it off.
    bool drawnAlone(const QRect &Area) const;
    void watchExposures(QWindow *Window);

    QString Path;
    QSize FrameSize;
    bool Opened = false;
    std::unique_ptr<QImageReader> Reader; ///< from open() until every frame is read
    QVector<QImage> Frames;     ///< as decoded, with their transparency; null once laid
    QVector<QPixmap> Laid;      ///< on the background; null until drawn
    QColor LaidOn;              ///< the background Laid was made for
    QVector<int> Delays;
    int Current = 0;
    bool Wanted = false;
    bool OnScreen = false; ///< between a show event and a hide event
    QBasicTimer Timer;
    std::unique_ptr<TX11Frames> Server; ///< made on the first frame shown on X11
    QPointer<QWindow> Exposures;        ///< the window whose exposures are watched
};
