/*
 * Moves parameter values between the device tree and a TConfigFile, and judges whether a value
 * fits its parameter. Capturing walks the saved parameters and stores their values in device form;
 * comparing decodes them back to model form, checks them against the node's limits and sorts them
 * into differences, invalid, unread and unknown names. The NamesToRead functions list what has to
 * be read from the device first, because a node without a held value can be neither captured nor
 * compared. Everything here works on constant nodes: the tree is not changed.
 */
#include "model/ConfigValues.h"

#include "link/DeviceText.h"
#include "model/Catalogues.h"
#include "model/DvcParamsModel.h"
#include "model/ParamNames.h"
#include "model/ValueCodecs.h"

#include <QRegularExpression>
#include <QSet>

namespace {

const QString kListSeparator = QStringLiteral("; ");
constexpr int kMaxMaskBits = 64;

// A node being refreshed still counts, so its present value is used in the meantime.
bool holdsValue(const TParamNode &Node)
{
    return Node.State == Valid || Node.State == Refreshing;
}

// The starting node itself is not passed to Fn. The walk goes on below nodes that are not saved,
// since groups carry saved parameters underneath.
void walk(const TParamNode &Node, const std::function<void(const TParamNode &)> &Fn)
{
    for (const TParamNode *Child : Node.Children) {
        if (IsSavedParam(*Child))
            Fn(*Child);
        walk(*Child, Fn);
    }
}

bool readInt(const QString &Text, qint64 &Out)
{
    bool Ok = false;
    Out = Text.toLongLong(&Ok, 10);
    return Ok;
}

QString limitsProblem(const TParamNode &Node, qint64 V)
{
    // A MaxVal of 0 means no upper limit. With MinVal 5 and MaxVal 0, the value 3 is refused with
    // a message that names only the minimum, and 1000 passes.
    if (V < Node.MinVal && Node.MaxVal == 0)
        return QStringLiteral("меньше %1").arg(Node.MinVal);
    if (V < Node.MinVal || (Node.MaxVal != 0 && V > Node.MaxVal))
        return QStringLiteral("вне пределов от %1 до %2").arg(Node.MinVal).arg(Node.MaxVal);
    return QString();
}

QString numberProblem(const TParamNode &Node, const QString &Text)
{
    qint64 V = 0;
    if (!readInt(Text, V))
        return QStringLiteral("не число");
    return limitsProblem(Node, V);
}

QString indexProblem(const QString &Text, int Count)
{
    bool Ok = false;
    // Parsed as unsigned, so an empty text or "-1" fails here and gets the message about the
    // number itself.
    const uint V = Text.toUInt(&Ok, 10);
    if (!Ok)
        return QStringLiteral("не номер пункта");
    if (int(V) >= Count)
        return QStringLiteral("нет пункта с номером %1 (пунктов %2)").arg(V).arg(Count);
    return QString();
}

QString maskProblem(const QString &Text, int Bits)
{
    bool Ok = false;
    const quint64 V = Text.toULongLong(&Ok, 10);
    // Three marks allow values below 8: 7 passes, 8 is refused. The test of Bits comes first
    // because shifting a 64-bit number by 64 is undefined; from 64 marks up, anything that parses
    // is accepted.
    if (!Ok || (Bits < kMaxMaskBits && V >= (quint64(1) << Bits)))
        return QStringLiteral("не набор из %1 отметок").arg(Bits);
    return QString();
}

QString listProblem(const TParamNode &Node, const QString &Value)
{
    // An empty value still splits into one empty part, which then fails, so an empty list is not
    // acceptable. In "1,,3" the message names element 2, counted from 1.
    const QStringList Parts = Value.split(QLatin1Char(','));
    for (int I = 0; I < Parts.size(); ++I) {
        // A node with items holds positions in that list; one without holds plain numbers within
        // the node's limits.
        const QString P = Node.Items.isEmpty() ? numberProblem(Node, Parts.at(I)) : indexProblem(Parts.at(I), Node.Items.size());
        if (!P.isEmpty())
            return QStringLiteral("элемент %1: %2").arg(I + 1).arg(P);
    }
    return QString();
}

QString ipProblem(const QString &Value)
{
    const QStringList Parts = Value.split(QLatin1Char('.'));
    bool Ok = Parts.size() == 4;
    for (const QString &P : Parts)
        Ok = Ok && indexProblem(P, 256).isEmpty();
    return Ok ? QString() : QStringLiteral("не адрес из четырёх чисел от 0 до 255");
}

QString textProblem(const TParamNode &Node, const QString &Value)
{
    // A MaxLen of 0 means no limit on length.
    if (Node.MaxLen != 0 && Value.size() > Node.MaxLen)
        return QStringLiteral("длиннее %1 знаков").arg(Node.MaxLen);
    if (Node.HasFlag(Digits) && !HasOnlyChars(Value, CharSet::Digits))
        return QStringLiteral("допустимы только цифры");
    // A node of type Phone is held to these characters even without the flag.
    if ((Node.HasFlag(PhoneSyms) || Node.Type == Phone) && !HasOnlyChars(Value, CharSet::PhoneSyms))
        return QStringLiteral("допустимы только цифры и знаки W * #");
    if (Value.contains(QLatin1Char('"')))
        return QStringLiteral("кавычки недопустимы");
    return QString();
}

} // namespace

