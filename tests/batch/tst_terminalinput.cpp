// The batch modes' password line on a real pseudo-terminal: nothing typed is shown while it
// is read, the terminal is as it was afterwards, and input that is no terminal is read as
// it comes, without a prompt.
#include "batch/TerminalInput.h"

#include <QtTest>

#include <future>
#include <iostream>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 5000;

/// Standard input (and error) put on a pseudo-terminal's far side, or on a pipe, for as long
/// as this lives.
class TStdinOn {
public:
    TStdinOn(int Fd, int ErrFd)
        : SavedIn(::dup(STDIN_FILENO)), SavedErr(::dup(STDERR_FILENO))
    {
        ::dup2(Fd, STDIN_FILENO);
        ::dup2(ErrFd, STDERR_FILENO);
    }
    ~TStdinOn()
    {
        std::cin.clear();
        ::dup2(SavedIn, STDIN_FILENO);
        ::dup2(SavedErr, STDERR_FILENO);
        ::close(SavedIn);
        ::close(SavedErr);
    }
    TStdinOn(const TStdinOn &) = delete;
    TStdinOn &operator=(const TStdinOn &) = delete;

private:
    const int SavedIn;
    const int SavedErr;
};

bool echoOn(int Fd)
{
    termios T{};
    return ::tcgetattr(Fd, &T) == 0 && (T.c_lflag & ECHO) != 0;
}

/// What the near side has to read now.
QByteArray drain(int Fd)
{
    QByteArray All;
    char Buf[256];
    for (;;) {
        const ssize_t N = ::read(Fd, Buf, sizeof Buf);
        if (N <= 0)
            return All;
        All.append(Buf, int(N));
    }
}

} // namespace

class TestTerminalInput : public QObject {
    Q_OBJECT

private slots:
    void terminalShowsNothingTypedAndIsRestored()
    {
        int Master = -1;
        int Slave = -1;
        QCOMPARE(::openpty(&Master, &Slave, nullptr, nullptr, nullptr), 0);
        ::fcntl(Master, F_SETFL, ::fcntl(Master, F_GETFL) | O_NONBLOCK);
        QVERIFY(echoOn(Slave));

        QString Line;
        {
            TStdinOn Redirect(Slave, Slave);
            auto Read = std::async(std::launch::async, [] { return ReadLineWithoutEcho(QStringLiteral("Пароль: ")); });
            // Typed only once the echo is off: what came before would be flushed with it.
            QVERIFY(QTest::qWaitFor([&] { return !echoOn(Slave); }, kWaitMs));
            const QByteArray Typed("s3cret\n");
            QCOMPARE(::write(Master, Typed.constData(), size_t(Typed.size())), ssize_t(Typed.size()));
            QCOMPARE(Read.wait_for(std::chrono::milliseconds(kWaitMs)), std::future_status::ready);
            Line = Read.get();
        }
        QCOMPARE(Line, QStringLiteral("s3cret"));
        QVERIFY(echoOn(Slave));
        const QByteArray Shown = drain(Master);
        QVERIFY(Shown.contains(QStringLiteral("Пароль: ").toUtf8()));
        QVERIFY2(!Shown.contains("s3cret"), Shown.constData());
        ::close(Master);
        ::close(Slave);
    }

    void pipeIsReadWithoutPrompt()
    {
        int In[2];
        int Err[2];
        QCOMPARE(::pipe(In), 0);
        QCOMPARE(::pipe(Err), 0);
        ::fcntl(Err[0], F_SETFL, ::fcntl(Err[0], F_GETFL) | O_NONBLOCK);
        const QByteArray Given("  1234  \nrest\n");
        QCOMPARE(::write(In[1], Given.constData(), size_t(Given.size())), ssize_t(Given.size()));
        ::close(In[1]);
        QString Line;
        {
            TStdinOn Redirect(In[0], Err[1]);
            Line = ReadLineWithoutEcho(QStringLiteral("Пароль: "));
        }
        QCOMPARE(Line, QStringLiteral("1234"));
        QCOMPARE(drain(Err[0]), QByteArray());
        for (int Fd : {In[0], Err[0], Err[1]})
            ::close(Fd);
    }
};

QTEST_GUILESS_MAIN(TestTerminalInput)
#include "tst_terminalinput.moc"
