// The schema loader on any bytes a file can hold: it must refuse or build a bounded tree,
// quickly, never crash.
#include "fuzz/FuzzInput.h"
#include "model/CmdIndex.h"
#include "model/ParamNames.h"
#include "model/ParamNode.h"
#include "model/SchemaLoader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> Dir;
int Serial = 0;

/// Every command name of the tree leads the index to a node of that name.
void checkIndex(const TParamNode &Node, const TCmdIndex &Index)
{
    for (const TParamNode *Child : Node.Children) {
        const QString Name = CommandName(*Child);
        if (!Name.isEmpty()) {
            const TParamNode *Found = Index.Find(Name);
            FUZZ_CHECK(Found && CommandName(*Found) == Name);
        }
        checkIndex(*Child, Index);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (!Dir)
        Dir = std::make_unique<QTemporaryDir>();
    // A new name each time: the INI reader caches what it read by file name.
    const QString Path = Dir->filePath(QStringLiteral("s%1.ini").arg(++Serial));
    {
        QFile F(Path);
        FUZZ_CHECK(F.open(QIODevice::WriteOnly));
        F.write(reinterpret_cast<const char *>(Data), qint64(Size));
    }
    TParamNode Root;
    TCmdIndex Index;
    QString Error;
    const int Sections = LoadSchemaFile(Root, Path, &Index, &Error);
    const int Nodes = CountNodes(Root);
    FUZZ_CHECK(Nodes <= kMaxSchemaNodes);
    FUZZ_CHECK(Sections > 0 || Nodes == 0);
    checkIndex(Root, Index);
    SchemaDefaultsFromFile(Path);
    QFile::remove(Path);
    return 0;
}
