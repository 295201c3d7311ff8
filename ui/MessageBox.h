#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

/// Shows a modal message box with buttons sized for touch screens (their texts are Qt's own, in
/// Russian once Qt's translations are installed, InstallQtTranslations), and
/// returns the button that closed it. `icon` is a `QMessageBox::Icon` value: a warning asks
/// yes or no, an error only informs, a question asks yes or no without a title. The text is
/// shown as it stands (device and file texts reach it, so no markup in it is obeyed), unless
/// the caller has built rich text with every outside text escaped.
QMessageBox::StandardButton ShowMessageBox(QWidget *parent, int icon, const QString &text,
                                           Qt::TextFormat Format = Qt::PlainText);

/// Tells Text, as an error or as news, with OK only.
void TellMessage(QWidget *Parent, const QString &Text, bool Error);

/// Asks a question with buttons of its own, sized as ShowMessageBox's, the text shown as it
/// stands. The first button is the default (Return), the last the one Escape takes. Returns the
/// index of the button chosen, -1 when the box was closed without one.
int AskChoice(QWidget *Parent, const QString &Title, const QString &Text, const QStringList &Buttons);
