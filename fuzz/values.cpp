// Read replies of every node of every built-in schema, decoded as the model stores them,
// shown as a row shows them, and written back; and the editor's parsers on typed text.
#include "fuzz/FuzzInput.h"
#include "link/DeviceText.h"
#include "link/LinkTypes.h"
#include "model/ParamEditItem.h"
#include "model/ParamNode.h"
#include "model/ParamRows.h"
#include "model/SchemaLoader.h"
#include "model/ValueCodecs.h"

#include <QVector>

#include <functional>
#include <memory>

namespace {

struct TSchemas {
    TParamNode Roots[4];
    QVector<TParamNode *> Nodes;

    TSchemas()
    {
        const int Types[] = {DvcModel::Ramsel, DvcModel::TivorII, DvcModel::NembaIII, DvcModel::Pelkan};
        for (int I = 0; I < 4; ++I) {
            LoadDeviceSchema(Roots[I], Types[I]);
            collect(Roots[I]);
        }
        FUZZ_CHECK(!Nodes.isEmpty());
    }

    void collect(TParamNode &Node)
    {
        for (TParamNode *Child : Node.Children) {
            Nodes << Child;
            collect(*Child);
        }
    }
};

TSchemas &schemas()
{
    static TSchemas S;
    return S;
}

void editItem(const TParamEditItem &Item, const QString &Typed)
{
    IntEditText(Item);
    IntFromEditText(Item, Typed);
    QString Value;
    TextInputValue(Item, Typed, Value);
    ChoiceText(Item);
    ChoiceValue(Item, Typed.size() - 2);
    SliderValue(Item, Typed.size() * SliderScale(Item));
    TParamEditItem Back;
    FUZZ_CHECK(TParamEditItem::FromText(Item.ToText(), Back));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TFuzzInput In(Data, Size);
    TSchemas &S = schemas();
    TParamNode &Node = *S.Nodes.at((In.Pick(256) << 8 | In.Pick(256)) % S.Nodes.size());
    const QByteArray Payload = In.Rest();
    const QString Answer = DeviceString(Payload);

    // A read reply, as the model takes it, and everything that follows from the value.
    const QString SavedValue = Node.Value;
    const int SavedState = Node.State;
    Node.Value = DecodeReadValue(Node, Answer);
    Node.State = Valid;
    DisplayTexts(Node);
    ParamLabels(Node);
    IsParamReady(Node);
    const TDeviceValue Out = EncodeWriteValue(Node);
    FUZZ_CHECK(!HasControlChars(Out.Value));
    ReadFormat(Node);
    for (const TParamEditItem &Item : ParamEditItems(Node))
        editItem(Item, Answer);
    Node.Value = SavedValue;
    Node.State = SavedState;

    // Texts typed into the editor and the records the editor-items role carries.
    bool PhoneError = false;
    FilterPhoneInput(Answer, &PhoneError);
    IpFromEditText(Answer);
    MacToDevice(Answer);
    MacFromDevice(Answer);
    IsValidMac(Answer);
    NibblesToNumber(Answer);
    NumberToNibbles(Answer);
    FormatPhone(Answer);
    HasOnlyChars(Answer, CharSet::PhoneSyms);
    ListValue(Answer.split(QLatin1Char(',')), (Size & 1) != 0);
    TParamEditItem Item;
    if (TParamEditItem::FromText(Answer, Item))
        editItem(Item, Answer);
    ParseEditItems(Answer.split(QLatin1Char('\n')));
    return 0;
}
