// A configuration file's bytes as the program reads them back: refused whole, or read
// within its bounds, and what it holds checked against the schema of its model.
#include "fuzz/FuzzInput.h"
#include "model/CmdIndex.h"
#include "model/ConfigFile.h"
#include "model/ConfigValues.h"
#include "model/ParamNode.h"
#include "model/SchemaLoader.h"

namespace {

TParamNode Roots[5];
TCmdIndex Indices[5];

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    for (int Type = 1; Type <= 4; ++Type)
        LoadDeviceSchema(Roots[Type], Type, &Indices[Type]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QByteArray Bytes(reinterpret_cast<const char *>(Data), int(Size));
    TConfigFile File;
    QString Error;
    if (!TConfigFile::FromJson(Bytes, File, &Error)) {
        FUZZ_CHECK(!Error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(File.Values.size() <= TConfigFile::kMaxValues);
    for (const QString &V : File.Values)
        FUZZ_CHECK(V.size() <= TConfigFile::kMaxValueChars);

    // What the program writes it reads back the same.
    TConfigFile Back;
    FUZZ_CHECK(TConfigFile::FromJson(File.ToJson(), Back, &Error));
    FUZZ_CHECK(Back.Values == File.Values && Back.DvcType == File.DvcType && Back.Serial == File.Serial);

    for (int Type = 0; Type <= 5; ++Type)
        FileMismatch(File, Type);
    FileWarnings(File, QStringLiteral("00042"), QStringLiteral("1.00"));
    if (File.DvcType < 1 || File.DvcType > 4)
        return 0;
    for (auto It = File.Values.constBegin(); It != File.Values.constEnd(); ++It) {
        const TParamNode *Node = Indices[File.DvcType].Find(It.key());
        if (!Node)
            continue;
        if (IsAcceptableValue(*Node, It.value()))
            ShownValue(*Node, It.value());
    }
    NamesToRead(Roots[File.DvcType]);
    return 0;
}
