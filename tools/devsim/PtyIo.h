#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Plain descriptor work shared by the simulator's pseudo-terminal servers: raw terminals,
// non-blocking ends, the pipe that wakes a serving thread, and writes that wait for room.

/// Closes Fd if open and marks it closed (-1).
void CloseFd(int &Fd);
bool SetNonBlocking(int Fd);
/// Puts a terminal into raw mode: bytes pass as they are, no echo, no line editing.
bool MakeRaw(int Fd);
/// The last system error, for a message.
QString LastSystemError();

/// Opens Fds as a non-blocking pipe that wakes a thread polling Fds[0]; false (with the
/// reason) if it cannot.
bool OpenWakePipe(int Fds[2], QString *Error);
/// Wakes the thread polling the pipe's read end; for any thread.
void WakeThroughPipe(int WriteFd);
/// Takes every wake-up byte off the pipe's read end.
void DrainWakePipe(int ReadFd);

/// Writes all of Bytes to a non-blocking descriptor, waiting up to RoomMs each time for the
/// far side to make room. False when it fails, no room comes, or GiveUp says so.
bool WriteAllBytes(int Fd, const QByteArray &Bytes, int RoomMs, const std::function<bool()> &GiveUp = {});
