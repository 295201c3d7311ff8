#pragma once

#include "ui/BalloonTip.h"

#include <QLabel>
#include <QStringList>

/// The texts of the balloon showing (title and text labels), empty when none shows.
inline QStringList BalloonTexts()
{
    QStringList Texts;
    if (BalloonTip == nullptr)
        return Texts;
    for (const QLabel *L : BalloonTip->findChildren<QLabel *>()) {
        if (!L->text().isEmpty())
            Texts << L->text();
    }
    return Texts;
}

/// Whether the balloon showing carries an icon.
inline bool BalloonHasIcon()
{
    if (BalloonTip == nullptr)
        return false;
    for (const QLabel *L : BalloonTip->findChildren<QLabel *>()) {
        if (!L->pixmap(Qt::ReturnByValue).isNull())
            return true;
    }
    return false;
}
