#pragma once

class QDialog;

// The look and place shared by the cards that open over the screen shadow (the picker of
// params, the password dialog of connect), so that they cannot drift apart.

/// Makes the dialog a child widget inside its parent's window, deleted on close, with the
/// cards' solid background.
void PrepareDialogFrame(QDialog *D);

/// Fixes the dialog to Width and the height its layout asks for, stands it centred a third of
/// the way down the window (near the top when there is too little room) and casts its shadow.
/// Called once the layout is filled.
void PlaceDialogFrame(QDialog *D, int Width);
