#pragma once

#include <QMetaType>

/// Link kind: a filter setting (0) or the link a device was found on (1, 2).
enum TDvcLink : int {
    DvcLinkAuto = 0,
    DvcLinkBT = 1,
    DvcLinkUSB = 2,
};

/// What the device panel's system button does.
enum TSysMenuMode : int {
    SysMenuOpen = 0,
    SysMenuBack = 1,
};

/// Polling screen mode.
enum TPollsMode : int {
    PollsNone = 0,
    PollsWiFiState = 1,
};

/// Binding wait screen mode, sent as `Number` with its start command.
enum TWaitMode : int {
    WaitRadioSensor = 1,
    WaitFob = 2,
    WaitKey = 3,
};

/// Connection progress; registered for queued use, nothing depends on its values.
enum TConState : int {
    ConIdle = 0,
    ConConnecting = 1,
    ConConnected = 2,
};

/// Device model codes (`DvcType`).
namespace DvcModel {
constexpr int None = 0;
constexpr int Ramsel = 1;
constexpr int TivorII = 2;
constexpr int NembaIII = 3;
constexpr int Pelkan = 4;
} // namespace DvcModel

/// Device-state codes of `SignDvcStateChanged(int)`.
namespace DvcStat {
constexpr int Reset = -10;      ///< no device selected, or the selection was cleared
constexpr int Connecting = -3;  ///< a Bluetooth connection attempt has begun
constexpr int Ok = 0;           ///< the last exchange succeeded
constexpr int Busy = 1;         ///< an exchange is in progress
constexpr int NoLink = 2;       ///< no link, or the last command failed
constexpr int WrongPwd = 3;     ///< encryption errors or a refused login
constexpr int Denied = 5;       ///< the device refused access
} // namespace DvcStat

/// Presence of a device in a `TDvcSelInfo` announcement.
namespace DvcPresence {
constexpr int Gone = 0;
constexpr int Remembered = 1;
constexpr int Found = 2;
} // namespace DvcPresence

/// Error codes reported by the devices (1-24) that the link reacts to.
namespace DvcErr {
constexpr int Encryption = 6;    ///< the device could not decrypt the request
constexpr int MustEncrypt = 7;   ///< the device wants the request encrypted
constexpr int NotAllowed = 20;   ///< access refused
constexpr int Busy = 21;         ///< try again later
/// An error reply whose code word is missing or not a number. Below the link range,
/// so it is neither retried nor taken as a lost device; its text is the generic one.
constexpr int Unspecified = 99;
} // namespace DvcErr

/// Error codes raised by the links themselves.
namespace LinkErr {
constexpr int NoReply = 100;      ///< nothing came back, or the link could not be used
constexpr int TimeOut = 101;
constexpr int TooLong = 102;      ///< a classic Bluetooth reply grew beyond 260 bytes
constexpr int BadReply = 103;     ///< no complete frame
constexpr int Decrypt = 104;      ///< an encrypted reply failed to decrypt
constexpr int UnknownCmd = 105;   ///< the Low Energy link does not carry the command
constexpr int BadValue = 106;     ///< a Low Energy byte-list item out of range
constexpr int WriteFailed = 107;  ///< a Low Energy write was not confirmed
} // namespace LinkErr

/// Errors that mean the device refused the key of the installer password (device state 3),
/// not the command itself.
inline bool IsKeyRefusal(int Error)
{
    return Error == DvcErr::Encryption || Error == DvcErr::MustEncrypt || Error == LinkErr::Decrypt;
}

Q_DECLARE_METATYPE(TDvcLink)
Q_DECLARE_METATYPE(TSysMenuMode)
Q_DECLARE_METATYPE(TPollsMode)
Q_DECLARE_METATYPE(TWaitMode)
Q_DECLARE_METATYPE(TConState)
