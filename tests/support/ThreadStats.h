#pragma once

// What the scheduler counts for the threads of a process, by thread name: how often they
// went to sleep and woke again. Read from /proc, so it holds for this process and for a
// program started apart alike.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

/// Voluntary context switches (waits that ended) of the threads of process Pid named Name
/// (Qt names a thread after its class, "TBTThread"), summed; -1 when there is none.
inline qint64 ThreadWakeUps(qint64 Pid, const QByteArray &Name)
{
    const QString Tasks = QStringLiteral("/proc/%1/task/").arg(Pid);
    qint64 Sum = -1;
    for (const QString &Tid : QDir(Tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile Comm(Tasks + Tid + QStringLiteral("/comm"));
        QFile Status(Tasks + Tid + QStringLiteral("/status"));
        if (!Comm.open(QIODevice::ReadOnly) || Comm.readAll().trimmed() != Name || !Status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &Line : Status.readAll().split('\n')) {
            if (Line.startsWith("voluntary_ctxt_switches:"))
                Sum = qMax<qint64>(Sum, 0) + Line.mid(Line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return Sum;
}
