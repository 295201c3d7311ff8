/*
 * Turns a node of the parameter tree into what its row shows and edits: value captions, readiness
 * and a flat list of editor items. Editor items come from one recursion that opens one-row groups
 * in place, expands both list types into a header with its parts, and makes a single item of any
 * other leaf. The flag tests for buttons and secrets are shared, so captions and readiness leave
 * out the same children. Nodes are only read here; the one tree built is a temporary one, for
 * gathering secret names from the schemas.
 */
#include "model/ParamRows.h"

#include "link/LinkTypes.h"
#include "model/ParamNames.h"
#include "model/SchemaLoader.h"

namespace {

constexpr quint32 kBoundFlags = BtRSens | BtLink | BtTermo;
// Width of the `quint64` mask; shifting it by 64 or more would be undefined behaviour.
constexpr int kMaskBits = 64;
const QString kCaptionEnd = QStringLiteral(":");

QStringList elementCaptions(const TParamNode &Node)
{
    QStringList Labels;
    for (const QString &E : Node.ListElements)
        Labels << E + kCaptionEnd;
    return Labels;
}

// The header carries no label or value. Its `NodeKey` equals the `GroupKey` of the parts that
// follow, which ties them together.
TParamEditItem headerItem(const TParamNode &Node, quint32 ExtraFlags)
{
    TParamEditItem H;
    H.EditKind = EditKind::ListHeader;
    H.Hint = Node.Hint;
    H.Flags = Node.Flags | ExtraFlags;
    H.NodeKey = Node.Name;
    return H;
}

// The number of parts follows the value, not the captions: "10,20,30" gives a header and three
// items. An empty value still gives one item, with an empty value.
void appendListItems(const TParamNode &Node, QList<TParamEditItem> &Items)
{
    Items << headerItem(Node, 0);
    const int Kind = Node.Items.isEmpty()
        ? EditKind::Number
        : (Node.HasFlag(UseSwitch) ? EditKind::Switch : EditKind::Choice);
    const QStringList Values = Node.Value.split(QLatin1Char(','));
    for (int I = 0; I < Values.size(); ++I) {
        TParamEditItem E;
        E.EditKind = Kind;
        E.Items = Node.Items;
        // `value()` gives an empty label when there are more numbers than captions, where `at()`
        // would go out of range.
        E.Label = Node.ListElements.value(I);
        E.Flags = Node.Flags;
        // The list's limits apply to each of its numbers.
        E.MinVal = Node.MinVal;
        E.MaxVal = Node.MaxVal;
        E.Value = Values.at(I);
        E.GroupKey = Node.Name;
        Items << E;
    }
}

// One switch per caption, bit 0 first: value "5" with three captions gives "1", "0", "1". Text
// that is no decimal number shows every switch off.
void appendListByBitsItems(const TParamNode &Node, QList<TParamEditItem> &Items)
{
    // Both list types share one editor kind, so this flag alone tells the bit list's header apart.
    Items << headerItem(Node, ListHeader);
    bool Ok = false;
    quint64 Mask = Node.Value.trimmed().toULongLong(&Ok, 10);
    if (!Ok)
        Mask = 0;
    for (int I = 0; I < Node.ListElements.size(); ++I) {
        TParamEditItem E;
        E.EditKind = EditKind::Switch;
        E.Label = Node.ListElements.at(I);
        E.Items = Node.Items;
        E.Hint = Node.Hint;
        E.Flags = Node.Flags;
        const bool On = I < kMaskBits && ((Mask >> I) & 1U) != 0;
        E.Value = On ? QStringLiteral("1") : QStringLiteral("0");
        E.GroupKey = Node.Name;
        Items << E;
    }
}

TParamEditItem singleItem(const TParamNode &Node)
{
    TParamEditItem I;
    I.EditKind = EditKindOf(Node);
    I.Label = Node.Name.contains(QLatin1Char('#')) ? DisplayCaption(Node) : Node.Text;
    I.Items = Node.Items;
    I.Hint = Node.Hint;
    I.Flags = Node.Flags;
    I.MinVal = Node.MinVal;
    I.MaxVal = Node.MaxVal;
    I.MaxLen = Node.MaxLen;
    I.Value = Node.Value;
    // For a `BitFields` these name the bits; it stays one item, unlike a `ListByBits`.
    I.Elements = Node.ListElements;
    I.NodeKey = Node.Name;
    I.USBName = Node.USBName;
    return I;
}

// A `Group` adds nothing, even inside a one-row group, since its children are rows of their own.
void appendItems(const TParamNode &Node, QList<TParamEditItem> &Items)
{
    switch (Node.Type) {
    case Group:
        return;
    case GroupVal:
        for (const TParamNode *Child : Node.Children)
            appendItems(*Child, Items);
        return;
    case List:
        appendListItems(Node, Items);
        return;
    case ListByBits:
        appendListByBitsItems(Node, Items);
        return;
    default:
        Items << singleItem(Node);
    }
}

} // namespace

