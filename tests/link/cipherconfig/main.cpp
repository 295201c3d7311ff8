// Prints the encrypted text of one write to a Pelkan with the installer password "abc"
// (key without the serial number), as the configured cipher values make it.
#include "link/PacketParser.h"

#include <cstdio>

int main()
{
    TDvcSelInfo DI;
    DI.DvcType = DvcModel::Pelkan;
    DI.Password = QStringLiteral("abc");
    DI.Number = QStringLiteral("00042");
    TPacketParser Parser(true);
    Parser.SetDevice(DI);
    std::printf("%s\n", qPrintable(Parser.Encrypt(QStringLiteral("ZBR-5 1"), false)));
    return 0;
}
