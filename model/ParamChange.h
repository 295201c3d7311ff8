#pragma once

#include <QMetaType>
#include <QString>

/// One write the device confirmed: the parameter's command name with its instance, and the
/// value it held before and holds now, in model form. A secret (a password, a bound key)
/// comes with both values empty.
struct TParamChange {
    QString Cmd;
    QString OldValue;
    QString NewValue;
    bool OldKnown = false; ///< the value before was read or written in this session
    bool Secret = false;
};

Q_DECLARE_METATYPE(TParamChange)
