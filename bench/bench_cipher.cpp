// Packet encryption of a typical write and decryption of a reply.
#include "link/DvcSelInfo.h"
#include "link/PacketParser.h"

#include <benchmark/benchmark.h>

namespace {
TDvcSelInfo pelkan()
{
    TDvcSelInfo DI;
    DI.DvcType = 4;
    DI.Number = QStringLiteral("00042");
    DI.Password = QStringLiteral("1234");
    return DI;
}
} // namespace

static void BM_EncryptWrite(benchmark::State &State)
{
    // The parser and the text are made before the loop, so the figure holds only the Encrypt
    // calls.
    TPacketParser Parser(true);
    Parser.SetDevice(pelkan());
    const QString Text = QStringLiteral("ZBR-5 2");
    for (auto _ : State)
        benchmark::DoNotOptimize(Parser.Encrypt(Text, true));
}
BENCHMARK(BM_EncryptWrite);

static void BM_DecryptReply(benchmark::State &State)
{
    // The input is encrypted once, ahead of the loop, by the parser that then decrypts it, so both
    // directions use the same device number and password.
    TPacketParser Parser(true);
    Parser.SetDevice(pelkan());
    // Decrypt is handed the text without its first character, which mid(1) drops.
    const QString Hex = Parser.Encrypt(QStringLiteral("\"Склад, 2 этаж\""), true).mid(1);
    for (auto _ : State)
        benchmark::DoNotOptimize(Parser.Decrypt(Hex, true));
}
BENCHMARK(BM_DecryptReply);

BENCHMARK_MAIN();
