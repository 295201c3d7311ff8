/*
 * Wraps the POSIX calls for raw terminals, wake-up pipes and complete writes. The wake pipe works
 * by readiness alone: writing a byte makes a poll on the read end return, and draining it re-arms
 * the wait.
 */
#include "tools/devsim/PtyIo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

void CloseFd(int &Fd)
{
    if (Fd >= 0)
        ::close(Fd);
    Fd = -1;
}

bool SetNonBlocking(int Fd)
{
    const int Flags = ::fcntl(Fd, F_GETFL);
    return Flags >= 0 && ::fcntl(Fd, F_SETFL, Flags | O_NONBLOCK) == 0;
}

bool MakeRaw(int Fd)
{
    termios Tio{};
    if (::tcgetattr(Fd, &Tio) != 0)
        return false;
    ::cfmakeraw(&Tio);
    return ::tcsetattr(Fd, TCSANOW, &Tio) == 0;
}

QString LastSystemError()
{
    return QString::fromLocal8Bit(::strerror(errno));
}

bool OpenWakePipe(int Fds[2], QString *Error)
{
    if (::pipe(Fds) != 0) {
        if (Error)
            *Error = LastSystemError();
        return false;
    }
    SetNonBlocking(Fds[0]);
    SetNonBlocking(Fds[1]);
    return true;
}

void WakeThroughPipe(int WriteFd)
{
    if (WriteFd < 0)
        return;
    const char B = 1;
    // The result can be dropped: a full pipe refuses the byte, but the unread ones already keep
    // the read end readable.
    [[maybe_unused]] const ssize_t N = ::write(WriteFd, &B, 1);
}

void DrainWakePipe(int ReadFd)
{
    char Buf[64];
    // Ends because the read end is non-blocking: an empty pipe gives -1 instead of waiting.
    while (::read(ReadFd, Buf, sizeof Buf) > 0) {
    }
}

bool WriteAllBytes(int Fd, const QByteArray &Bytes, int RoomMs, const std::function<bool()> &GiveUp)
{
    int Done = 0;
    while (Done < Bytes.size()) {
        if (Fd < 0 || (GiveUp && GiveUp()))
            return false;
        const ssize_t N = ::write(Fd, Bytes.constData() + Done, size_t(Bytes.size() - Done));
        if (N > 0) {
            // A write may take only part: if 4 of 10 bytes went out, the next one starts at offset
            // 4.
            Done += int(N);
            continue;
        }
        if (N < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd P{Fd, POLLOUT, 0};
        if (::poll(&P, 1, RoomMs) <= 0)
            return false;
    }
    return true;
}