bool IsSecretParam(const TParamNode &Node)
{
    return Node.HasFlag(Pwd) || Node.HasFlag(BtLink);
}

namespace {

// Children are visited even when the node itself has no code or is no secret.
void collectSecretNames(const TParamNode &Node, QSet<QString> &Out)
{
    const QString Name = CommandName(Node);
    if (IsSecretParam(Node) && !Name.isEmpty())
        Out.insert(Name);
    for (const TParamNode *Child : Node.Children)
        collectSecretNames(*Child, Out);
}

} // namespace

QSet<QString> SecretParamNames()
{
    QSet<QString> Names;
    // Each schema gets a fresh root, freed with its nodes before the next one loads; names shared
    // by models merge in the set.
    for (const int Type : {DvcModel::Ramsel, DvcModel::TivorII, DvcModel::NembaIII, DvcModel::Pelkan}) {
        TParamNode Root;
        LoadDeviceSchema(Root, Type);
        collectSecretNames(Root, Names);
    }
    return Names;
}

bool IsButtonParam(const TParamNode &Node)
{
    return Node.Type == ButtonWiFi || (Node.Flags & kBoundFlags) != 0;
}

QStringList ParamLabels(const TParamNode &Node)
{
    if (Node.Type == List || Node.Type == ListByBits)
        return elementCaptions(Node);
    if (Node.Type != GroupVal || !Node.HasFlag(ShowTextLbl))
        return {};
    QStringList Labels;
    for (const TParamNode *Child : Node.Children) {
        if (IsButtonParam(*Child))
            continue;
        // A bit list adds a caption per element, any other child exactly one, left empty if it has
        // no text so that later captions keep their position.
        if (Child->Type == ListByBits)
            Labels << elementCaptions(*Child);
        else
            Labels << (Child->Text.isEmpty() ? QString() : Child->Text + kCaptionEnd);
    }
    return Labels;
}

bool IsParamReady(const TParamNode &Node)
{
    switch (Node.Type) {
    case Group:
        return false;
    case ButtonWiFi:
        // Never read: a row of its own would otherwise never open, and its buttons are
        // the only way to the device's WiFi settings.
        return true;
    case GroupVal:
        for (const TParamNode *Child : Node.Children)
            if (!IsButtonParam(*Child) && !IsParamReady(*Child))
                return false;
        return true;
    default:
        // A failed read counts as arrived, so one bad value does not hold back the whole row;
        // `Refreshing` counts too, but `Requested` does not.
        return Node.State == Valid || Node.State == Refreshing || Node.State == Failed;
    }
}

int EditKindOf(const TParamNode &Node)
{
    switch (Node.Type) {
    case Int:
        // The order decides when several binding flags are set: `BtLink` wins over `BtRSens`, and
        // that over `BtTermo`.
        if (Node.HasFlag(BtLink))
            return EditKind::BoundKey;
        if (Node.HasFlag(BtRSens))
            return EditKind::BoundRadioSensor;
        if (Node.HasFlag(BtTermo))
            return EditKind::BoundThermo;
        return EditKind::Number;
    case Select:
        return Node.HasFlag(UseSwitch) ? EditKind::Switch : EditKind::Choice;
    case BitFields:
        return EditKind::BitSet;
    case String:
        return EditKind::Text;
    case Phone:
        return EditKind::Phone;
    case IP:
        return EditKind::Address;
    case MAC:
        return EditKind::Mac;
    case List:
    case ListByBits:
        return EditKind::ListHeader;
    case ButtonWiFi:
        return EditKind::WiFiButton;
    default:
        return EditKind::Number;
    }
}

QList<TParamEditItem> ParamEditItems(const TParamNode &Node)
{
    QList<TParamEditItem> Items;
    appendItems(Node, Items);
    return Items;
}
