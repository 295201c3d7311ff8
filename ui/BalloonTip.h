#pragma once

#include <QPixmap>
#include <QWidget>

class QIcon;

/// A transient message balloon (icon, bold title, text) laid over a widget. Closes on a press,
/// or when its time is up unless the mouse is over it; deletes itself on closing.
class TBalloonTip : public QWidget
{
    Q_OBJECT

public:
    /// A negative time means the default time; zero keeps the balloon until it is pressed.
    TBalloonTip(const QIcon &Icon, const QString &Title, const QString &Text, Qt::Alignment Align,
                int TimeMs, QWidget *Parent);
    ~TBalloonTip() override;

    static constexpr int kDefaultTimeMs = 10000;

protected:
    void paintEvent(QPaintEvent *E) override;
    void mousePressEvent(QMouseEvent *E) override;
    void timerEvent(QTimerEvent *E) override;

private:
    void BuildLayout(const QIcon &Icon, const QString &Title, const QString &Text);
    void DrawBackground();
    void Place();
    bool MouseOver() const;

    QPixmap Background;
    int TimerId = -1;
    Qt::Alignment Flags;
};

/// The balloon now showing, or null.
extern TBalloonTip *BalloonTip;
