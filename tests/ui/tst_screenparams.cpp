/*
 * Checks how a description of the screen becomes a window size, a base unit and the pixel sizes,
 * style sheet and font derived from them. Most tests fill a TScreenFacts by hand, build a
 * TScreenParams from it and compare exact whole numbers, so they do not depend on the real
 * display; realScreenConstructor is the exception. WinSize and Unit stay writable after
 * construction, and several tests overwrite them to reach one limit of a derived size. A
 * TScreenParams also registers itself in the global ScreenParams pointer while it lives.
 */
#include "tests/support/TestScreen.h"
#include "ui/AppStyle.h"
#include "ui/ScreenParams.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest>

namespace {

// A phone in portrait with three device pixels to one logical pixel. The window frame is left at
// its default, and the expected numbers of several tests rest on the 1080 × 2160 area.
TScreenFacts phoneFacts()
{
    TScreenFacts F;
    F.Platform = QStringLiteral("android");
    F.HasScreen = true;
    F.AvailableGeometry = QRect(0, 0, 1080, 2160);
    F.PhysicalSizeMm = QSizeF(68, 136);
    F.Dpr = 3.0;
    return F;
}

} // namespace

class TestScreenParams : public QObject
{
    Q_OBJECT

private slots:
    void desktopWindow_data()
    {
        QTest::addColumn<int>("availHeight");
        QTest::addColumn<QSize>("winSize");
        QTest::addColumn<int>("unit");
        // The height is the available one, capped at 880. The units fit 0.09 of the window's
        // longer side, truncated: 880 gives 79.2 and so 79, 750 gives 67.5 and so 67.
        QTest::newRow("tall desktop") << 1040 << QSize(540, 880) << 79;
        QTest::newRow("exactly 880") << 880 << QSize(540, 880) << 79;
        QTest::newRow("short desktop") << 750 << QSize(540, 750) << 67;
        // Here the width is the longer side: 540 × 0.09 = 48.6 gives 48, where the height of 500
        // would give 45.
        QTest::newRow("shorter than wide") << 500 << QSize(540, 500) << 48;
    }
    void desktopWindow()
    {
        QFETCH(int, availHeight);
        const TScreenParams SP(DesktopScreenFacts(availHeight));
        QVERIFY(!SP.IsSmallScreen());
        QTEST(SP.WinSize, "winSize");
        QTEST(SP.Unit, "unit");
    }

