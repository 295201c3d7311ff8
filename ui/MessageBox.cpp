#include "ui/MessageBox.h"

#include "ui/ScreenParams.h"

#include <QAbstractButton>
#include <QPointer>

namespace {
constexpr int kButtonSideMargin = 30;
constexpr double kButtonWidthShare = 0.3;   // of the dialog width
}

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

    const int Height = ScreenParams->ControlPx();
    const int MinWidth = TScreenParams::Scaled(ScreenParams->DialogWidth(), kButtonWidthShare);
    for (QAbstractButton *Button : Box->buttons()) {
        Button->setFixedHeight(Height);
        Button->setContentsMargins(kButtonSideMargin, 0, kButtonSideMargin, 0);
        Button->setMinimumWidth(MinWidth);
    }

    const int Result = Box->exec();
    delete Box;
    return static_cast<QMessageBox::StandardButton>(Result);
}
