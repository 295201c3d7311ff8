#pragma once

// Schema files made to hurt a loader: command names that all share one value of the plain
// unkeyed FNV-1a hash over UTF-16 units (an index keyed by that hash piles them into one
// chain), names of the same shape that share nothing, and ranges below a level without
// instances. They are large, so tests, the fuzz inputs and the benchmark make them here.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace HostileSchemas {

constexpr uint kFnvBasis = 2166136261u;
constexpr uint kFnvPrime = 16777619u;
/// Characters of every block: letters and digits, which any schema reader takes as they are.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kAlphabetSize = int(sizeof(kAlphabet)) - 1;
constexpr int kBlockChars = 4;

inline uint Fnv1a(uint Hash, const QString &Text)
{
    for (const QChar Ch : Text)
        Hash = (Hash ^ Ch.unicode()) * kFnvPrime;
    return Hash;
}

/// The block of 4 characters numbered N (0 <= N < 62^4).
inline QString block(int N)
{
    QString Out(kBlockChars, QLatin1Char('A'));
    for (int I = 0; I < kBlockChars; ++I, N /= kAlphabetSize)
        Out[I] = QLatin1Char(kAlphabet[N % kAlphabetSize]);
    return Out;
}

/// Count names sharing one FNV-1a value. Two blocks that lead from one state to the same
/// state are found by the birthday bound (some 80,000 tries for 32 bits); a chain of 17
/// such pairs spells 2^17 names of 68 characters, all ending in the same state.
inline QStringList FnvCollidingNames(int Count)
{
    QVector<QPair<QString, QString>> Pairs;
    uint State = kFnvBasis;
    for (int Have = 1; Have < Count; Have *= 2) {
        QHash<uint, int> Seen;
        Seen.reserve(1 << 18);
        for (int N = 0;; ++N) {
            const uint Next = Fnv1a(State, block(N));
            const auto It = Seen.constFind(Next);
            if (It != Seen.constEnd()) {
                Pairs.append({block(It.value()), block(N)});
                State = Next;
                break;
            }
            Seen.insert(Next, N);
        }
    }
    QStringList Names;
    Names.reserve(Count);
    for (int I = 0; I < Count; ++I) {
        QString Name;
        for (int P = 0; P < Pairs.size(); ++P)
            Name += (I >> P) & 1 ? Pairs.at(P).second : Pairs.at(P).first;
        Names << Name;
    }
    return Names;
}

/// Count distinct names of Length characters with nothing in common (a fixed pseudo-random walk).
inline QStringList PlainNames(int Count, int Length)
{
    QStringList Names;
    Names.reserve(Count);
    quint64 X = 0x9E3779B97F4A7C15ull;
    for (int I = 0; I < Count; ++I) {
        QString Name(Length, QLatin1Char('A'));
        for (int C = 0; C < Length; ++C) {
            X ^= X << 13;
            X ^= X >> 7;
            X ^= X << 17;
            Name[C] = QLatin1Char(kAlphabet[X % kAlphabetSize]);
        }
        // The number keeps them distinct whatever the walk gives.
        const QString Number = QString::number(I);
        Name.replace(Length - Number.size(), Number.size(), Number);
        Names << Name;
    }
    return Names;
}

/// One top-level value per name, in the schema files' own form (UTF-8 with a byte-order mark).
inline QByteArray NamesSchema(const QStringList &Names)
{
    QByteArray Out("\xEF\xBB\xBF");
    Out.reserve(Names.size() * (Names.value(0).size() + 40));
    for (int I = 0; I < Names.size(); ++I) {
        Out += "[N" + QByteArray::number(I) + "]\nType=Int\nUSBName=";
        Out += Names.at(I).toLatin1();
        Out += '\n';
    }
    return Out;
}

/// A repeated level without instances ("Range" 1 to 0) and Sections ranges of Instances
/// each below it: nothing to build, everything to count.
inline QByteArray EmptyParentRangesSchema(int Sections, int Instances)
{
    QByteArray Out("\xEF\xBB\xBF[P#]\nRange=1|0\n");
    for (int S = 0; S < Sections; ++S) {
        const QByteArray Level = "Q" + QByteArray::number(S) + "#";
        Out += "[P#-" + Level + "]\nRange=1|" + QByteArray::number(Instances) + "\n";
        Out += "[P#-" + Level + "-V]\nType=Int\nUSBName=V\n";
    }
    return Out;
}

} // namespace HostileSchemas
