#include "Sounds.h"

#include <QtEndian>

#include <cmath>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;
// Long enough a fade at both ends that no sound starts or stops with a click.
constexpr double kEdgeFadeS = 0.004;

/// One note: a sine with a few soft harmonics under an attack and exponential decay.
struct TNote {
    double StartS;
    double Hz;
    double LengthS;
    double Level;        ///< 0…1 of full scale
    double AttackS;
    double DecayPerS;    ///< exponential decay rate
    double Harmonic2 = 0.0;
    double Harmonic3 = 0.0;
};

std::vector<double> render(const std::vector<TNote> &Notes, double TotalS)
{
    const int Count = static_cast<int>(TotalS * kRate);
    std::vector<double> Out(static_cast<size_t>(Count), 0.0);
    for (const TNote &N : Notes) {
        const int First = static_cast<int>(N.StartS * kRate);
        const int Length = static_cast<int>(N.LengthS * kRate);
        for (int I = 0; I < Length && First + I < Count; ++I) {
            const double T = I / kRate;
            double Env = std::exp(-N.DecayPerS * T);
            if (T < N.AttackS)
                Env *= 0.5 - 0.5 * std::cos(kPi * T / N.AttackS);
            const double Tail = N.LengthS - T;
            if (Tail < kEdgeFadeS)
                Env *= 0.5 - 0.5 * std::cos(kPi * Tail / kEdgeFadeS);
            const double W = 2.0 * kPi * N.Hz * T;
            const double V = std::sin(W) + N.Harmonic2 * std::sin(2.0 * W) + N.Harmonic3 * std::sin(3.0 * W);
            Out[static_cast<size_t>(First + I)] += N.Level * Env * V / (1.0 + N.Harmonic2 + N.Harmonic3);
        }
    }
    // The whole sound fades in and out too, so its first and last samples are silent.
    const int Fade = static_cast<int>(kEdgeFadeS * kRate);
    for (int I = 0; I < Fade && I < Count; ++I) {
        const double G = 0.5 - 0.5 * std::cos(kPi * I / Fade);
        Out[static_cast<size_t>(I)] *= G;
        Out[static_cast<size_t>(Count - 1 - I)] *= G;
    }
    return Out;
}

QByteArray toPcm(const std::vector<double> &Mono)
{
    QByteArray Pcm(static_cast<int>(Mono.size() * 4), '\0');
    auto *P = reinterpret_cast<uchar *>(Pcm.data());
    for (size_t I = 0; I < Mono.size(); ++I) {
        const double Clamped = std::max(-1.0, std::min(1.0, Mono[I]));
        const auto S = static_cast<qint16>(std::lround(Clamped * 32000.0));
        qToLittleEndian<qint16>(S, P + 4 * I);
        qToLittleEndian<qint16>(S, P + 4 * I + 2);
    }
    return Pcm;
}

} // namespace

namespace Sounds {

QByteArray Switch()
{
    // A soft wooden click: a short high note with a low body.
    return toPcm(render({{0.0, 1760.0, 0.045, 0.45, 0.002, 90.0, 0.2},
                         {0.0, 660.0, 0.05, 0.25, 0.002, 70.0}},
                        0.055));
}

QByteArray Cmd()
{
    // Two quick rising notes.
    return toPcm(render({{0.0, 880.0, 0.07, 0.4, 0.004, 30.0, 0.15},
                         {0.06, 1318.5, 0.09, 0.4, 0.004, 30.0, 0.15}},
                        0.16));
}

QByteArray Tick()
{
    // Barely there: a slider detent.
    return toPcm(render({{0.0, 2637.0, 0.022, 0.3, 0.001, 160.0}}, 0.025));
}

QByteArray Error()
{
    // Two falling low notes, warm rather than harsh.
    return toPcm(render({{0.0, 392.0, 0.16, 0.5, 0.008, 8.0, 0.3, 0.12},
                         {0.15, 311.1, 0.24, 0.5, 0.008, 9.0, 0.3, 0.12}},
                        0.4));
}

QByteArray Event()
{
    // A bright two-note chime.
    return toPcm(render({{0.0, 1318.5, 0.3, 0.38, 0.003, 11.0, 0.25, 0.05},
                         {0.11, 1975.5, 0.34, 0.32, 0.003, 10.0, 0.2, 0.04}},
                        0.46));
}

} // namespace Sounds
