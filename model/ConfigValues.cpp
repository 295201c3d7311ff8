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

bool holdsValue(const TParamNode &Node)
{
    return Node.State == Valid || Node.State == Refreshing;
}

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

bool withinLimits(const TParamNode &Node, qint64 V)
{
    return V >= Node.MinVal && (Node.MaxVal == 0 || V <= Node.MaxVal);
}

bool isIndex(const QString &Text, int Count)
{
    bool Ok = false;
    const uint V = Text.toUInt(&Ok, 10);
    return Ok && int(V) < Count;
}

bool isMask(const QString &Text, int Bits)
{
    bool Ok = false;
    const quint64 V = Text.toULongLong(&Ok, 10);
    return Ok && (Bits >= kMaxMaskBits || V < (quint64(1) << Bits));
}

bool isListValue(const TParamNode &Node, const QString &Value)
{
    const QStringList Parts = Value.split(QLatin1Char(','));
    for (const QString &P : Parts) {
        if (!Node.Items.isEmpty()) {
            if (!isIndex(P, Node.Items.size()))
                return false;
            continue;
        }
        qint64 V = 0;
        if (!readInt(P, V) || !withinLimits(Node, V))
            return false;
    }
    return true;
}

bool isIp(const QString &Value)
{
    const QStringList Parts = Value.split(QLatin1Char('.'));
    if (Parts.size() != 4)
        return false;
    for (const QString &P : Parts)
        if (!isIndex(P, 256))
            return false;
    return true;
}

bool isText(const TParamNode &Node, const QString &Value)
{
    if (Node.MaxLen != 0 && Value.size() > Node.MaxLen)
        return false;
    if (Node.HasFlag(Digits) && !HasOnlyChars(Value, CharSet::Digits))
        return false;
    if ((Node.HasFlag(PhoneSyms) || Node.Type == Phone) && !HasOnlyChars(Value, CharSet::PhoneSyms))
        return false;
    return !Value.contains(QLatin1Char('"'));
}

} // namespace

bool IsSavedParam(const TParamNode &Node)
{
    if (Node.USBName.isEmpty() || Node.HasFlag(OnlyRead))
        return false;
    return Node.Type != Group && Node.Type != GroupVal && Node.Type != ButtonWiFi;
}

void ForEachSavedParam(const TParamNode &Root, const std::function<void(const TParamNode &)> &Fn)
{
    walk(Root, Fn);
}

QString ShownValue(const TParamNode &Node, const QString &ModelValue)
{
    if (IsSecretParam(Node))
        return ModelValue.isEmpty() ? QString() : ValueText::Masked;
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
    if (!holdsValue(Node))
        return PlainCaption(DisplayTexts(Node).join(kListSeparator));
    return ShownValue(Node, Node.Value);
}

bool IsAcceptableValue(const TParamNode &Node, const QString &ModelValue)
{
    if (HasControlChars(ModelValue))
        return false;
    qint64 V = 0;
    switch (Node.Type) {
    case Int:
        return readInt(ModelValue, V) && withinLimits(Node, V);
    case Select:
        return Node.HasFlag(SelAsValue) ? Node.Items.contains(ModelValue) : isIndex(ModelValue, qMax(Node.Items.size(), 1));
    case List:
        return isListValue(Node, ModelValue);
    case BitFields:
    case ListByBits:
        return isMask(ModelValue, Node.ListElements.size());
    case String:
    case Phone:
        return isText(Node, ModelValue);
    case IP:
        return isIp(ModelValue);
    case MAC:
        return IsValidMac(ModelValue) && ModelValue.startsWith(ValueText::MacPrefix);
    default:
        return false;
    }
}

TConfigFile CaptureConfig(const TParamNode &Root, bool WithSecrets, QStringList *Unread)
{
    TConfigFile F;
    F.SecretsIncluded = WithSecrets;
    ForEachSavedParam(Root, [&](const TParamNode &N) {
        const QString Name = CommandName(N);
        if (!WithSecrets && IsSecretParam(N))
            F.Omitted << Name;
        else if (holdsValue(N))
            F.Values.insert(Name, EncodeWriteValue(N).Value);
        else if (Unread)
            *Unread << Name;
    });
    return F;
}

QStringList NamesToRead(const TDvcParamsModel &Model, const TConfigFile &File)
{
    QStringList Names;
    for (auto It = File.Values.begin(); It != File.Values.end(); ++It) {
        const TParamNode *N = Model.FindByCmd(It.key());
        if (N && IsSavedParam(*N) && !holdsValue(*N))
            Names << It.key();
    }
    return Names;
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

TConfigComparison CompareConfig(const TDvcParamsModel &Model, const TConfigFile &File)
{
    TConfigComparison C;
    QSet<QString> Known;
    ForEachSavedParam(Model.RootNode(), [&](const TParamNode &N) {
        const QString Name = CommandName(N);
        const auto It = File.Values.constFind(Name);
        if (It == File.Values.constEnd())
            return;
        Known.insert(Name);
        const QString Value = DecodeReadValue(N, It.value());
        // A text the device cannot be sent would reach it changed ("?" in place).
        if (!IsAcceptableValue(N, Value) || !CharsDeviceLacks(Model.DvcType(), Model.DvcLink(), Value).isEmpty()) {
            C.Invalid << Name;
            return;
        }
        if (!holdsValue(N)) {
            C.Unread << Name;
            return;
        }
        if (Value == N.Value)
            return;
        C.Rows << TConfigDiffRow{Name, ParamPath(N), ShownValue(N), ShownValue(N, Value), Value};
    });
    for (auto It = File.Values.begin(); It != File.Values.end(); ++It)
        if (!Known.contains(It.key()))
            C.Unknown << It.key();
    return C;
}

QString FileMismatch(const TConfigFile &File, int DvcType)
{
    if (File.DvcType == DvcType)
        return QString();
    return QStringLiteral("Файл сохранён с другого устройства: %1, а подключено %2")
        .arg(DeviceFullName(unsigned(File.DvcType)), DeviceFullName(unsigned(DvcType)));
}

QStringList FileWarnings(const TConfigFile &File, const QString &Serial, const QString &Firmware)
{
    QStringList W;
    if (File.Serial != Serial)
        W << QStringLiteral("Файл сохранён с устройства № %1, подключено № %2").arg(File.Serial, Serial);
    if (File.Firmware != Firmware)
        W << QStringLiteral("Версия прошивки в файле %1, у устройства %2").arg(File.Firmware, Firmware);
    return W;
}