    void wholeWindowFitsTheScreen_data()
    {
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<bool>("framed");
        QTest::addColumn<QSize>("winSize");
        QTest::addColumn<int>("unit");
        // A 1366-wide screen with a 40-pixel taskbar, and a window frame as Windows draws it.
        QTest::newRow("768 screen") << 768 << true << QSize(540, 689) << 62;
        // The taskbar leaves 900 and the frame takes 31 + 8 = 39 of that, so 861 remain for the
        // contents.
        QTest::newRow("940 screen") << 940 << true << QSize(540, 861) << 77;
        // 1040 - 39 = 1001 would fit, so the cap of 880 decides.
        QTest::newRow("1080 screen") << 1080 << true << QSize(540, 880) << 79;
        QTest::newRow("no frame known") << 768 << false << QSize(540, 728) << 65;
    }
    void wholeWindowFitsTheScreen()
    {
        QFETCH(int, screenHeight);
        QFETCH(bool, framed);
        const QMargins Frame = framed ? QMargins(8, 31, 8, 8) : QMargins();
        // Only the taskbar is taken off here; the frame is passed on separately, and TScreenParams
        // has to subtract it.
        TScreenFacts F = DesktopScreenFacts(screenHeight - 40);
        F.AvailableGeometry.setWidth(1366);
        F.Frame = Frame;
        TScreenParams SP(F);
        QTEST(SP.WinSize, "winSize");
        QTEST(SP.Unit, "unit");
        // Placed, the window with its title bar and borders lies inside the available area.
        QWidget Win;
        SP.PlaceWindow(&Win);
        QCOMPARE(Win.size(), SP.WinSize);
        // For a top-level window pos() is the outer corner of the frame while size() leaves the
        // frame out, so the margins are added to get the whole rectangle.
        const QRect Whole(Win.pos(), SP.WinSize + QSize(Frame.left() + Frame.right(), Frame.top() + Frame.bottom()));
        QVERIFY2(F.AvailableGeometry.contains(Whole),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(Whole.x()).arg(Whole.y()).arg(Whole.width()).arg(Whole.height())));
        QCOMPARE(Whole.center().x(), F.AvailableGeometry.center().x());
    }

    void smallScreenRule_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("hasScreen");
        QTest::addColumn<QSizeF>("physical");
        QTest::addColumn<bool>("small");
        QTest::newRow("windows monitor") << "windows" << true << QSizeF(520, 290) << false;
        // The longer side decides, and 220 mm still counts as small. The next row has a shorter
        // side of only 120 mm but is a desktop, because its longer side is 221 mm.
        QTest::newRow("windows 220 mm") << "windows" << true << QSizeF(220, 150) << true;
        QTest::newRow("windows tall 221 mm") << "windows" << true << QSizeF(120, 221) << false;
        QTest::newRow("android") << "android" << true << QSizeF(520, 290) << true;
        QTest::newRow("X11 monitor") << "xcb" << true << QSizeF(520, 290) << false;
        QTest::newRow("Wayland monitor") << "wayland" << true << QSizeF(520, 290) << false;
        QTest::newRow("Wayland EGL monitor") << "wayland-egl" << true << QSizeF(520, 290) << false;
        QTest::newRow("macOS monitor") << "cocoa" << true << QSizeF(520, 290) << false;
        QTest::newRow("X11 small panel") << "xcb" << true << QSizeF(200, 120) << true;
        // A platform outside the desktop ones above is treated as small whatever the size of its
        // panel; so is a missing screen, even on Windows.
        QTest::newRow("offscreen") << "offscreen" << true << QSizeF(520, 290) << true;
        QTest::newRow("eglfs") << "eglfs" << true << QSizeF(520, 290) << true;
        QTest::newRow("no screen") << "windows" << false << QSizeF(520, 290) << true;
    }
    void smallScreenRule()
    {
        QFETCH(QString, platform);
        QFETCH(bool, hasScreen);
        QFETCH(QSizeF, physical);
        TScreenFacts F = DesktopScreenFacts(1040);
        F.Platform = platform;
        F.HasScreen = hasScreen;
        F.PhysicalSizeMm = physical;
        QTEST(TScreenParams::IsSmallScreen(F), "small");
    }

    void linuxDesktopGetsTheDesktopWindow()
    {
        TScreenFacts F = DesktopScreenFacts(1080);
        F.Platform = QStringLiteral("xcb");
        const TScreenParams SP(F);
        QCOMPARE(SP.WinSize, QSize(540, 880));
        QCOMPARE(SP.Unit, 79);
    }

    void noScreenKeepsDefaults()
    {
        // The ratio of 2.0 is there to be ignored: without a screen Dpr stays 1.0, WinSize stays
        // invalid at -1 × -1, and Margin() still gives 1.
        TScreenFacts F = DesktopScreenFacts(1040, 2.0);
        F.HasScreen = false;
        const TScreenParams SP(F);
        QCOMPARE(SP.WinSize, QSize(-1, -1));
        QCOMPARE(SP.Dpr, 1.0);
        QCOMPARE(SP.Margin(), 1);
    }

    void phone()
    {
        const TScreenParams SP(phoneFacts());
        QVERIFY(SP.IsSmallScreen());
        QCOMPARE(SP.WinSize, QSize(1080, 2160));
        // 2160 × 0.09 = 194.4 is truncated to 194. A small screen takes the whole available area,
        // so the 880 cap of the desktop does not apply.
        QCOMPARE(SP.Unit, 194);
        QCOMPARE(SP.FontPx(), 58);
        QCOMPARE(SP.Dpr, 3.0);
        QCOMPARE(SP.BorderWidth(), 2);
        QCOMPARE(SP.DialogWidth(), 918);
    }

    void iconSize_data()
    {
        QTest::addColumn<double>("dpr");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("smaller");
        QTest::addColumn<int>("logical");
        // The number in a row's name fits unit × dpr × 0.6, truncated: 79 × 1.0 × 0.6 = 47.4 gives
        // 47. The size is the largest of the icon sizes not above it, so 47 gives 32 and 48 gives
        // 48. The smaller variant is one step lower, except that 32 has nothing below it and
        // stays.
        QTest::newRow("c 47") << 1.0 << 79 << 32 << 32 << 32;
        QTest::newRow("c 48") << 1.0 << 80 << 48 << 32 << 48;
        QTest::newRow("c 94") << 2.0 << 79 << 64 << 48 << 32;
        // 194 × 3.0 × 0.6 = 349.2, yet 192 is the result, so the sizes end there. The logical size
        // is the chosen one divided by the ratio: 192 / 3 = 64.
        QTest::newRow("c 349") << 3.0 << 194 << 192 << 128 << 64;
        QTest::newRow("c 128") << 2.0 << 107 << 128 << 96 << 64;
        QTest::newRow("c 96 at 1.5") << 1.5 << 107 << 96 << 64 << 64;
    }
    void iconSize()
    {
        QFETCH(double, dpr);
        QFETCH(int, unit);
        TScreenParams SP(DesktopScreenFacts(1040, dpr));
        // Replaces the unit computed from the screen; IconSize() works from the current value.
        SP.Unit = unit;
        QTEST(SP.IconSize(), "size");
        QTEST(SP.IconSize(true), "smaller");
        QTEST(SP.IconSize(false, true), "logical");
    }

    void controlPxTruncatesBelowHalf()
    {
        TScreenParams SP(DesktopScreenFacts(1040));
        SP.Unit = 80;
        QCOMPARE(SP.ControlPx(), 41);
        // 79 is what the constructor computes for this screen. ControlPx() reads Unit at each
        // call, so the object can be reused after the change.
        SP.Unit = 79;
        QCOMPARE(SP.ControlPx(), 41);
    }

    void marginNeverZero_data()
    {
        QTest::addColumn<QSize>("winSize");
        QTest::addColumn<int>("margin");
        QTest::newRow("tiny") << QSize(100, 120) << 1;
        QTest::newRow("just under") << QSize(300, 379) << 1;
        QTest::newRow("phone") << QSize(1080, 2160) << 5;
    }
    void marginNeverZero()
    {
        QFETCH(QSize, winSize);
        TScreenParams SP(DesktopScreenFacts(1040));
        // Margin() follows the current WinSize and not the screen the object was built from, so
        // tiny windows can be tried without facts to match.
        SP.WinSize = winSize;
        QTEST(SP.Margin(), "margin");
    }

    void derivedSizesOfDesktop()
    {
        const TScreenParams SP(DesktopScreenFacts(1040));
        QCOMPARE(SP.Radius(), 11);
        QCOMPARE(SP.FontPx(), 23);
        QCOMPARE(SP.SmallFontPx(), 19);
        QCOMPARE(SP.IndicatorPx(), 26);
        QCOMPARE(SP.SwitchWidth(), 77);
        QCOMPARE(SP.SwitchHeight(), 48);
        QCOMPARE(SP.SliderPx(), 52);
        QCOMPARE(SP.Gap(), 3);
        // 0.85 of the window width: 540 gives 459 here, and 1080 gives the 918 expected for the
        // phone.
        QCOMPARE(SP.DialogWidth(), 459);
        QCOMPARE(SP.RowPx(), 45);
        QCOMPARE(SP.BorderWidth(), 2);
        QCOMPARE(SP.InvDpr(), 1.0);
    }

    void styleSheetText()
    {
        const TScreenParams SP(DesktopScreenFacts(1040));
        // The comparison is character by character, spaces and rule order included. Order matters
        // in a style sheet, since the later of two equally specific rules wins. The sizes are
        // those of derivedSizesOfDesktop, such as radius 11, font 23 and switch 77 × 48, so a
        // change to one of them has to be made in both tests.
        const QString Expected = QStringLiteral(
            "QPushButton{background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,stop: 0 white, "
            "stop: 1 #bcbcbc);border-style: solid;border-color: gray;border-width: 2px;border-radius: 11px;"
            "font-size: 23px;padding-left: 4px;padding-right: 4px;} "
            "QPushButton:pressed{background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,stop: 0 "
            "#dadbde, stop: 1 #f6f7fa);} "
            "QDialog{background: #7df8f4;} "
            "QMenu::item{padding: 20px;} "
            "QMenu::item:selected{border-color: darkblue;background: rgba(20, 20, 200, 50);}"
            "QToolButton#GrayButton, QToolButton#ScreenBackButton{background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop: 0 "
            "#8cd6f0 , stop: 1 #5fb1D6);border-style: solid;border-color: gray;border-width: 1px;} "
            "QToolButton#GrayButton:pressed, QToolButton#ScreenBackButton:pressed{background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
            "stop: 0 #61b3d6, stop: 1 #a7d5e9);} "
            " TAppleSwitch::indicator:unchecked{width: 77px;height: 48px;"
            "image: url(:/Resource/Images/SwitchOff.png);} "
            " TAppleSwitch::indicator:checked{width: 77px;height: 48px;"
            "image: url(:/Resource/Images/SwitchOn.png);} "
            " QCheckBox::indicator{width: 26px;height: 26px;} "
            " QRadioButton::indicator{width: 26px;height: 26px;} "
            "QSlider{width: 243px;height: 52px;} QSlider::groove:horizontal{border: 1px solid #262626;"
            "height: 10px;margin: 0 9px;background: #C3C3C3;} QSlider::handle:horizontal{border: 1px solid "
            "#262626;border-radius: 15px;width: 30px;margin: -20px -10px;background: #65C466;} "
            " QTreeView::branch:open:has-children:!has-siblings, QTreeView::branch:open:has-children:"
            "has-siblings{margin: 7px;image: url(:/Resource/Images/Extended.png);} "
            " QTreeView::branch:has-children:!has-siblings:closed, QTreeView::branch:closed:has-children:"
            "has-siblings {margin: 7px;image: url(:/Resource/Images/Collapsed.png);} "
            "QTreeView {show-decoration-selected: 0;}"
            "QPushButton:focus{border-color: #1e5ac8;} "
            "QToolButton#GrayButton:focus{border-color: #1e5ac8;border-width: 2px;} "
            "QCheckBox:focus, QRadioButton:focus, QSlider:focus, QLabel[KeyControl=\"true\"]:focus{"
            "background-color: rgba(30, 90, 200, 40);border-radius: 11px;} ");
        QCOMPARE(AppStyleSheet(SP), Expected);
    }

    void sliderBorderAtLeastOne()
    {
        TScreenParams SP(phoneFacts());
        // 2160 × 0.06 = 129: a border of 129 / 50 = 2 pixels.
        QVERIFY(AppStyleSheet(SP).contains(QStringLiteral("border: 2px solid #262626;height: 25px;")));
        // The longer side is now 540, and 540 × 0.06 = 32.4 gives a slider of 32. A fifth of that
        // is the groove height of 6, while 32 / 50 truncates to 0 and the border is raised to 1.
        SP.WinSize = QSize(540, 300);
        QVERIFY(AppStyleSheet(SP).contains(QStringLiteral("border: 1px solid #262626;height: 6px;")));
    }

    void appFont()
    {
        const TScreenParams SP(phoneFacts());
        QFont Base(QStringLiteral("DejaVu Sans"));
        // The base font is sized in points; AppFont must replace that by the pixel size and keep
        // the family.
        Base.setPointSize(9);
        const QFont F = AppFont(SP, Base);
        QCOMPARE(F.pixelSize(), 58);
        QCOMPARE(F.family(), Base.family());
    }

    void placeWindow()
    {
        TScreenParams Desk(DesktopScreenFacts(1040));
        QWidget Win;
        Desk.PlaceWindow(&Win);
        QCOMPARE(Win.size(), QSize(540, 880));
        // Equal minimum and maximum sizes mean that the user cannot resize the desktop window.
        QCOMPARE(Win.minimumSize(), Win.maximumSize());
        QCOMPARE(Win.pos(), QPoint((1920 - 540) / 2, (1040 - 880) / 2));

        TScreenParams Small(phoneFacts());
        // A wrong size is planted to show that PlaceWindow writes the available area back into
        // WinSize on a small screen. That is why the object cannot be const here.
        Small.WinSize = QSize(1, 1);
        QWidget PhoneWin;
        Small.PlaceWindow(&PhoneWin);
        QCOMPARE(Small.WinSize, QSize(1080, 2160));
        QCOMPARE(PhoneWin.geometry(), QRect(0, 0, 1080, 2160));
        QCOMPARE(PhoneWin.minimumWidth(), 1080);
        QCOMPARE(PhoneWin.maximumWidth(), 1080);
    }

    void processWidePointer()
    {
        // Test functions run in the order of their declaration, so this also shows that the
        // objects of the earlier tests cleared the pointer when they were destroyed.
        QVERIFY(ScreenParams == nullptr);
        {
            const TScreenParams SP(DesktopScreenFacts(1040));
            QCOMPARE(ScreenParams, &SP);
        }
        QVERIFY(ScreenParams == nullptr);
    }

    void realScreenConstructor()
    {
        // Without facts the constructor reads the real screen, so this test needs the offscreen
        // platform. On a desktop platform with a normal monitor IsSmallScreen() would be false.
        const TScreenParams SP;
        // The offscreen platform is not Windows: a small screen that takes the available area.
        QVERIFY(SP.IsSmallScreen());
        QCOMPARE(SP.WinSize, QGuiApplication::primaryScreen()->availableSize());
        QVERIFY(SP.Unit > 0);
    }
};

QTEST_MAIN(TestScreenParams)
#include "tst_screenparams.moc"