// Decides what takes part in files at all: capture, comparison and the reading lists go through
// this test. A parameter needs a command name and must be writable.
bool IsSavedParam(const TParamNode &Node)
{
    if (Node.USBName.isEmpty() || Node.HasFlag(OnlyRead))
        return false;
    return Node.Type != Group && Node.Type != GroupVal && Node.Type != ButtonWiFi;
}

// Wider than IsSecretParam: capture uses it to keep button parameters as well as secrets out of a
// template.
bool IsDeviceOwnParam(const TParamNode &Node)
{
    return IsSecretParam(Node) || (IsButtonParam(Node) && Node.Type != ButtonWiFi);
}

void ForEachSavedParam(const TParamNode &Root, const std::function<void(const TParamNode &)> &Fn)
{
    walk(Root, Fn);
}

QString ShownValue(const TParamNode &Node, const QString &ModelValue)
{
    // A secret never reaches the display code; only whether it is set can be seen, as an empty
    // value stays empty.
    if (IsSecretParam(Node))
        return ModelValue.isEmpty() ? QString() : ValueText::Masked;
    // DisplayTexts takes its value from a node, so a temporary one is filled with the given value
    // and the live node is left alone. It is marked Valid so that it is shown as a value whatever
    // the state of the real node. If DisplayTexts comes to depend on another field, that field
    // must be copied here too.
    TParamNode Shown;
    Shown.Type = Node.Type;
    Shown.Name = Node.Name;
    Shown.Items = Node.Items;
    Shown.ListElements = Node.ListElements;
    Shown.Flags = Node.Flags;
    Shown.MinVal = Node.MinVal;
    Shown.MaxVal = Node.MaxVal;
    Shown.MaxLen = Node.MaxLen;
    Shown.Value = ModelValue;
    Shown.State = Valid;
    return PlainCaption(DisplayTexts(Shown).join(kListSeparator));
}

QString ShownValue(const TParamNode &Node)
{
    // Without a held value the real node is passed on, so the text reflects its actual state.
    if (!holdsValue(Node))
        return PlainCaption(DisplayTexts(Node).join(kListSeparator));
    return ShownValue(Node, Node.Value);
}

// Expects the value in model form, not as the file stores it, and returns an empty string when it
// is acceptable. Types missing from the switch are refused as not writable.
QString ValueProblem(const TParamNode &Node, const QString &ModelValue)
{
    if (HasControlChars(ModelValue))
        return QStringLiteral("недопустимые знаки");
    switch (Node.Type) {
    case Int:
        return numberProblem(Node, ModelValue);
    case Select:
        // With SelAsValue the value is the item's text and must match one exactly; otherwise it is
        // the item's position.
        if (Node.HasFlag(SelAsValue))
            return Node.Items.contains(ModelValue) ? QString() : QStringLiteral("нет такого пункта");
        // A node with no items still accepts position 0.
        return indexProblem(ModelValue, qMax(Node.Items.size(), 1));
    case List:
        return listProblem(Node, ModelValue);
    case BitFields:
    case ListByBits:
        return maskProblem(ModelValue, Node.ListElements.size());
    case String:
    case Phone:
        return textProblem(Node, ModelValue);
    case IP:
        return ipProblem(ModelValue);
    case MAC:
        return IsValidMac(ModelValue) && ModelValue.startsWith(ValueText::MacPrefix)
            ? QString()
            : QStringLiteral("не MAC-адрес прибора");
    default:
        return QStringLiteral("не записывается");
    }
}

bool IsAcceptableValue(const TParamNode &Node, const QString &ModelValue)
{
    return ValueProblem(Node, ModelValue).isEmpty();
}

namespace {

// A template is for other devices: what belongs to one device stays out unless asked.
TConfigFile capture(const TParamNode &Root, bool WithSecrets, QStringList *Unread, const QSet<QString> *Only)
{
    // Just the values, the omitted names and the secrets flag are filled in here. Model, serial
    // number, firmware and date keep their defaults until the caller sets them.
    TConfigFile F;
    F.SecretsIncluded = WithSecrets;
    ForEachSavedParam(Root, [&](const TParamNode &N) {
        const QString Name = CommandName(N);
        if (Only && !Only->contains(Name))
            return;
        // The order matters: a parameter left out on purpose is listed as omitted even when it has
        // not been read, so it does not appear among the unread ones. An unread parameter is
        // dropped without a trace if Unread is null.
        if (!WithSecrets && (Only ? IsDeviceOwnParam(N) : IsSecretParam(N)))
            F.Omitted << Name;
        else if (holdsValue(N))
            F.Values.insert(Name, EncodeWriteValue(N).Value);
        else if (Unread)
            *Unread << Name;
    });
    return F;
}

} // namespace

