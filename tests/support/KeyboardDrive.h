#pragma once

// Working screens from the keyboard alone: every key goes where a real keyboard's would (the
// open menu, else the widget holding the focus, else the active window), and the Tab stops
// are told by the accessible names of the controls that take the focus.

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <QtTest>

namespace KeyboardDrive {

constexpr int kMostPresses = 60; ///< more Tabs or arrows than any screen needs

/// Where a key pressed now goes.
inline QWidget *KeyTarget()
{
    if (QWidget *Popup = QApplication::activePopupWidget())
        return Popup;
    if (QWidget *Focus = QApplication::focusWidget())
        return Focus;
    return QApplication::activeWindow();
}

/// A key pressed and released; false when nothing takes keys.
inline bool Press(int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier)
{
    QWidget *To = KeyTarget();
    if (!To)
        return false;
    QTest::keyClick(To, Qt::Key(Key), Mods);
    QCoreApplication::processEvents();
    return true;
}

inline bool Type(const QString &Text)
{
    QWidget *To = KeyTarget();
    if (!To)
        return false;
    QTest::keyClicks(To, Text);
    return true;
}

/// The name assistive tools read for a widget (its accessible name, else its text).
inline QString AccessibleName(QWidget *W)
{
    QAccessibleInterface *I = W ? QAccessible::queryAccessibleInterface(W) : nullptr;
    return I ? I->text(QAccessible::Name) : QString();
}

/// The name of the control holding the focus.
inline QString FocusName()
{
    return AccessibleName(QApplication::focusWidget());
}

inline bool Tab(bool Back = false)
{
    return Back ? Press(Qt::Key_Backtab, Qt::ShiftModifier) : Press(Qt::Key_Tab);
}

/// Tab (or Shift+Tab) until the control with that accessible name has the focus.
inline bool TabTo(const QString &Name, bool Back = false)
{
    for (int I = 0; I < kMostPresses && FocusName() != Name; ++I)
        Tab(Back);
    return FocusName() == Name;
}

/// Test rows of the two keys that go back: columns "key" and "mods" (ints).
inline void AddBackKeyRows()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
}

/// The Tab stops from the focused control round to it again, by their accessible names (the
/// focused one first); Shift+Tab goes the other way.
inline QStringList TabRound(bool Back = false)
{
    QStringList Names;
    const QWidget *Start = QApplication::focusWidget();
    if (!Start)
        return Names;
    Names << FocusName();
    for (int I = 0; I < kMostPresses; ++I) {
        Tab(Back);
        if (QApplication::focusWidget() == Start || !QApplication::focusWidget())
            break;
        Names << FocusName();
    }
    return Names;
}

/// The stops, from the focused one round, that look the same with the focus on them as
/// without it (the focus would not be seen there); empty when it is seen on every one.
inline QStringList StopsWithUnseenFocus()
{
    QStringList Unseen;
    for (const QString &Name : TabRound()) {
        if (!TabTo(Name))
            return {QStringLiteral("(lost) ") + Name};
        QWidget *Stop = QApplication::focusWidget();
        const QImage Focused = Stop->grab().toImage();
        Tab();
        if (Stop->grab().toImage() == Focused)
            Unseen << Name;
    }
    return Unseen;
}

} // namespace KeyboardDrive
