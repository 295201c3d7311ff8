#pragma once

#include <QString>

class QSqlDatabase;

// The register's layout and every step from one version of it to the next, in one place.
// The version is the file's PRAGMA user_version; a new file is made by running every step.

/// The layout version this program writes.
constexpr int kRegisterVersion = 2;

/// Brings the register from its version From up to Target (at most kRegisterVersion), one
/// step after another, and sets the version; inside the transaction the caller holds, so a
/// step that fails leaves the file as it was. False with the database's message in Error.
bool MigrateRegister(QSqlDatabase &Db, int From, int Target, QString *Error);
