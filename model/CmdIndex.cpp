#include "model/CmdIndex.h"

#include "model/ParamNames.h"

namespace {

// FNV-1a over UTF-16 units: a name hashes the same whether it is read whole from a reply
// or from a node's code, "-" and instance number.
constexpr uint kHashSeed = 2166136261u;
constexpr uint kHashPrime = 16777619u;

uint hashStep(uint Hash, QChar Ch)
{
    return (Hash ^ Ch.unicode()) * kHashPrime;
}

uint hashOf(uint Hash, const QChar *Text, int Size)
{
    for (int I = 0; I < Size; ++I)
        Hash = hashStep(Hash, Text[I]);
    return Hash;
}

uint nameHash(const QString &USBName, QStringView Number)
{
    uint Hash = hashOf(kHashSeed, USBName.constData(), USBName.size());
    if (Number.isEmpty())
        return Hash;
    Hash = hashStep(Hash, QLatin1Char('-'));
    return hashOf(Hash, Number.data(), Number.size());
}

int countCodes(const TParamNode &Node)
{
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
    int Size = 16;
    while (Size < 2 * Codes)
        Size *= 2;
    Slots.resize(Size);
    addBelow(Root, nullptr, QStringView());
}

void TCmdIndex::Clear()
{
    Slots.clear();
    Used = 0;
}

TParamNode *TCmdIndex::Find(const QString &Name) const
{
    if (Slots.isEmpty() || Name.isEmpty())
        return nullptr;
    const uint Hash = hashOf(kHashSeed, Name.constData(), Name.size());
    const int Mask = Slots.size() - 1;
    for (int I = int(Hash) & Mask;; I = (I + 1) & Mask) {
        const TSlot &Slot = Slots.at(I);
        if (!Slot.Node)
            return nullptr;
        if (Slot.Hash != Hash)
            continue;
        const QString &Code = Slot.Node->USBName;
        const QStringView Number = numberOf(Slot.NumberOwner);
        if (Number.isEmpty()) {
            if (Name == Code)
                return Slot.Node;
            continue;
        }
        if (Name.size() == Code.size() + 1 + Number.size() && Name.startsWith(Code)
            && Name.at(Code.size()) == QLatin1Char('-') && QStringView(Name).mid(Code.size() + 1) == Number)
            return Slot.Node;
    }
}

void TCmdIndex::addBelow(TParamNode &Node, const TParamNode *NumberOwner, QStringView Number)
{
    // The number is found once for the subtree it belongs to, not again for every code.
    for (TParamNode *Child : qAsConst(Node.Children)) {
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
    const uint Hash = nameHash(Node->USBName, Number);
    const int Mask = Slots.size() - 1;
    for (int I = int(Hash) & Mask;; I = (I + 1) & Mask) {
        TSlot &Slot = Slots[I];
        if (!Slot.Node) {
            Slot.Node = Node;
            Slot.NumberOwner = NumberOwner;
            Slot.Hash = Hash;
            ++Used;
            return;
        }
        // An earlier node with the same name keeps it.
        if (Slot.Hash == Hash && sameName(Slot, Node->USBName, Number))
            return;
    }
}

QStringView TCmdIndex::numberOf(const TParamNode *NumberOwner)
{
    if (!NumberOwner)
        return QStringView();
    return QStringView(NumberOwner->Name).mid(OwnNumberStart(NumberOwner->Name));
}

bool TCmdIndex::sameName(const TSlot &Slot, const QString &USBName, QStringView Number)
{
    const QString &Code = Slot.Node->USBName;
    const QStringView SlotNumber = numberOf(Slot.NumberOwner);
    if (Code == USBName && SlotNumber == Number)
        return true;
    // Different parts can still spell one name: "WDT-1" alone and "WDT" with the number 1.
    return CommandNameOf(Code, SlotNumber.toString()) == CommandNameOf(USBName, Number.toString());
}
