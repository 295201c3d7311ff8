/*
 * Reads one line from standard input with the terminal's echo switched off by a scoped object. Its
 * constructor saves the terminal mode and clears the echo bit; its destructor puts the saved mode
 * back when the reading block is left. Input from a pipe or file is read the same way, without
 * prompt or mode change.
 */
#include "batch/TerminalInput.h"

#include <QtGlobal>

#include <cstdio>
#include <iostream>
#include <string>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace {

/// The echo of the terminal on standard input, off for as long as this lives; nothing
/// happens when standard input is not a terminal.
class TEchoOff {
public:
    TEchoOff()
    {
#if defined(Q_OS_WIN)
        Input = GetStdHandle(STD_INPUT_HANDLE);
        Terminal = Input != INVALID_HANDLE_VALUE && GetConsoleMode(Input, &Saved) != 0;
        if (Terminal)
            SetConsoleMode(Input, Saved & ~DWORD(ENABLE_ECHO_INPUT));
#else
        Terminal = isatty(STDIN_FILENO) != 0 && tcgetattr(STDIN_FILENO, &Saved) == 0;
        if (Terminal) {
            termios Quiet = Saved;
            Quiet.c_lflag &= ~tcflag_t(ECHO);
            // TCSAFLUSH also drops input typed but not yet read, so earlier keystrokes do not
            // become part of the answer.
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &Quiet);
        }
#endif
    }
    ~TEchoOff()
    {
        if (!Terminal)
            return;
#if defined(Q_OS_WIN)
        SetConsoleMode(Input, Saved);
#else
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &Saved);
#endif
    }
    TEchoOff(const TEchoOff &) = delete;
    TEchoOff &operator=(const TEchoOff &) = delete;

    bool Terminal = false;

private:
#if defined(Q_OS_WIN)
    HANDLE Input = INVALID_HANDLE_VALUE;
    DWORD Saved = 0;
#else
    termios Saved{};
#endif
};

} // namespace

QString ReadLineWithoutEcho(const QString &Prompt)
{
    std::string Line;
    {
        // Constructed before the prompt is written, so an answer typed at once stays hidden.
        TEchoOff Quiet;
        if (Quiet.Terminal) {
            std::fputs(Prompt.toUtf8().constData(), stderr);
            std::fflush(stderr);
        }
        std::getline(std::cin, Line);
        // The Return typed was not shown either.
        if (Quiet.Terminal)
            std::fputs("\n", stderr);
    }
    return QString::fromUtf8(Line.c_str()).trimmed();
}
