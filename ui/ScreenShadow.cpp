/*
 * Dims a widget with a translucent black child laid over its whole area. The child filters its
 * parent's events to follow each resize, and its destructor clears the global pointer, which the
 * constructor does not set.
 */
#include "ui/ScreenShadow.h"

#include "ui/WidgetHelpers.h"

#include <QEvent>

TScreenShadow *ScreenShadow = nullptr;

namespace {
constexpr int kShadowAlpha = 140;
}

TScreenShadow::TScreenShadow(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("ScreenShadow"));
    setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    SetBackgroundColour(this, QColor(0, 0, 0, kShadowAlpha));
    if (Parent != nullptr) {
        setGeometry(0, 0, Parent->width(), Parent->height());
        // Keep covering the widget when it is resized (a phone turned round) while the dialog is up.
        Parent->installEventFilter(this);
    }
    raise();
    show();
}

TScreenShadow::~TScreenShadow()
{
    // A different shadow may be registered by now, and its pointer must survive.
    if (ScreenShadow == this)
        ScreenShadow = nullptr;
}

bool TScreenShadow::eventFilter(QObject *Watched, QEvent *E)
{
    if (Watched == parentWidget() && E->type() == QEvent::Resize)
        setGeometry(0, 0, parentWidget()->width(), parentWidget()->height());
    // The resize is only observed here; the parent still receives it.
    return QWidget::eventFilter(Watched, E);
}
