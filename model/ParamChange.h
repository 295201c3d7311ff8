#pragma once

#include <QMetaType>
#include <QString>

/// What reading a written row back showed.
enum class TWriteCheck : int {
    /// The device confirmed it and nothing was read back: a change that is no value of a
    /// row (a binding, a network), a write of the same row followed before it could be read
    /// back, or a record of an older program.
    Confirmed = 0,
    Verified = 1,   ///< read back: the device holds what was written
    Mismatch = 2,   ///< read back: the device holds another value (`DeviceValue`)
    Unverified = 3, ///< confirmed, but the device would not give the value back
};

/// One write the device confirmed: the parameter's command name with its instance, and the
/// value it held before and holds now, in model form. A secret (a password, a bound key)
/// comes with its values empty.
struct TParamChange {
    QString Cmd;
    QString OldValue;
    QString NewValue;
    bool OldKnown = false; ///< the value before was read or written in this session
    bool Secret = false;
    TWriteCheck Check = TWriteCheck::Confirmed;
    QString DeviceValue; ///< what the read-back found, for a mismatch of a value that is no secret
    int Error = 0;       ///< why the read-back failed, when unverified
};

Q_DECLARE_METATYPE(TParamChange)
