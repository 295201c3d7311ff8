#pragma once

#include "model/ConfigFile.h"

#include <QString>
#include <QtGlobal>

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
