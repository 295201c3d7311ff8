#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The pieces the binding and sensor forms are built of, sized from the screen metrics.

/// Object name, background and safe-area handling of a form.
void PrepareForm(QWidget *Form, const QString &Name);

/// The vertical layout of a form: margins 0, U/4, 0, 0, no spacing.
QVBoxLayout *MakeFormLayout(QWidget *Form);

/// A word-wrapped rich-text label at the top centre, with the forms' text margins.
QLabel *MakeFormLabel(QWidget *Form);

/// The waiting animation, centred and hidden.
QLabel *MakeWaiter(QWidget *Form);
/// Shows and runs the animation (left running when it already runs), or stops and hides it.
void RunWaiter(QLabel *Waiter, bool On);

/// A button of the forms: height U, width 0.42 of the window (or its text's, if wider),
/// with its accessible name.
QPushButton *MakeFormButton(const QString &Text, QWidget *Form);

/// The width a form's labels are fixed to: the form's own once it is laid out, else the window's.
int FormWidth(const QWidget *Form);
