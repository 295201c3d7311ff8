// schemadump <device type 1..4>: loads the built-in schema through the program's loader and
// prints one line per node, depth-first: indentation, name, type, command name, caption.

#include "model/ParamNames.h"
#include "model/SchemaLoader.h"

#include "link/QtCompat.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

namespace {

// Prints the node before its children and each child's whole subtree before the next sibling;
// every level adds two spaces, so Depth 3 indents by six.
void dumpNode(QTextStream &Out, const TParamNode &Node, int Depth)
{
    Out << QString(Depth * 2, QLatin1Char(' ')) << Node.Name << '\t' << ParamTypeKeyword(Node.Type)
        << '\t' << CommandName(Node) << '\t' << DisplayCaption(Node) << '\n';
    for (const TParamNode *Child : Node.Children)
        dumpNode(Out, *Child, Depth + 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication App(argc, argv);
    QTextStream Out(stdout);
    QTextStream Err(stderr);
    SetUtf8(Out);
    SetUtf8(Err);

    const QStringList Args = QCoreApplication::arguments();
    bool Ok = false;
    // Ok stays false when the argument is missing, surplus or not a number, so all three cases end
    // in the usage text.
    const int DvcType = Args.size() == 2 ? Args.at(1).toInt(&Ok) : 0;
    // A number is accepted only if it has a schema file name, so no range is repeated here.
    if (!Ok || SchemaFileName(DvcType).isEmpty()) {
        Err << "usage: schemadump <device type: 1 Ramsel, 2 Tivor-II, 3 Nemba-III, 4 Pelkan>\n";
        return 2;
    }

    TParamNode Root;
    const int Sections = LoadDeviceSchema(Root, DvcType);
    // Root is just the container: its children are printed at depth 0 and Root gets no line.
    for (const TParamNode *Child : Root.Children)
        dumpNode(Out, *Child, 0);
    Out << "sections=" << Sections << " nodes=" << CountNodes(Root) << '\n';
    return 0;
}
