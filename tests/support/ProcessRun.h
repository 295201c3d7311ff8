#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

/// How a child program ended: its exit code (-1 when it crashed, did not start or was
/// stopped at the time limit) and what it wrote.
struct TProcessRun {
    int Code = -1;
    QByteArray Out;
    QByteArray Err;
};

/// The environment of this process without a display (no DISPLAY, no WAYLAND_DISPLAY): Qt's
/// platform offscreen when Offscreen, else none named, so a program that wanted a display
/// would fail.
inline QProcessEnvironment HeadlessEnvironment(bool Offscreen)
{
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.remove(QStringLiteral("DISPLAY"));
    Env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (Offscreen)
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    else
        Env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return Env;
}

/// Starts Program with Args in Env. Stdin, when not null, is written to its standard input;
/// standard input is closed then in any case.
inline void StartChild(QProcess &P, const QString &Program, const QStringList &Args,
                       const QProcessEnvironment &Env = QProcessEnvironment::systemEnvironment(),
                       const QByteArray &Stdin = QByteArray())
{
    P.setProcessEnvironment(Env);
    P.start(Program, Args);
    if (!Stdin.isNull())
        P.write(Stdin);
    P.closeWriteChannel();
}

/// Waits for a started child to end, stopping it after TimeoutMs.
inline TProcessRun WaitToEnd(QProcess &P, int TimeoutMs)
{
    TProcessRun R;
    if (!P.waitForFinished(TimeoutMs)) {
        P.kill();
        P.waitForFinished();
        return R;
    }
    if (P.exitStatus() == QProcess::NormalExit)
        R.Code = P.exitCode();
    R.Out = P.readAllStandardOutput();
    R.Err = P.readAllStandardError();
    return R;
}

/// Runs Program with Args in Env to its end, stopping it after TimeoutMs (StartChild,
/// WaitToEnd).
inline TProcessRun RunToEnd(const QString &Program, const QStringList &Args, int TimeoutMs,
                            const QProcessEnvironment &Env = QProcessEnvironment::systemEnvironment(),
                            const QByteArray &Stdin = QByteArray())
{
    QProcess P;
    StartChild(P, Program, Args, Env, Stdin);
    return WaitToEnd(P, TimeoutMs);
}
