#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <functional>

/// Runs Act on the message box as soon as it is up, from inside its own event loop: a box
/// shown with exec() can only be answered from there.
inline void WhenMessageBoxShown(const std::function<void(QMessageBox *)> &Act)
{
    QTimer::singleShot(10, [Act]() {
        auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!Box) {
            WhenMessageBoxShown(Act);
            return;
        }
        Act(Box);
    });
}

/// The box's button with the text as the user reads it (Qt's translations mark the access
/// key with "&": "&Да"), or null.
inline QAbstractButton *MessageBoxButton(QMessageBox *Box, const QString &Text)
{
    for (QAbstractButton *B : Box->buttons()) {
        if (QString(B->text()).remove(QLatin1Char('&')) == Text)
            return B;
    }
    return nullptr;
}
