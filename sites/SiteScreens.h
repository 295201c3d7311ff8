#pragma once

class QFrame;
class QLabel;
class QToolButton;
class QWidget;

// What the register's screens share: the header strip of the device panel's look with a
// back button and a title.

/// The header strip of Screen: a back button at the start and the title across the rest.
QFrame *CreateScreenHeader(QWidget *Screen, QToolButton **Back, QLabel **Title);
