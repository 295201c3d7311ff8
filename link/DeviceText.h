#pragma once

#include <QByteArray>
#include <QString>

// Text as the devices send and take it: their code page, control characters, and the
// plain ASCII digits their numbers are written in. One home for these checks, so that a
// frame, a value and an edit all agree on what a digit or a control character is.
//
// The text links (USB and classic Bluetooth) carry one code page both ways, Windows-1251:
// frames, replies and the plain text inside encrypted payloads all go through DeviceBytes
// and DeviceString. Only the Low Energy link has its own encoding (UTF-8, see LeMapping).

/// Text as a text link carries it, in Windows-1251 (with 0x98 as U+0098, so that every byte
/// value reads as one character and writes back as the same byte). A character the code
/// page lacks becomes "?", one for each, a pair of surrogates being one character: callers
/// refuse such text before it gets here (CharsOutsideCodePage).
QByteArray DeviceBytes(const QString &Text);
/// Bytes of a text link as text; every byte value is a character.
QString DeviceString(const QByteArray &Bytes);
/// The characters of Text the code page cannot carry, each once, in order of appearance;
/// empty when it carries them all.
QString CharsOutsideCodePage(const QString &Text);

/// A control character (Unicode category Cc: U+0000-U+001F, U+007F-U+009F).
bool IsControlChar(QChar C);
bool HasControlChars(const QString &Text);
/// Value cleaning: the text with its control characters removed.
QString WithoutControlChars(const QString &Text);
/// Frame safety: each control character becomes "?", so that no value can end a frame
/// early (a carriage return) and pass its rest as a command of its own.
QString ControlCharsMarked(const QString &Text);
/// For logs and terminals: line ends as "\r" and "\n", other control characters as "\xNN",
/// so that one entry stays on one line and shows what came, and text from a device or a file
/// cannot move the cursor, retitle the window or fake a line of output.
QString ControlCharsVisible(const QString &Text);

bool IsAsciiDigit(QChar C);
/// The value of an ASCII hexadecimal digit (either case), -1 for anything else.
int HexDigitValue(QChar C);
bool IsAsciiHexDigit(QChar C);
/// Non-empty and ASCII decimal digits only: no sign, no blanks, no other scripts' digits.
bool IsAsciiNumber(const QString &Text);
/// Non-empty and ASCII hexadecimal digits only.
bool IsAsciiHexNumber(const QString &Text);
/// An IsAsciiNumber text as a number; false when it is not one or does not fit.
bool ReadAsciiNumber(const QString &Text, quint64 &Out);
