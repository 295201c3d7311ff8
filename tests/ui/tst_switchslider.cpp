/*
 * Checks the on/off switch and the labelled slider, both for what they show and for the sounds
 * they ask for. The fixture installs a player over a recorder; the widgets are not handed it and
 * reach it through the Sound global. A user's tap or key press is expected in Recorder->Played,
 * while building a widget or calling SetOn must leave that list empty. The last test removes the
 * player and expects the widgets to go on working silently.
 */
#include "tests/support/SoundRecorder.h"
#include "tests/support/TestScreen.h"
#include "ui/AppleSwitch.h"
#include "ui/ExtSlider.h"
#include "ui/ScreenParams.h"
#include "ui/Sound.h"

#include <QLabel>
#include <QPalette>
#include <QSlider>
#include <QtTest>

#include <memory>

class TestSwitchSlider : public QObject
{
    Q_OBJECT

    std::unique_ptr<TScreenParams> Params;
    // Owns the recorder. After Player.reset() the Recorder pointer dangles until the next init, so
    // a test that drops the player must not read it.
    std::unique_ptr<TSound> Player;
    TSoundRecorder *Recorder = nullptr;

    static QString LabelText(const TExtSlider &S) { return S.findChild<QLabel *>()->text(); }

private slots:
    void init()
    {
        Params = std::make_unique<TScreenParams>(DesktopScreenFacts());
        Recorder = new TSoundRecorder;
        Player = std::make_unique<TSound>(Recorder);
    }

    void cleanup()
    {
        Player.reset();
        Params.reset();
    }

