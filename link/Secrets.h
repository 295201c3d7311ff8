#pragma once

#include <QByteArray>
#include <QString>

// Passwords in the process: overwritten before their memory is let go, kept out of core
// dumps, and out of the environment that other processes can read.

/// Overwrites a text's characters and empties it. A text whose characters other copies
/// still share is only emptied: the last holder wipes them, so each holder calls this.
void WipeText(QString &Text);
/// The same for bytes (a password's UTF-8 form, a key).
void WipeBytes(QByteArray &Bytes);
/// Overwrites the characters of a text in place though others share them: for the text of
/// an input about to go away (a password field), once a copy of its own has been taken.
void WipeSharedText(const QString &Text);

/// From now on the process leaves no core dump and other processes of the user cannot
/// attach to it or read its memory, as password managers do. Called wherever a password
/// comes into the process; it stays so for the rest of the run, since copies may linger.
void KeepSecretsOutOfDumps();

/// A variable's value, then overwritten where the environment block holds it (the bytes
/// /proc/<pid>/environ shows) and removed from the environment. Before any thread starts.
QString TakeEnvironmentSecret(const char *Name);
