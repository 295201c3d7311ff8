/*
 * Builds and queries a hash table that maps full command names to tree nodes without storing a
 * joined name. Build counts the codes to size the table, draws two hash keys and then walks the
 * tree depth-first, handing the instance number down to addBelow and add. Find hashes the name it
 * is given and probes linearly from that slot until it meets the name or an empty slot. The slots
 * keep pointers into the tree, so the nodes and their names must stay as they were while the index
 * is in use.
 */
#include "model/CmdIndex.h"

#include "model/ParamNames.h"
#include "model/SipHash.h"

#include <QRandomGenerator>

namespace {

/// A command name as its parts spell it: the code, and "-" and the number when there is
/// one ("ZBR", "5" spell "ZBR-5"), read without joining them.
struct TSpelled {
    const QString &Code;
    QStringView Number;

    int size() const { return Number.isEmpty() ? Code.size() : Code.size() + 1 + Number.size(); }
    QChar at(int I) const
    {
        if (I < Code.size())
            return Code.at(I);
        // For "ZBR" and "5", positions 0 to 2 come from the code, 3 is the dash and 4 is the first
        // character of the number.
        return I == Code.size() ? QLatin1Char('-') : Number.at(I - Code.size() - 1);
    }
};

bool sameSpelling(const TSpelled &A, const TSpelled &B)
{
    const int Size = A.size();
    if (B.size() != Size)
        return false;
    // Mostly both have the same code and number; then they compare as they stand.
    if (A.Code.size() == B.Code.size())
        return A.Code == B.Code && A.Number == B.Number;
    // Reached when the total length agrees but the split differs, as with "WDT-1" alone (code of
    // 5) against "WDT" with "1" (code of 3).
    for (int I = 0; I < Size; ++I)
        if (A.at(I) != B.at(I))
            return false;
    return true;
}

bool sameSpelling(const QString &Name, const TSpelled &S)
{
    if (S.Number.isEmpty())
        return Name == S.Code;
    const int Code = S.Code.size();
    // The length test comes first: it guarantees that Name has a character at position Code before
    // that character is read.
    return Name.size() == S.size() && Name.startsWith(S.Code) && Name.at(Code) == QLatin1Char('-')
        && QStringView(Name).mid(Code + 1) == S.Number;
}

int countCodes(const TParamNode &Node)
{
    // Nodes that share a name are counted separately, so the result is an upper bound for the
    // slots needed.
    int Count = Node.USBName.isEmpty() ? 0 : 1;
    for (const TParamNode *Child : Node.Children)
        Count += countCodes(*Child);
    return Count;
}

} // namespace

void TCmdIndex::Build(TParamNode &Root)
{
    Clear();
    const int Codes = countCodes(Root);
    if (Codes == 0)
        return;
    // Doubling until there are two slots per code keeps empty slots in the table, which is what
    // ends the probe loops. With 20 codes the size goes 16, 32, 64.
    int Size = 16;
    while (Size < 2 * Codes)
        Size *= 2;
    Slots.resize(Size);
    QRandomGenerator *Random = QRandomGenerator::global();
    // Both keys must be set before the first add, because the stored hashes depend on them.
    Key0 = Random->generate64();
    Key1 = Random->generate64();
    addBelow(Root, nullptr, QStringView());
}

void TCmdIndex::Clear()
{
    Slots.clear();
    Used = 0;
    Longest = 0;
}

// Find passes a whole name as Code with no number, while add passes the two parts. Both must feed
// the same units in the same order, dash included, or a lookup would start at the wrong slot.
quint64 TCmdIndex::nameHash(const QString &Code, QStringView Number) const
{
    TSipHash Hash(Key0, Key1);
    Hash.AddUnits(Code.constData(), Code.size());
    if (!Number.isEmpty()) {
        Hash.AddUnit(QLatin1Char('-'));
        Hash.AddUnits(Number.data(), Number.size());
    }
    return Hash.Value();
}

TParamNode *TCmdIndex::Find(const QString &Name) const
{
    if (Slots.isEmpty() || Name.isEmpty())
        return nullptr;
    const quint64 Hash = nameHash(Name, QStringView());
    const int Mask = Slots.size() - 1;
    for (int I = int(Hash & quint64(Mask));; I = (I + 1) & Mask) {
        const TSlot &Slot = Slots.at(I);
        // An empty slot proves the name absent: add would have taken it, and single entries are
        // never removed.
        if (!Slot.Node)
            return nullptr;
        if (Slot.Hash == Hash && sameSpelling(Name, TSpelled{Slot.Node->USBName, numberOf(Slot.NumberOwner)}))
            return Slot.Node;
    }
}

void TCmdIndex::addBelow(TParamNode &Node, const TParamNode *NumberOwner, QStringView Number)
{
    // The number is found once for the subtree it belongs to, not again for every code.
    for (TParamNode *Child : qAsConst(Node.Children)) {
        // A number in the child's own name replaces the inherited one, for the child's code and
        // for everything below it.
        const int Start = OwnNumberStart(Child->Name);
        const TParamNode *Owner = Start >= 0 ? Child : NumberOwner;
        const QStringView OwnerNumber = Start >= 0 ? QStringView(Child->Name).mid(Start) : Number;
        if (!Child->USBName.isEmpty())
            add(Child, Owner, OwnerNumber);
        if (!Child->Children.isEmpty())
            addBelow(*Child, Owner, OwnerNumber);
    }
}

void TCmdIndex::add(TParamNode *Node, const TParamNode *NumberOwner, QStringView Number)
{
    const quint64 Hash = nameHash(Node->USBName, Number);
    const TSpelled Name{Node->USBName, Number};
    const int Mask = Slots.size() - 1;
    int Probe = 1;
    for (int I = int(Hash & quint64(Mask));; I = (I + 1) & Mask, ++Probe) {
        TSlot &Slot = Slots[I];
        if (!Slot.Node) {
            Slot.Node = Node;
            Slot.NumberOwner = NumberOwner;
            Slot.Hash = Hash;
            ++Used;
            Longest = qMax(Longest, Probe);
            return;
        }
        // An earlier node with the same name keeps it. Different parts can still spell one
        // name: "WDT-1" alone and "WDT" with the number 1.
        if (Slot.Hash == Hash && sameSpelling(TSpelled{Slot.Node->USBName, numberOf(Slot.NumberOwner)}, Name))
            return;
    }
}

// The view points into the owner's Name and owns no text.
QStringView TCmdIndex::numberOf(const TParamNode *NumberOwner)
{
    if (!NumberOwner)
        return QStringView();
    return QStringView(NumberOwner->Name).mid(OwnNumberStart(NumberOwner->Name));
}