    void switchTexts_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("offText");
        QTest::addColumn<QString>("onText");
        QTest::newRow("two texts") << QStringList{QStringLiteral("Выкл"), QStringLiteral("Вкл")}
                                   << QStringLiteral("Выкл") << QStringLiteral("Вкл");
        // Only the first two texts are used, the first for off and the second for on; the third is
        // ignored.
        QTest::newRow("three texts") << QStringList{QStringLiteral("Нет"), QStringLiteral("Да"), QStringLiteral("Иногда")}
                                     << QStringLiteral("Нет") << QStringLiteral("Да");
        // A single text counts as none: the label stays empty even in the off state, for which a
        // text was given.
        QTest::newRow("one text") << QStringList{QStringLiteral("Нет")} << QString() << QString();
        QTest::newRow("none") << QStringList() << QString() << QString();
    }
    void switchTexts()
    {
        QFETCH(QStringList, texts);
        TAppleSwitch S(nullptr, texts);
        QVERIFY(!S.IsOn());
        QTEST(S.text(), "offText");
        S.SetOn(true);
        QVERIFY(S.IsOn());
        QCOMPARE(S.checkState(), Qt::Checked);
        QTEST(S.text(), "onText");
        S.SetOn(false);
        QCOMPARE(S.checkState(), Qt::Unchecked);
        QTEST(S.text(), "offText");
        // Setting the state is not a tap.
        QVERIFY(Recorder->Played.isEmpty());
    }

    void switchOnlyCheckedIsOn()
    {
        TAppleSwitch S(nullptr, {QStringLiteral("Выкл"), QStringLiteral("Вкл")});
        // A check box takes the partial state from a user only when tristate; here it stands for
        // any state that is neither on nor off, which has to read as off.
        S.setTristate(true);
        S.setCheckState(Qt::PartiallyChecked);
        QVERIFY(!S.IsOn());
        QCOMPARE(S.text(), QStringLiteral("Выкл"));
    }

    void switchTapToggles()
    {
        TAppleSwitch S(nullptr, {QStringLiteral("Выкл"), QStringLiteral("Вкл")});
        S.resize(200, 40);
        S.show();
        QCOMPARE(S.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(S.palette().color(QPalette::Active, QPalette::WindowText), QColor(0, 0, 255));
        QCOMPARE(S.palette().color(QPalette::Disabled, QPalette::WindowText), QColor(0, 0, 255));
        S.click();
        QVERIFY(S.IsOn());
        QCOMPARE(S.text(), QStringLiteral("Вкл"));
        // The click switched it on and Space switches it off again, so two sounds are expected,
        // one for each change.
        QTest::keyClick(&S, Qt::Key_Space);
        QVERIFY(!S.IsOn());
        QCOMPARE(S.text(), QStringLiteral("Выкл"));
        QCOMPARE(Recorder->Played, (QList<int>{TSound::Switch, TSound::Switch}));
    }

    void sliderConstruction_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("zeroAsNone");
        QTest::addColumn<QString>("label");
        // The word replaces the number only when the flag is set and the value is 0; with the flag
        // and 7 the label shows 7. The font tag is part of the label's text and has to match
        // exactly.
        QTest::newRow("zero as none") << 0 << true << QStringLiteral("<FONT COLOR=#0000FF>Нет");
        QTest::newRow("zero as number") << 0 << false << QStringLiteral("<FONT COLOR=#0000FF>0");
        QTest::newRow("value with flag") << 7 << true << QStringLiteral("<FONT COLOR=#0000FF>7");
        QTest::newRow("above the range") << 99 << false << QStringLiteral("<FONT COLOR=#0000FF>20");
    }
    void sliderConstruction()
    {
        QFETCH(int, value);
        QFETCH(bool, zeroAsNone);
        TExtSlider S(nullptr, value, 0, 20, zeroAsNone);
        QTEST(LabelText(S), "label");
        // A start value above the range is pulled down to the maximum, so 99 becomes 20 in both
        // the value and the label. The rows hold nothing below the minimum.
        QCOMPARE(S.Value(), qMin(value, 20));
        const auto *Slider = S.findChild<QSlider *>();
        QCOMPARE(Slider->minimum(), 0);
        QCOMPARE(Slider->maximum(), 20);
        QCOMPARE(Slider->singleStep(), 1);
        QCOMPARE(Slider->pageStep(), 1);
        QCOMPARE(Slider->tickPosition(), QSlider::TicksAbove);
        QCOMPARE(Slider->orientation(), Qt::Horizontal);
        // Building the editor makes no sound.
        QVERIFY(Recorder->Played.isEmpty());
    }

    void sliderMovesTick()
    {
        TExtSlider S(nullptr, 0, 0, 10, true);
        auto *Slider = S.findChild<QSlider *>();
        S.show();
        Slider->setFocus();
        QTest::keyClick(Slider, Qt::Key_Right);
        QCOMPARE(S.Value(), 1);
        QCOMPARE(LabelText(S), QStringLiteral("<FONT COLOR=#0000FF>1"));
        // The page step is 1, so Page Up moves from 1 to 2 and not by a larger jump. Home then
        // returns to 0, which makes three changes and three ticks.
        QTest::keyClick(Slider, Qt::Key_PageUp);
        QCOMPARE(S.Value(), 2);
        QTest::keyClick(Slider, Qt::Key_Home);
        QCOMPARE(LabelText(S), QStringLiteral("<FONT COLOR=#0000FF>Нет"));
        QCOMPARE(Recorder->Played, (QList<int>{TSound::Tick, TSound::Tick, TSound::Tick}));
        // At the end of the range nothing changes and nothing sounds.
        QTest::keyClick(Slider, Qt::Key_Left);
        QCOMPARE(Recorder->Played.size(), 3);
    }

    void withoutPlayerNothingBreaks()
    {
        // Destroying the player clears the global, which is what the widgets have to check before
        // playing. The later reset in cleanup finds an empty pointer and does nothing.
        Player.reset();
        QCOMPARE(Sound, nullptr);
        TAppleSwitch Sw(nullptr, {QStringLiteral("Выкл"), QStringLiteral("Вкл")});
        Sw.click();
        QVERIFY(Sw.IsOn());
        TExtSlider Sl(nullptr, 0, 0, 5, false);
        Sl.findChild<QSlider *>()->setValue(3);
        QCOMPARE(Sl.Value(), 3);
    }
};

QTEST_MAIN(TestSwitchSlider)
#include "tst_switchslider.moc"
