/*
 * Builds reply faults and turns a device's reply into the timed writes that carry the fault. The
 * static makers fill in one kind each, and the const modifiers return altered copies, so calls
 * chain without changing the original. Shape reads the result; Match, Skip and Count are only
 * stored here, so its caller has to apply them first.
 */
#include "tools/devsim/ProxyFault.h"

TProxyFault TProxyFault::Tear(const QByteArray &Match, int At, int PauseMs)
{
    TProxyFault F;
    F.Kind = TKind::Tear;
    F.Match = Match;
    F.At = At;
    F.DelayMs = PauseMs;
    return F;
}

TProxyFault TProxyFault::Delay(const QByteArray &Match, int Ms)
{
    TProxyFault F;
    F.Kind = TKind::Delay;
    F.Match = Match;
    F.DelayMs = Ms;
    return F;
}

TProxyFault TProxyFault::Prefix(const QByteArray &Match, const QByteArray &Garbage)
{
    TProxyFault F;
    F.Kind = TKind::Prefix;
    F.Match = Match;
    F.Garbage = Garbage;
    return F;
}

TProxyFault TProxyFault::Replace(const QByteArray &Match, const QByteArray &Reply)
{
    TProxyFault F;
    F.Kind = TKind::Whole;
    F.Match = Match;
    F.Instead = Reply;
    return F;
}

TProxyFault TProxyFault::Skipping(int N) const
{
    TProxyFault F = *this;
    F.Skip = N;
    return F;
}

TProxyFault TProxyFault::Times(int N) const
{
    TProxyFault F = *this;
    F.Count = N;
    return F;
}

TProxyFault TProxyFault::TornAt(int Cut, int PauseMs) const
{
    TProxyFault F = *this;
    F.Kind = TKind::Tear;
    F.At = Cut;
    F.DelayMs = PauseMs;
    return F;
}

QList<TSimChunk> TProxyFault::Shape(const QByteArray &Reply) const
{
    const QByteArray R = Instead.isEmpty() ? Reply : Instead;
    switch (Kind) {
    case TKind::Tear: {
        // Clamped so that both parts exist for every At: with "#7\r\n" (4 bytes), At 9 becomes 4,
        // which sends the whole reply first and an empty chunk after DelayMs.
        const int Cut = qBound(0, At, int(R.size()));
        return {TSimChunk{R.left(Cut), 0}, TSimChunk{R.mid(Cut), DelayMs}};
    }
    case TKind::Delay:
        return {TSimChunk{R, DelayMs}};
    case TKind::Prefix:
        return {TSimChunk{Garbage + R, 0}};
    case TKind::Whole:
        break;
    }
    return {TSimChunk{R, 0}};
}
