#pragma once

#include <QByteArray>

/// Headerless 44.1 kHz stereo signed 16-bit little-endian samples of the feedback sounds.
namespace Sounds {
QByteArray Switch();
QByteArray Cmd();
QByteArray Tick();
QByteArray Error();
QByteArray Event();
} // namespace Sounds
