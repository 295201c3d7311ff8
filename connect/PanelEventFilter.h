#pragma once

#include <QObject>

/// Turns a press on the widget it watches (the device panel's state lamp) into a signal:
/// a tap, or Return, Enter or Space while the lamp holds the keyboard focus.
class TPanelEventFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// Consumes mouse presses and those keys on widgets and reports them; lets everything
    /// else through.
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void SignIconStateClick();
};
