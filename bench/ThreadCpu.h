#pragma once

// CPU time of each thread of this process, for figures of where an idle program's time
// goes. The scheduler's own count is in nanoseconds, where the clock-tick counts of
// /proc/.../stat are 10 ms steps, as coarse as 0.1 % of a 10 s measurement.

#include <QDir>
#include <QFile>
#include <QString>

#include <map>
#include <string>
#include <unistd.h>

/// CPU seconds of each thread, by thread name ("TUSBThread"), the main thread as "gui";
/// threads of one name are summed.
inline std::map<std::string, double> ThreadCpuSeconds()
{
    std::map<std::string, double> Out;
    const QString Self = QString::number(getpid());
    const QString Tasks = QStringLiteral("/proc/self/task/");
    for (const QString &Tid : QDir(Tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile Sched(Tasks + Tid + QStringLiteral("/schedstat"));
        QFile Comm(Tasks + Tid + QStringLiteral("/comm"));
        if (!Sched.open(QIODevice::ReadOnly) || !Comm.open(QIODevice::ReadOnly))
            continue;
        const double Cpu = Sched.readAll().split(' ').first().toDouble() / 1e9;
        // One word, as a figure's name must be.
        const std::string Name = Tid == Self ? "gui" : Comm.readAll().trimmed().replace(' ', '_').toStdString();
        Out[Name] += Cpu;
    }
    return Out;
}

/// Per cent of one core that each thread spent between two ThreadCpuSeconds.
inline std::map<std::string, double> ThreadCpuShares(const std::map<std::string, double> &Before,
                                                     const std::map<std::string, double> &After, double Seconds)
{
    std::map<std::string, double> Out;
    for (const auto &T : After) {
        const auto Was = Before.find(T.first);
        Out[T.first] = (T.second - (Was == Before.end() ? 0.0 : Was->second)) / Seconds * 100.0;
    }
    return Out;
}
