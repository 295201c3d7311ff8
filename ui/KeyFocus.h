#pragma once

#include <QString>

class QAction;
class QColor;
class QEvent;
class QKeyEvent;
class QLabel;
class QWidget;

// Keyboard use on a desktop: what the screens share to be worked without a mouse.

/// The colour that marks the control holding the keyboard focus.
QColor FocusColour();

/// Escape, or the platform's Back shortcut (Alt+Left on a PC).
bool IsBackKey(const QKeyEvent *E);

/// Return, Enter or Space without a modifier (the keypad's count as the others): what a tap
/// does, by keys.
bool IsActivateKey(const QKeyEvent *E);

/// An action on the screen, triggered by Escape and Alt+Left while the focus is on the
/// screen or inside it. The screen connects it to what its back button does and keeps it
/// enabled only while there is a back button.
QAction *AddBackKeys(QWidget *Screen);

/// For a card open over a screen (a child widget, not a window): claims the back keys, so
/// that the keys reach the card rather than the screen under it. True when E was one.
bool ClaimBackKeys(QEvent *E);

/// Makes a label's link one Tab stop: the focus lands on the label, and Return, Enter or
/// Space opens the link (TKeyboardUse does it) as a tap on it does.
void MakeKeyLink(QLabel *L);

/// Marks a label that acts on keys as a control (its focus is shown as a control's is).
void MarkKeyControl(QWidget *W);

/// Whether the label was made a key link.
bool IsKeyLink(const QWidget *W);

/// The target of the first link in a rich text; empty when it has none.
QString FirstLinkTarget(const QString &RichText);

/// Orders the Tab stops inside the widget as its layouts place them (reading order), nested
/// layouts and the widget of a scroll area included.
void ChainTabOrder(QWidget *Root);

/// Gives the focus to the first control of the page in reading order, or to the page itself
/// when it has none, so that its keys (Escape above all) reach it.
void FocusFirstControl(QWidget *Page);

/// Whether the keyboard focus is on the widget or inside it.
bool HoldsFocus(const QWidget *W);

/// The first control of the page in reading order that takes the focus now; null when none.
QWidget *FirstControl(QWidget *Page);

/// Moves the focus to the next (or previous) control inside the card, round at its ends, so
/// that Tab never leaves a card for the screen under its shadow. True when it moved.
bool CycleFocusWithin(QWidget *Card, bool Next);
