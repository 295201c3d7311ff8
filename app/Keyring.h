#pragma once

#include <QString>

class QObject;

/// Outcome of one request to the platform's store for user secrets.
enum class TKeyringResult {
    Ok,
    NotFound, ///< the store answered, and holds nothing under the key
    Failed,   ///< no store, locked, refused, or any other error
    TimedOut, ///< no answer within KeyringTimeoutMs()
};

/// How long one keyring request may take. Long enough for the store to ask the user to
/// unlock it, short enough that a hung service does not look like a hung program.
constexpr int kKeyringTimeoutMs = 15000;

/// The time-out in force; tests shorten it.
int KeyringTimeoutMs();
void SetKeyringTimeoutMs(int Ms);

// Synchronous wrappers around the asynchronous QtKeychain jobs: each waits on a local event
// loop that takes no user input. A job that times out is left to finish on its own; it is a
// child of Owner, so it goes at the latest with it. Never falls back to a clear-text store.

TKeyringResult ReadKeyringSecret(const QString &Service, const QString &Key, QString &Secret, QObject *Owner);
TKeyringResult WriteKeyringSecret(const QString &Service, const QString &Key, const QString &Secret, QObject *Owner);
TKeyringResult DeleteKeyringSecret(const QString &Service, const QString &Key, QObject *Owner);
