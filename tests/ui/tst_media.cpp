/*
 * Checks that the pictures and animations built into the program load from their resource paths
 * and have the sizes, proportions and transparency the screens count on. The resources are
 * initialised once, before any test looks up a path. Most checks open a file directly through
 * QPixmap or QMovie; the others go through ImageIcon and the icons held by TScreenParams, to see
 * that decoded icons are shared and that several sizes are on offer.
 */
#include "ui/MediaResources.h"
#include "ui/ScreenParams.h"

#include <QIcon>
#include <QMovie>
#include <QPixmap>
#include <QtTest>

class TestMedia : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitMediaResources(); }

    void imageLoads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        // Six sizes of two pictures give twelve rows, each named after its file so that a failure
        // points to it.
        for (const int S : {32, 48, 64, 96, 128, 192}) {
            QTest::newRow(qPrintable(QStringLiteral("Error%1").arg(S)))
                << QStringLiteral(":/Resource/Images/Error%1.png").arg(S) << QSize(S, S);
            QTest::newRow(qPrintable(QStringLiteral("Warning%1").arg(S)))
                << QStringLiteral(":/Resource/Images/Warning%1.png").arg(S) << QSize(S, S);
        }
        // A default QSize is invalid, and imageLoads() skips the size comparison for such rows.
        // They still have to load and have an alpha channel.
        const QSize Any;
        QTest::newRow("switch on") << ":/Resource/Images/SwitchOn.png" << Any;
        QTest::newRow("switch off") << ":/Resource/Images/SwitchOff.png" << Any;
        QTest::newRow("branch open") << ":/Resource/Images/Extended.png" << Any;
        QTest::newRow("branch closed") << ":/Resource/Images/Collapsed.png" << Any;
        const QSize Panel(192, 192);
        QTest::newRow("green lamp") << ":/Resource/Images/GreenLed.png" << Panel;
        QTest::newRow("yellow lamp") << ":/Resource/Images/YellowLed.png" << Panel;
        QTest::newRow("red lamp") << ":/Resource/Images/RedLed.png" << Panel;
        QTest::newRow("grey lamp") << ":/Resource/Images/GreyLed.png" << Panel;
        QTest::newRow("menu") << ":/Resource/Images/BtMenu.png" << Panel;
        QTest::newRow("back") << ":/Resource/Images/BtBack.png" << Panel;
        QTest::newRow("lock") << ":/Resource/Images/LockS.png" << Any;
        QTest::newRow("connected") << ":/Resource/Images/Wing.png" << Any;
    }
    void imageLoads()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        const QPixmap P(path);
        // QPixmap reports a missing or unreadable file only by being null, so the message carries
        // the path.
        QVERIFY2(!P.isNull(), qPrintable(path));
        if (size.isValid())
            QCOMPARE(P.size(), size);
        // Drawn on transparency, so they sit on any background.
        QVERIFY(P.hasAlphaChannel());
    }

    void imageIconIsDecodedOnce()
    {
        // Every screen's back button shows the same decoded icon, not a copy of its own.
        const QIcon Back = ImageIcon(QStringLiteral("BtBack.png"));
        QVERIFY(!Back.isNull());
        // Copies of one QIcon share a cache key, while two icons built separately from the same
        // file have different ones. Equal keys therefore prove that the second call reused the
        // first icon.
        QCOMPARE(ImageIcon(QStringLiteral("BtBack.png")).cacheKey(), Back.cacheKey());
        QVERIFY(ImageIcon(QStringLiteral("BtMenu.png")).cacheKey() != Back.cacheKey());
        // The file is 192 × 192, so a request for 60 × 60 is met by scaling down.
        QCOMPARE(Back.pixmap(QSize(60, 60)).size(), QSize(60, 60));
        // A name that is not there gives an empty icon, as QIcon does.
        QVERIFY(ImageIcon(QStringLiteral("NoSuchImage.png")).pixmap(QSize(16, 16)).isNull());
    }

    void switchKeepsIndicatorProportions()
    {
        const QPixmap On(QStringLiteral(":/Resource/Images/SwitchOn.png"));
        const QPixmap Off(QStringLiteral(":/Resource/Images/SwitchOff.png"));
        // Both states need the same size, or the switch would change its extent when toggled.
        QCOMPARE(On.size(), Off.size());
        // Compares the aspect ratio to one decimal: 160 × 100 gives 16, and ratios from 1.55 up to
        // just under 1.65 pass.
        QCOMPARE(qRound(10.0 * On.width() / On.height()), 16);
    }

    void animationPlays_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("aspect");
        QTest::newRow("waiting") << ":/Resource/Images/Waiting.gif" << 1.0;
        QTest::newRow("waiter") << ":/Resource/Images/WaiterUOO.gif" << 1.4;
    }
    void animationPlays()
    {
        QFETCH(QString, path);
        QFETCH(double, aspect);
        QMovie M(path);
        QVERIFY2(M.isValid(), qPrintable(path));
        QVERIFY(M.frameCount() > 1);
        QVERIFY(M.jumpToFrame(0));
        // The image keeps its own content when the movie moves on, so the first frame can be
        // compared with the second below.
        const QImage First = M.currentImage();
        QVERIFY(!First.isNull());
        // Both sides are rounded to tenths, so an aspect of 1.4 becomes 14 and a frame of 140 ×
        // 100 matches it.
        QCOMPARE(qRound(10.0 * First.width() / First.height()), qRound(10.0 * aspect));
        QVERIFY(M.jumpToNextFrame());
        QVERIFY(M.currentImage() != First);
        // A positive delay is what paces the frames during playback.
        QVERIFY(M.nextFrameDelay() > 0);
    }

    void metricsIconsHaveEverySize()
    {
        const TScreenParams SP;
        for (const QIcon *I : {&SP.ErrorIcon, &SP.WarningIcon}) {
            QVERIFY(!I->isNull());
            // Lists the sizes the icon really holds. All six must be there, so that a request for
            // one of them needs no scaling; the message names the missing one.
            const QList<QSize> Sizes = I->availableSizes();
            for (const int S : {32, 48, 64, 96, 128, 192})
                QVERIFY2(Sizes.contains(QSize(S, S)), qPrintable(QString::number(S)));
            QCOMPARE(I->pixmap(QSize(48, 48)).size(), QSize(48, 48));
        }
    }
};

QTEST_MAIN(TestMedia)
#include "tst_media.moc"
