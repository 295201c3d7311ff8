#pragma once

#include "tools/devsim/SimRecords.h"

#include <QByteArray>
#include <QList>

/// What the fault proxy does to the replies of the requests it picks.
///
///     TProxyFault::Tear("#R ZBR-5", 3, 2700)       // "#12", 2.7 s of silence, "3\r\n"
///     TProxyFault::Delay("#R", 3000).Skipping(4)   // the 5th read's reply comes 3 s late
///     TProxyFault::Prefix("#FR", "\x01zz")          // line noise ahead of the "#"
///     TProxyFault::Replace("#W", "#ERROR 3\r\n").Skipping(4)   // the 5th write looks refused
///                                                              // (the device took it)
///     TProxyFault::Replace("#R", "#7\r\n").TornAt(1, 2700)       // "#", silence, "7\r\n"
///
/// A request is picked by the start of its frame as the link writes it, carriage return
/// included ("#R ZBR-5\r" picks that one read, "#R ZBR-5" also ZBR-50; "#W": encrypted
/// writes show nothing more); Skip lets that many picked requests pass untouched first,
/// Count says how many replies after them are faulted (-1: all).
struct TProxyFault {
    enum class TKind : int {
        Tear,   ///< At bytes of the reply, then DelayMs of silence, then the rest
        Delay,  ///< the whole reply after DelayMs
        Prefix, ///< Garbage, then the reply
        Whole,  ///< the reply as it is (with Instead: the reply replaced)
    };

    TKind Kind = TKind::Whole;
    QByteArray Match; ///< start of the requests picked; empty: every request
    int Skip = 0;
    int Count = 1;
    int At = 1;
    int DelayMs = 0;
    QByteArray Garbage;
    QByteArray Instead; ///< replaces the device's reply before the rest is done to it

    static TProxyFault Tear(const QByteArray &Match, int At, int PauseMs);
    static TProxyFault Delay(const QByteArray &Match, int Ms);
    static TProxyFault Prefix(const QByteArray &Match, const QByteArray &Garbage);
    static TProxyFault Replace(const QByteArray &Match, const QByteArray &Reply);
    TProxyFault Skipping(int N) const;
    TProxyFault Times(int N) const;
    /// The same reply (the replacement, if any), torn as Tear tears it.
    TProxyFault TornAt(int At, int PauseMs) const;

    /// The device's reply (with its line end) as the fault puts it on the wire: the
    /// writes, each with the pause before it.
    QList<TSimChunk> Shape(const QByteArray &Reply) const;
};
