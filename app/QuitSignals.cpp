/*
 * Carries SIGINT and SIGTERM from signal context into the Qt event loop. The constructor opens the
 * socket pair, publishes its write end and sets up the notifier before it installs the handlers,
 * so the handler has somewhere to write from its first call. Its byte wakes OnSignalled(), which
 * drains the pair and quits.
 */
#include "app/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>

#include <sys/socket.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

std::atomic<int> WriteFd{-1};
struct sigaction Previous[std::size(kSignals)];

void onSignal(int)
{
    // write() may change errno, which the interrupted code could be about to read, so it is put
    // back afterwards.
    const int Saved = errno;
    const char Byte = 1;
    // Non-blocking: when the pair is full, a quit is already on its way.
    const ssize_t Written = ::write(WriteFd.load(), &Byte, 1);
    static_cast<void>(Written);
    errno = Saved;
}

} // namespace
#endif

TQuitSignals::TQuitSignals(QObject *Parent) : QObject(Parent)
{
#ifdef Q_OS_UNIX
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, Fds) != 0)
        return;
    WriteFd = Fds[0];
    Notifier = new QSocketNotifier(Fds[1], QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, &TQuitSignals::OnSignalled);

    struct sigaction Action = {};
    Action.sa_handler = onSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    for (size_t I = 0; I < std::size(kSignals); ++I)
        ::sigaction(kSignals[I], &Action, &Previous[I]);
#endif
}

TQuitSignals::~TQuitSignals()
{
#ifdef Q_OS_UNIX
    // Still -1 when socketpair() failed; no handlers were installed then, so there is nothing to
    // restore.
    if (Fds[0] < 0)
        return;
    // The old handlers go back first, so that later signals no longer reach onSignal() once its
    // descriptor is closed.
    for (size_t I = 0; I < std::size(kSignals); ++I)
        ::sigaction(kSignals[I], &Previous[I], nullptr);
    WriteFd = -1;
    delete Notifier;
    ::close(Fds[0]);
    ::close(Fds[1]);
#endif
}

void TQuitSignals::OnSignalled()
{
#ifdef Q_OS_UNIX
    char Bytes[16];
    // Several pending bytes lead to one quit; the non-blocking read ends the loop once the pair is
    // empty.
    while (::read(Fds[1], Bytes, sizeof Bytes) > 0) {
    }
#endif
    QCoreApplication::quit();
}
