/*
 * Builds modal message boxes on the heap, runs each in its own event loop and turns the way it
 * closed into a return value. TellMessage goes through ShowMessageBox, which answers with a
 * standard button; AskChoice builds its own box and answers with an index into the caller's list.
 * Both size their buttons from the global ScreenParams, which must exist before a box is shown.
 */
#include "ui/MessageBox.h"

#include "ui/ScreenParams.h"

#include <QAbstractButton>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {
constexpr int kButtonSideMargin = 30;
constexpr double kButtonWidthShare = 0.3;   // of the dialog width

/// Buttons a finger can press.
void sizeButtons(QMessageBox &Box)
{
    const int Height = ScreenParams->ControlPx();
    // On a 540 by 880 window the dialog is 459 wide, and 459 * 0.3 = 137.7 is cut to 137.
    const int MinWidth = TScreenParams::Scaled(ScreenParams->DialogWidth(), kButtonWidthShare);
    for (QAbstractButton *Button : Box.buttons()) {
        Button->setFixedHeight(Height);
        Button->setContentsMargins(kButtonSideMargin, 0, kButtonSideMargin, 0);
        Button->setMinimumWidth(MinWidth);
    }
}
} // namespace

QMessageBox::StandardButton ShowMessageBox(QWidget *parent, int icon, const QString &text, Qt::TextFormat Format)
{
    QString Title;
    QMessageBox::StandardButtons Buttons = QMessageBox::Ok;
    switch (icon) {
    case QMessageBox::Warning:
        Title = QStringLiteral("Предупреждение");
        Buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    case QMessageBox::Critical:
        Title = QStringLiteral("Ошибка");
        break;
    case QMessageBox::Question:
        Buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    default:
        break;
    }

    // Guarded: the parent may go away while the box runs its own event loop.
    QPointer<QMessageBox> Box = new QMessageBox(static_cast<QMessageBox::Icon>(icon), Title, text,
                                                Buttons, parent,
                                                Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    Box->setTextFormat(Format);
    // Named by its title, or by what it says when it has none (a question, a note): the text
    // as shown, so a plain one is taken as it stands.
    const bool Rich = Format == Qt::RichText || (Format == Qt::AutoText && Qt::mightBeRichText(text));
    // Tags are stripped, so that a screen reader does not speak the markup.
    const QString Said = Rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    Box->setAccessibleName(Title.isEmpty() ? Said : Title);
    sizeButtons(*Box);

    const int Result = Box->exec();
    // The result is already a plain number here, and if the parent took the box with it the
    // pointer is null and this does nothing.
    delete Box;
    return static_cast<QMessageBox::StandardButton>(Result);
}

void TellMessage(QWidget *Parent, const QString &Text, bool Error)
{
    ShowMessageBox(Parent, Error ? QMessageBox::Critical : QMessageBox::Information, Text);
}

int AskChoice(QWidget *Parent, const QString &Title, const QString &Text, const QStringList &Buttons)
{
    QPointer<QMessageBox> Box = new QMessageBox(QMessageBox::Question, Title, Text, QMessageBox::NoButton, Parent,
                                                Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    Box->setTextFormat(Qt::PlainText);
    Box->setAccessibleName(Title);
    // Kept in the caller's order, which the box's own list need not follow, so a position here is
    // the index to return.
    QList<QAbstractButton *> Made;
    for (const QString &B : Buttons) {
        QAbstractButton *P = Box->addButton(B, QMessageBox::ActionRole);
        P->setAccessibleName(B);
        Made << P;
    }
    // An empty list has no first or last; a single button serves as both default and escape.
    if (!Made.isEmpty()) {
        Box->setDefaultButton(qobject_cast<QPushButton *>(Made.first()));
        Box->setEscapeButton(Made.last());
    }
    sizeButtons(*Box);
    Box->exec();
    // The box is tested first: once it is gone, the pointers in Made are dead too. With three
    // buttons, Escape yields 2.
    const int Chosen = Box ? Made.indexOf(Box->clickedButton()) : -1;
    delete Box;
    return Chosen;
}
