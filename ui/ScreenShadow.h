#pragma once

#include <QWidget>

/// A dark translucent overlay over a whole widget while a dialog is open over it.
class TScreenShadow : public QWidget
{
    Q_OBJECT

public:
    explicit TScreenShadow(QWidget *Parent);
    ~TScreenShadow() override;

protected:
    bool eventFilter(QObject *Watched, QEvent *E) override;
};

/// The one screen shadow, or null.
extern TScreenShadow *ScreenShadow;
