// The rows of the device list as drawn: the name, the serial number on a green second line,
// the link name, and grey while the device is not present.
#include "connect/DvcListDelegate.h"
#include "connect/DvcListModel.h"
#include "tests/support/ScreensBench.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

/// What a drawn row shows, told by its pixels.
struct TDrawn {
    int DarkTop = -1;     ///< first and last line of near-black pixels (name in black)
    int DarkBottom = -1;
    bool Black = false;   ///< some pixel is near black
    bool GreenLow = false; ///< green pixels below the name band
    bool GreenHigh = false;
};

bool isGreen(QRgb P)
{
    return qGreen(P) > qRed(P) + 40 && qGreen(P) > qBlue(P) + 40;
}

TDrawn draw(const TDvcSelInfo &DI, bool Enabled)
{
    TDvcListModel Model;
    Model.OnAddDevice(DI);
    TDvcListDelegate Delegate;
    QStyleOptionViewItem Option;
    Option.state = Enabled ? QStyle::State_Enabled : QStyle::State_None;
    Option.rect = QRect(0, 0, 540, 10);
    Option.rect.setHeight(Delegate.sizeHint(Option, Model.index(0)).height());
    QImage Image(Option.rect.size(), QImage::Format_ARGB32);
    Image.fill(Qt::magenta);
    {
        QPainter P(&Image);
        Delegate.paint(&P, Option, Model.index(0));
    }
    TDrawn D;
    const int Band = TScreenParams::Scaled(ScreenParams->RowPx(), 0.9);
    // The left part only: the link name on the right is drawn in red tones.
    for (int y = 0; y < Image.height(); ++y) {
        for (int x = 0; x < 300; ++x) {
            const QRgb Px = Image.pixel(x, y);
            if (qRed(Px) < 60 && qGreen(Px) < 60 && qBlue(Px) < 60) {
                D.Black = true;
                if (D.DarkTop < 0)
                    D.DarkTop = y;
                D.DarkBottom = y;
            }
            if (isGreen(Px))
                (y > Band ? D.GreenLow : D.GreenHigh) = true;
        }
    }
    return D;
}

} // namespace

class TestDvcListDelegate : public QObject {
    Q_OBJECT

    std::unique_ptr<TScreensBench> Bench;

private slots:
    void init() { Bench = std::make_unique<TScreensBench>(); }
    void cleanup() { Bench.reset(); }

    void rowHeight()
    {
        TDvcListDelegate Delegate;
        QStyleOptionViewItem Option;
        Option.rect = QRect(0, 0, 321, 5);
        // trunc(1.5 × trunc(0.57 × 79)) on the desktop metrics.
        QCOMPARE(Delegate.sizeHint(Option, QModelIndex()), QSize(321, 67));
    }

    void serialOnGreenSecondLine()
    {
        const TDrawn D = draw(UsbDevice(DvcModel::Pelkan, QStringLiteral("00042")), true);
        QVERIFY(D.Black);
        QVERIFY(D.GreenLow);
        QVERIFY(!D.GreenHigh);
        // The name stays in the upper band.
        QVERIFY(D.DarkBottom <= TScreenParams::Scaled(ScreenParams->RowPx(), 0.9));
    }

    void withoutSerialOneLineOverFullHeight()
    {
        const TDrawn D = draw(UsbDevice(DvcModel::TivorII, QString()), true);
        QVERIFY(D.Black);
        QVERIFY(!D.GreenLow && !D.GreenHigh);
        const int Middle = (D.DarkTop + D.DarkBottom) / 2;
        QVERIFY2(qAbs(Middle - 67 / 2) <= 4, qPrintable(QString::number(Middle)));
    }

    void absentOrDisabledRowsAreGrey_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("remembered") << int(DvcPresence::Remembered) << true;
        QTest::newRow("found, list disabled") << int(DvcPresence::Found) << false;
    }
    void absentOrDisabledRowsAreGrey()
    {
        QFETCH(int, state);
        QFETCH(bool, enabled);
        const TDrawn D = draw(BtDevice(DvcModel::Pelkan, QStringLiteral("00042"), QStringLiteral("00:11:22:33:44:55"), state),
                              enabled);
        QVERIFY(!D.Black);
    }
};

QTEST_MAIN(TestDvcListDelegate)
#include "tst_dvclistdelegate.moc"
