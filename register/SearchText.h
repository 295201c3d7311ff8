#pragma once

#include <QString>
#include <QStringList>

struct TSiteCard;

// How the register finds a device by what an installer types: the fields it searches are
// kept folded in one text per device (SQLite's own LIKE folds only Latin letters), and each
// typed word must occur in it.

/// A text folded for searching: case folded, "ё" read as "е".
QString SearchFold(const QString &Text);

/// The searched text of a device: serial number, model names, site name, address, notes.
QString DeviceSearchText(int DvcType, const QString &Serial, const TSiteCard &Card);

/// The words of a typed query, folded; at most `kMaxSearchWords` of them.
QStringList SearchWords(const QString &Query);
constexpr int kMaxSearchWords = 8;

/// A LIKE pattern that finds the word anywhere, its own "%", "_" and "\" taken literally
/// (with ESCAPE '\').
QString ContainsPattern(const QString &Word);
