#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

/// The whole of the file at Path; empty when it cannot be read.
inline QByteArray BytesOf(const QString &Path)
{
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

/// Makes the file at Path hold Bytes and nothing else; false when it could not.
inline bool WriteBytes(const QString &Path, const QByteArray &Bytes)
{
    QFile F(Path);
    return F.open(QIODevice::WriteOnly | QIODevice::Truncate) && F.write(Bytes) == Bytes.size();
}
