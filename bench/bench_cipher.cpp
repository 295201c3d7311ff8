// Packet encryption of a typical write and decryption of a reply, and the block cipher under
// them beside OpenSSL's AES-128-CBC (EVP) on the same buffers with the same key and
// initialisation vector, set up anew for every message as the link does: the floor of what
// any implementation of the cipher costs here.
#include "bench/Figures.h"
#include "link/Aes128.h"
#include "link/DvcSelInfo.h"
#include "link/PacketParser.h"

#ifdef KORVISA_BENCH_OPENSSL
#include <openssl/evp.h>
#endif

#include <string>

namespace {

TDvcSelInfo pelkan()
{
    TDvcSelInfo DI;
    DI.DvcType = 4;
    DI.Number = QStringLiteral("00042");
    DI.Password = QStringLiteral("1234");
    return DI;
}

const TAes128::TBlock kKey = {'1', '2', '3', '4', '1', '2', '3', '4', '1', '2', '3', '4', '1', '2', '3', '4'};
const TAes128::TBlock kIv = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

/// A buffer of whole blocks: a write frame's 16 bytes, a reply's 32, a 4 KiB run.
QByteArray buffer(int Bytes)
{
    QByteArray B(Bytes, '\0');
    for (int I = 0; I < Bytes; ++I)
        B[I] = char(I * 7 + 3);
    return B;
}

constexpr int kSizes[] = {16, 32, 4096};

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

namespace {
/// One message through our cipher: set up with the key and vector, then CBC over the buffer.
void ourBench(benchmark::State &State, bool Encrypt)
{
    const QByteArray In = buffer(int(State.range(0)));
    TAes128 Cipher;
    for (auto _ : State) {
        QByteArray Data = In;
        Cipher.Init(kKey, kIv);
        if (Encrypt)
            Cipher.EncryptCbc(Data);
        else
            Cipher.DecryptCbc(Data);
        benchmark::DoNotOptimize(Data.data());
    }
    State.SetBytesProcessed(State.iterations() * State.range(0));
}
} // namespace

static void BM_OurAesCbcEncrypt(benchmark::State &State)
{
    ourBench(State, true);
}
BENCHMARK(BM_OurAesCbcEncrypt)->Arg(16)->Arg(32)->Arg(4096);

static void BM_OurAesCbcDecrypt(benchmark::State &State)
{
    ourBench(State, false);
}
BENCHMARK(BM_OurAesCbcDecrypt)->Arg(16)->Arg(32)->Arg(4096);

#ifdef KORVISA_BENCH_OPENSSL
namespace {
/// One message through EVP: context set up with the key and vector, no padding, one update.
void evpMessage(EVP_CIPHER_CTX *Ctx, bool Encrypt, const QByteArray &In, QByteArray &Out)
{
    int Len = 0;
    int Tail = 0;
    EVP_CipherInit_ex(Ctx, EVP_aes_128_cbc(), nullptr, kKey.data(), kIv.data(), Encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(Ctx, 0);
    auto *Dst = reinterpret_cast<unsigned char *>(Out.data());
    EVP_CipherUpdate(Ctx, Dst, &Len, reinterpret_cast<const unsigned char *>(In.constData()), In.size());
    EVP_CipherFinal_ex(Ctx, Dst + Len, &Tail);
}

void evpBench(benchmark::State &State, bool Encrypt)
{
    const QByteArray In = buffer(int(State.range(0)));
    EVP_CIPHER_CTX *Ctx = EVP_CIPHER_CTX_new();
    for (auto _ : State) {
        QByteArray Out(In.size(), '\0');
        evpMessage(Ctx, Encrypt, In, Out);
        benchmark::DoNotOptimize(Out.data());
    }
    EVP_CIPHER_CTX_free(Ctx);
    State.SetBytesProcessed(State.iterations() * State.range(0));
}
} // namespace

static void BM_OpenSslAesCbcEncrypt(benchmark::State &State)
{
    evpBench(State, true);
}
BENCHMARK(BM_OpenSslAesCbcEncrypt)->Arg(16)->Arg(32)->Arg(4096);

static void BM_OpenSslAesCbcDecrypt(benchmark::State &State)
{
    evpBench(State, false);
}
BENCHMARK(BM_OpenSslAesCbcDecrypt)->Arg(16)->Arg(32)->Arg(4096);
#endif

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    TFigureReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);

    std::printf("\n");
    const double Evp16 = Reporter.SecondsOf("BM_OpenSslAesCbcEncrypt/16");
    PrintFigureWithPeer("cipher_frame_encrypt_write", Reporter.SecondsOf("BM_EncryptWrite") * 1e6,
                        "cipher_frame_encrypt_write_floor_openssl_evp_same_16_bytes", Evp16 * 1e6, "us");
    PrintFigureWithPeer("cipher_frame_decrypt_reply", Reporter.SecondsOf("BM_DecryptReply") * 1e6,
                        "cipher_frame_decrypt_reply_floor_openssl_evp_same_32_bytes",
                        Reporter.SecondsOf("BM_OpenSslAesCbcDecrypt/32") * 1e6, "us");
    for (const char *Way : {"Encrypt", "Decrypt"}) {
        for (const int Size : kSizes) {
            const std::string Arg = "/" + std::to_string(Size);
            const std::string Name = std::string("aes128_cbc_") + (Way[0] == 'E' ? "encrypt_" : "decrypt_")
                + std::to_string(Size) + "_bytes";
            PrintFigureWithPeer(Name, Reporter.SecondsOf(std::string("BM_OurAesCbc") + Way + Arg) * 1e6,
                                Name + "_floor_openssl_evp",
                                Reporter.SecondsOf(std::string("BM_OpenSslAesCbc") + Way + Arg) * 1e6, "us");
        }
    }
    benchmark::Shutdown();
    return 0;
}
