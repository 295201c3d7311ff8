#pragma once

#include "app/ScreenParams.h"

#include <QRect>
#include <QSizeF>

/// Facts of a Windows desktop monitor; the default available height gives a 540 x 880 window
/// with `Unit` 79.
inline TScreenFacts DesktopScreenFacts(int AvailHeight = 1040)
{
    TScreenFacts F;
    F.Platform = QStringLiteral("windows");
    F.HasScreen = true;
    F.AvailableGeometry = QRect(0, 0, 1920, AvailHeight);
    F.PhysicalSizeMm = QSizeF(520, 290);
    F.Dpr = 1.0;
    return F;
}
