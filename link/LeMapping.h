#pragma once

#include <QByteArray>
#include <QString>

/// The commands of the text protocol as the Nemba-III carries them over Bluetooth Low
/// Energy: every parameter is a characteristic of the device's one service, named by its
/// characteristic number, its value laid out by the record's `Format`.

/// Characteristics with a fixed meaning.
constexpr qint32 kLeCharVersion = 0x430100; ///< version text, the answer to "V"
constexpr qint32 kLeCharSave = 0x430300;    ///< one byte 0 written here makes the device keep its writes
constexpr qint32 kLeCharCount = 0x430400;   ///< how many characteristics the service holds (2 bytes LE)
constexpr qint32 kLeCharLogin = 0x430500;   ///< password written, "OK" read back on success

/// What the Low Energy link does for a command code.
enum class TLeAction {
    Read,        ///< "R": read the characteristic, decode into Answer
    Version,     ///< "V": the version characteristic's current value as text
    Write,       ///< "W": encode Value, write with response
    Save,        ///< "S": one byte 0 to kLeCharSave
    Unsupported, ///< anything else: nothing is sent, error 105
};
TLeAction LeActionFor(const QString &Cmd);

/// "{00000000-0000-0000-0000-000000xxxxxx}" with the number as six hexadecimal digits.
/// Empty for a number outside 24 bits, which names no characteristic.
QString LeCharUuidText(qint32 CharId);

/// Bytes to write for Value in Format. 0 on success; LinkErr::BadValue (nothing to write)
/// when a number or list item is not a decimal that fits, or the list is short of items.
int LeEncodeValue(const QString &Value, quint16 Format, QByteArray &Bytes);
/// Text of a value read in Format: text up to the first zero byte, a decimal number, or
/// the byte list as comma-separated decimals (empty when the value is too short).
QString LeDecodeValue(const QByteArray &Bytes, quint16 Format);

/// What the login writes: the password's UTF-8 bytes, one zero byte for an empty one.
QByteArray LeLoginValue(const QString &Password);
/// Whether the login characteristic read back says the password was accepted.
bool LeLoginAccepted(const QByteArray &Bytes);
