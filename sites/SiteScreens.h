#pragma once

#include <functional>

class QFrame;
class QKeyEvent;
class QLabel;
class QToolButton;
class QWidget;

// What the register's screens share: the header strip of the device panel's look with a
// back button and a title, and the keys of a screen.

/// The header strip of Screen: a back button at the start and the title across the rest.
QFrame *CreateScreenHeader(QWidget *Screen, QToolButton **Back, QLabel **Title);

/// Escape goes back; Return or Enter presses the button that holds the focus. True when the
/// key was one of these.
bool HandleScreenKeys(QWidget *Screen, QKeyEvent *E, const std::function<void()> &Back);
