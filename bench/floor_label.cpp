// The floor of the desktop figures: a minimal Qt Widgets program, one label in a window of
// the program's size at the screen's corner, built with the same flags as the program.
// With --redraw MS SIDE it also redraws a square of SIDE pixels every MS milliseconds, two
// ready pixmaps in turn: the least an animation of that size and rate costs.
#include <QApplication>
#include <QBasicTimer>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimerEvent>

namespace {

class TFloorLabel : public QLabel {
public:
    TFloorLabel(int Ms, int Side)
        : QLabel(QStringLiteral("Korvisa"))
        , Square(0, 0, Side, Side)
    {
        for (QPixmap &P : Frames) {
            P = QPixmap(Side, Side);
            P.fill(&P == &Frames[0] ? Qt::darkBlue : Qt::darkGreen);
        }
        if (Ms > 0)
            Timer.start(Ms, this);
    }

protected:
    void timerEvent(QTimerEvent *) override
    {
        Current = 1 - Current;
        repaint(Square);
    }
    void paintEvent(QPaintEvent *Event) override
    {
        QLabel::paintEvent(Event);
        if (Timer.isActive())
            QPainter(this).drawPixmap(Square.topLeft(), Frames[Current]);
    }

private:
    QRect Square;
    QPixmap Frames[2];
    int Current = 0;
    QBasicTimer Timer;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication App(argc, argv);
    const QStringList Args = QApplication::arguments();
    const int At = int(Args.indexOf(QStringLiteral("--redraw")));
    const bool Redraw = At > 0 && At + 2 < Args.size();
    TFloorLabel Label(Redraw ? Args.at(At + 1).toInt() : 0, Redraw ? Args.at(At + 2).toInt() : 0);
    Label.setGeometry(0, 0, 540, 880);
    Label.show();
    return App.exec();
}
