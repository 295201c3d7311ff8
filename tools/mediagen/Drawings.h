#pragma once

#include <QColor>
#include <QImage>
#include <QList>

/// The built-in images, drawn flat with anti-aliasing on transparent backgrounds.
namespace Drawings {
QImage ErrorIcon(int Side);
QImage WarningIcon(int Side);
QImage Switch(bool On);
QImage BranchArrow(bool Open);
QImage Lamp(const QColor &Colour);
/// The lamp of a panel that shows a configuration file: a sheet of paper.
QImage FileLamp();
QImage MenuButton();
QImage BackButton();
QImage Lock();
QImage Connected();
/// The program's icon (the shield with the lock of the desktop entry's SVG), Side pixels square.
QImage AppIcon(int Side);

/// Frames of the round waiting spinner, flattened onto the screen's background.
QList<QImage> WaitingFrames(const QColor &Background);
/// Frames of the three-dot waiter of the binding screens, flattened onto their background.
QList<QImage> WaiterFrames(const QColor &Background);
} // namespace Drawings
