#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

/// Every byte a register file keeps, its write-ahead journal beside it included: what a test
/// looks through for a value that must never be stored.
inline QByteArray RegisterBytes(const QString &Path)
{
    QByteArray All;
    for (const QString &P : {Path, Path + QStringLiteral("-wal")}) {
        QFile F(P);
        if (F.open(QIODevice::ReadOnly))
            All += F.readAll();
    }
    return All;
}
