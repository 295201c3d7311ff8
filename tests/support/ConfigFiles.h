#pragma once

#include "model/ConfigFile.h"

#include <QMap>
#include <QString>
#include <QtGlobal>

/// A configuration file of that model and serial number, as a device of that firmware would
/// give it, with those values.
inline TConfigFile ConfigOf(int DvcType, const QString &Serial, const QMap<QString, QString> &Values = {},
                            const QString &Firmware = QStringLiteral("1.00"))
{
    TConfigFile F;
    F.DvcType = DvcType;
    F.Serial = Serial;
    F.Firmware = Firmware;
    F.Values = Values;
    return F;
}

/// The configuration file at Path as the program reads it; empty (with the reason logged)
/// when it is refused.
inline TConfigFile LoadedConfig(const QString &Path)
{
    TConfigFile F;
    QString Error;
    if (!TConfigFile::Load(Path, F, &Error))
        qWarning("%s", qPrintable(Error));
    return F;
}
