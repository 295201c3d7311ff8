// Writes the large schema inputs that once cost the loader minutes into the folder given:
// 99,999 command names sharing one unkeyed hash value, and 4,000 ranges of 10,000 below a
// level without instances. The fuzz replay of the schema target reads them as regressions;
// they are made here rather than kept in the tree, being megabytes.
#include "tests/support/HostileSchemas.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

bool writeInput(const QDir &Dir, const QString &Name, const QByteArray &Bytes)
{
    QFile F(Dir.filePath(Name));
    if (F.open(QIODevice::WriteOnly | QIODevice::Truncate) && F.write(Bytes) == Bytes.size())
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(F.fileName()));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir Dir(QString::fromLocal8Bit(argv[1]));
    if (!Dir.mkpath(QStringLiteral(".")))
        return 1;
    const bool Ok = writeInput(Dir, QStringLiteral("colliding-names-99999.ini"),
                               HostileSchemas::NamesSchema(HostileSchemas::FnvCollidingNames(99999)))
        && writeInput(Dir, QStringLiteral("empty-parent-ranges-4000x10000.ini"),
                      HostileSchemas::EmptyParentRangesSchema(4000, 10000));
    return Ok ? 0 : 1;
}
