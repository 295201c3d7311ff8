// Runs a fuzz target's body over the files it is given (seed corpus and the inputs that
// once crashed or hung), so that the ordinary test suite replays them with any compiler.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size);
extern "C" int LLVMFuzzerInitialize(int *Argc, char ***Argv) __attribute__((weak));

namespace {

QStringList inputsOf(const QString &Path)
{
    const QFileInfo Info(Path);
    if (!Info.isDir())
        return {Path};
    QStringList Files;
    const QFileInfoList Entries = QDir(Path).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &Entry : Entries)
        Files << Entry.filePath();
    return Files;
}

} // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    int Count = 0;
    for (int I = 1; I < argc; ++I) {
        for (const QString &File : inputsOf(QString::fromLocal8Bit(argv[I]))) {
            QFile F(File);
            if (!F.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(File));
                return 1;
            }
            const QByteArray Bytes = F.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(Bytes.constData()), size_t(Bytes.size()));
            ++Count;
        }
    }
    std::printf("%d inputs replayed\n", Count);
    return Count > 0 ? 0 : 1;
}
