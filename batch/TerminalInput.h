#pragma once

#include <QString>

/// A line of standard input, trimmed. When standard input is a terminal the prompt goes to
/// standard error first and what is typed is not shown: the terminal's echo is off while the
/// line is read and back as it was afterwards. POSIX terminals and the Windows console.
QString ReadLineWithoutEcho(const QString &Prompt);
