#pragma once

#include <QDialog>
#include <QString>

/// "О программе": the version of the program and of Qt, whether the build carries the
/// project's placeholder cipher values or values set when it was configured (never the
/// values), where the settings, the passwords, the history of changes and the saved files
/// live, and where the documentation is. Shown inside its parent's window over the screen
/// shadow; deleted when it closes.
class TAboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit TAboutDialog(QWidget *Parent);

    /// The text shown, as rich text; every path escaped.
    static QString AboutText();

protected:
    bool event(QEvent *E) override;
    void keyPressEvent(QKeyEvent *E) override;
    /// Tab goes round the card's own controls, never to the screen under its shadow.
    bool focusNextPrevChild(bool Next) override;
};