TConfigFile CaptureConfig(const TParamNode &Root, bool WithSecrets, QStringList *Unread)
{
    return capture(Root, WithSecrets, Unread, nullptr);
}

TConfigFile CaptureTemplate(const TParamNode &Root, const QStringList &Names, bool WithSecrets, QStringList *Unread)
{
    const QSet<QString> Only(Names.begin(), Names.end());
    // Names that match no saved parameter are ignored without a report.
    TConfigFile F = capture(Root, WithSecrets, Unread, &Only);
    F.Kind = TConfigFile::Template;
    return F;
}

QStringList SavedParamNames(const TParamNode &Folder)
{
    QStringList Names;
    ForEachSavedParam(Folder, [&Names](const TParamNode &N) { Names << CommandName(N); });
    return Names;
}

QStringList NamesToRead(const TDvcParamsModel &Model, const TConfigFile &File)
{
    return NamesToRead(Model, File.Values.keys());
}

QStringList NamesToRead(const TDvcParamsModel &Model, const QStringList &Names)
{
    QStringList Unread;
    for (const QString &Name : Names) {
        const TParamNode *N = Model.FindByCmd(Name);
        // Names the model does not know or does not save are skipped, as reading them would not
        // help; CompareConfig reports them as unknown.
        if (N && IsSavedParam(*N) && !holdsValue(*N))
            Unread << Name;
    }
    return Unread;
}

QStringList NamesToRead(const TParamNode &Root)
{
    QStringList Names;
    ForEachSavedParam(Root, [&](const TParamNode &N) {
        if (!holdsValue(N))
            Names << CommandName(N);
    });
    return Names;
}

// A parameter's value passes through the tests in a fixed order: invalid, unread, equal,
// different. Equal values are not reported anywhere.
TConfigComparison CompareConfig(const TDvcParamsModel &Model, const TConfigFile &File)
{
    TConfigComparison C;
    QSet<QString> Known;
    ForEachSavedParam(Model.RootNode(), [&](const TParamNode &N) {
        const QString Name = CommandName(N);
        const auto It = File.Values.constFind(Name);
        if (It == File.Values.constEnd())
            return;
        // Recorded before the tests, so that a name found invalid or unread is not listed as
        // unknown as well.
        Known.insert(Name);
        // The file holds device form and the node holds model form, so the value must be decoded
        // before it is checked or compared.
        const QString Value = DecodeReadValue(N, It.value());
        // A text the device cannot be sent would reach it changed ("?" in place).
        if (!IsAcceptableValue(N, Value) || !CharsDeviceLacks(Model.DvcType(), Model.DvcLink(), Value).isEmpty()) {
            C.Invalid << Name;
            return;
        }
        // Comes after the validity test, so a value that cannot be written is reported even if the
        // current one has not been read.
        if (!holdsValue(N)) {
            C.Unread << Name;
            return;
        }
        if (Value == N.Value)
            return;
        // The row carries both texts for display and, last, the decoded value itself. For a secret
        // the texts are masked, so two different secrets can look the same.
        C.Rows << TConfigDiffRow{Name, ParamPath(N), ShownValue(N), ShownValue(N, Value), Value};
    });
    // What remains are names with no saved parameter in this model, including those of nodes that
    // can only be read.
    for (auto It = File.Values.begin(); It != File.Values.end(); ++It)
        if (!Known.contains(It.key()))
            C.Unknown << It.key();
    return C;
}

QString FileMismatch(const TConfigFile &File, int DvcType)
{
    // An empty result means the model codes agree.
    if (File.DvcType == DvcType)
        return QString();
    return QStringLiteral("Файл сохранён с другого устройства: %1, а подключено %2")
        .arg(DeviceFullName(unsigned(File.DvcType)), DeviceFullName(unsigned(DvcType)));
}

QStringList FileWarnings(const TConfigFile &File, const QString &Serial, const QString &Firmware)
{
    // A template, and a configuration made without a device, name no device of their own.
    QStringList W;
    if (!File.IsTemplate() && !File.Serial.isEmpty() && File.Serial != Serial)
        W << QStringLiteral("Файл сохранён с устройства № %1, подключено № %2").arg(File.Serial, Serial);
    // Firmware is compared for templates too, unlike the serial number; an empty text in the file
    // gives no warning.
    if (!File.Firmware.isEmpty() && File.Firmware != Firmware)
        W << QStringLiteral("Версия прошивки в файле %1, у устройства %2").arg(File.Firmware, Firmware);
    return W;
}
