#include "model/ValueCodecs.h"

#include "link/DeviceText.h"
#include "link/LinkTypes.h"
#include "model/ParamRows.h"

#include <limits>

namespace {

constexpr int kMaskBits = 64;
constexpr int kMacOctets = 6;
constexpr int kMacDeviceOctets = 3;
constexpr unsigned kOctetMax = 255;
// A temperature is held as the shown value plus this offset, so a held 150 is shown as 23.
constexpr qint64 kTempOffset = 127;
constexpr quint32 kHexMask = 0xFFFF;
constexpr int kHexDigits = 4;
constexpr int kPhoneTail = 4;
constexpr int kPhoneGroup = 3;

const QString kPhoneSyms = QStringLiteral("0123456789W*#");
const QString kPhoneSeparators = QStringLiteral(" ()+-");

// Unreadable text counts as 0, so callers cannot tell it from a real zero.
quint64 unsignedOrZero(const QString &Text)
{
    quint64 V = 0;
    return ReadAsciiNumber(Text.trimmed(), V) ? V : 0;
}

qint64 signedOrZero(const QString &Text)
{
    bool Ok = false;
    const qint64 V = Text.trimmed().toLongLong(&Ok, 10);
    return Ok ? V : 0;
}

/// An index into an item list from its decimal text; huge values stay huge (the last item).
int indexFromText(const QString &Text)
{
    const quint64 V = unsignedOrZero(Text);
    return V > quint64(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(V);
}

// The range test comes first because shifting a 64-bit value by 64 or more, or by a negative
// count, is undefined in C++.
bool bitSet(quint64 Mask, int Bit)
{
    return Bit >= 0 && Bit < kMaskBits && ((Mask >> Bit) & 1U) != 0;
}

bool hasOwnInstance(const TParamNode &Node)
{
    return Node.Name.contains(QLatin1Char('#'));
}

// Only the low 16 bits are shown: 65791 (0x100FF) gives "00FF", and -1 passed as unsigned gives
// "FFFF".
QString hex4(quint64 V)
{
    return QStringLiteral("%1").arg(V & kHexMask, kHexDigits, 16, QLatin1Char('0')).toUpper();
}

/// v × 10 in decimal, without overflow: a nonzero number gains a trailing zero.
QString times10(qint64 V)
{
    return V == 0 ? QStringLiteral("0") : QString::number(V) + QLatin1Char('0');
}

// The guard keeps the subtraction from overflowing; values that close to the minimum are returned
// unshifted.
QString minusTempOffset(qint64 V)
{
    if (V < std::numeric_limits<qint64>::min() + kTempOffset)
        return QString::number(V);
    return QString::number(V - kTempOffset);
}

quint16 numberFormat(const TParamNode &Node)
{
    return Node.MaxVal > int(kOctetMax) ? CmdFormat::Word : CmdFormat::Byte;
}

// `Out` is written only on success, so a caller's initial value survives a refused part.
bool readOctetHex(const QString &Part, unsigned &Out)
{
    const QString T = Part.trimmed();
    if (!IsAsciiHexNumber(T))
        return false;
    bool Ok = false;
    const uint V = T.toUInt(&Ok, 16);
    if (!Ok || V > kOctetMax)
        return false;
    Out = V;
    return true;
}

/// A MAC that passed IsValidMac, as six two-digit upper-case octets.
QString canonicalMac(const QString &Mac)
{
    QStringList Octets;
    for (const QString &P : Mac.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        unsigned V = 0;
        readOctetHex(P, V);
        Octets << QStringLiteral("%1").arg(V, 2, 16, QLatin1Char('0')).toUpper();
    }
    return Octets.join(QLatin1Char(':'));
}

// With an item list each element is an index, and zero stands for the first item, so `ZeroAsNo`
// does not drop it. Without items that flag leaves zeros out: "0,5,7" gives "5" and "7".
QStringList listTexts(const TParamNode &Node)
{
    // An empty value is one empty element, as the device counts it.
    QStringList Texts;
    const bool ZeroAsNoSet = Node.HasFlag(ZeroAsNo);
    for (const QString &E : Node.Value.split(QLatin1Char(','))) {
        if (!Node.Items.isEmpty()) {
            Texts << ItemText(indexFromText(E), Node.Items);
            continue;
        }
        quint64 V = 0;
        if (ZeroAsNoSet && ReadAsciiNumber(E.trimmed(), V) && V == 0)
            continue;
        Texts << E;
    }
    return Texts;
}

// With `UseSwitch` every nonzero value means "on" and is folded to index 1; otherwise a value of 5
// would be clamped to the last item, which need not be the second.
QString selectText(const TParamNode &Node)
{
    if (Node.HasFlag(SelAsValue))
        return Node.Value;
    int V = indexFromText(Node.Value);
    if (Node.HasFlag(UseSwitch) && V != 0)
        V = 1;
    return ItemText(V, Node.Items);
}

// The flags are tried in order and the first match wins, so zero becomes a word before any
// conversion could turn it into "0000" or "-127". `IntEditText` uses the same order and must stay
// in step with it.
QString intText(const TParamNode &Node)
{
    const qint64 V = signedOrZero(Node.Value);
    if (Node.HasFlag(ZeroAsNo) && V == 0)
        return ValueText::No;
    if (Node.HasFlag(EmptyAsAuto) && V == 0)
        return ValueText::Auto;
    if (Node.HasFlag(ViewAsHex))
        return hex4(quint64(V));
    if (Node.HasFlag(ViewAsTemp))
        return minusTempOffset(V);
    if (Node.HasFlag(Multi10))
        return times10(V);
    return QString::number(V);
}

QString bitFieldsText(const TParamNode &Node)
{
    const quint64 V = unsignedOrZero(Node.Value);
    QStringList On;
    for (int I = 0; I < Node.ListElements.size(); ++I)
        if (bitSet(V, I))
            On << Node.ListElements.at(I);
    return On.join(QStringLiteral(", "));
}

// Gives one text per element whether its bit is set or not, so positions in the result match
// `ListElements`. Item 0 is the text for off and item 1 the text for on.
QStringList listByBitsTexts(const TParamNode &Node)
{
    const quint64 V = unsignedOrZero(Node.Value);
    QStringList Texts;
    for (int I = 0; I < Node.ListElements.size(); ++I)
        Texts << ItemText(bitSet(V, I) ? 1 : 0, Node.Items);
    return Texts;
}

QString plainText(const TParamNode &Node)
{
    if (Node.HasFlag(EmptyAsAuto) && Node.Value.isEmpty())
        return ValueText::Auto;
    if (Node.HasFlag(Pwd) && !Node.Value.isEmpty())
        return ValueText::Masked;
    return Node.Value;
}

// An empty phone yields no line at all when the node's name contains '#', and one empty line
// otherwise.
QStringList phoneTexts(const TParamNode &Node)
{
    if (!Node.Value.isEmpty())
        return {FormatPhone(Node.Value)};
    if (hasOwnInstance(Node))
        return {};
    return {QString()};
}

QStringList valueTexts(const TParamNode &Node)
{
    switch (Node.Type) {
    case List:
        return listTexts(Node);
    case Select:
        return {selectText(Node)};
    case Int:
        return {intText(Node)};
    case BitFields:
        return {bitFieldsText(Node)};
    case ListByBits:
        return listByBitsTexts(Node);
    case String:
    case IP:
    case MAC:
        return {plainText(Node)};
    case Phone:
        return phoneTexts(Node);
    default:
        return {Node.Value};
    }
}

} // namespace

// Indexes outside the list are clamped to its ends, so an unexpected number from the device still
// shows an item. The empty list is handled first because `first()` and `last()` require an
// element.
QString ItemText(int Index, const QStringList &Items)
{
    if (Items.isEmpty())
        return QString();
    if (Index < 0)
        return Items.first();
    if (Index >= Items.size())
        return Items.last();
    return Items.at(Index);
}

// A `GroupVal` node gathers the lines of its children in order, skipping buttons, and ignores its
// own state; a child not yet read adds the request text. The group types are handled before the
// state switch, so a plain group gives no lines in any state.
QStringList DisplayTexts(const TParamNode &Node)
{
    if (Node.Type == Group || Node.Type == ButtonWiFi)
        return {};
    if (Node.Type == GroupVal) {
        QStringList Texts;
        for (const TParamNode *Child : Node.Children)
            if (!IsButtonParam(*Child))
                Texts << DisplayTexts(*Child);
        return Texts;
    }
    switch (Node.State) {
    case Valid:
    case Refreshing:
        return valueTexts(Node);
    case Failed:
        return {ValueText::Error};
    default:
        return {ValueText::Request};
    }
}

// All quotes are removed, not just the outer ones. `SpecHexFmt` takes precedence over the MAC
// conversion, and both give an empty string when the answer cannot be parsed.
QString DecodeReadValue(const TParamNode &Node, const QString &Answer)
{
    QString T = WithoutControlChars(Answer);
    T.remove(QLatin1Char('"'));
    if (Node.HasFlag(SpecHexFmt))
        T = NibblesToNumber(T);
    else if (Node.Type == MAC)
        T = MacFromDevice(T);
    if (Node.Type == IP)
        T.replace(QLatin1Char(','), QLatin1Char('.'));
    return T.trimmed();
}

// Nibble conversion runs before the switch so that its result is what gets wrapped or sent. A MAC
// without six readable octets becomes an empty value, so it has to be checked with `IsValidMac`
// beforehand.
TDeviceValue EncodeWriteValue(const TParamNode &Node)
{
    QString T = WithoutControlChars(Node.Value);
    if (Node.HasFlag(SpecHexFmt))
        T = NumberToNibbles(T);
    switch (Node.Type) {
    case IP:
        T.replace(QLatin1Char('.'), QLatin1Char(','));
        return {T, CmdFormat::Address};
    case String:
    case Phone:
        // A quote inside would end the quoted text early on the device.
        T.remove(QLatin1Char('"'));
        return {QLatin1Char('"') + T + QLatin1Char('"'), CmdFormat::Text};
    case MAC:
        return {MacToDevice(T), CmdFormat::Text};
    default:
        return {T, numberFormat(Node)};
    }
}

// A MAC falls under the number format here although it is written as text; its answer is parsed as
// decimal octets by `MacFromDevice`.
quint16 ReadFormat(const TParamNode &Node)
{
    switch (Node.Type) {
    case String:
    case Phone:
        return CmdFormat::Text;
    case IP:
        return CmdFormat::Address;
    default:
        return numberFormat(Node);
    }
}

// Groups are cut from the right, and whatever is left over stays in front: "12345678901" gives
// "1(234)567-8901", "1234567" gives "123-4567" and "12345" stays as it is.
QString FormatPhone(const QString &Phone)
{
    if (Phone.size() < kPhoneTail)
        return Phone;
    QString Rest = Phone.left(Phone.size() - kPhoneTail);
    QString R = Phone.right(kPhoneTail);
    if (Rest.size() < kPhoneGroup)
        return Rest + R;
    R = Rest.right(kPhoneGroup) + QLatin1Char('-') + R;
    Rest.chop(kPhoneGroup);
    if (Rest.size() < kPhoneGroup)
        return Rest + R;
    R = QLatin1Char('(') + Rest.right(kPhoneGroup) + QLatin1Char(')') + R;
    Rest.chop(kPhoneGroup);
    return Rest + R;
}

// Reads comma-separated decimal parts as base-16 digits, highest first: "1,2,3,4" gives 1, 18, 291
// and finally 4660. Any unreadable part makes the whole result empty.
QString NibblesToNumber(const QString &Text)
{
    // No parts at all is the sum of nothing: 0.
    const QStringList Parts = Text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    quint64 D = 0;
    for (const QString &P : Parts) {
        quint64 V = 0;
        if (!ReadAsciiNumber(P.trimmed(), V))
            return QString();
        // Tests before multiplying whether D * 16 + V still fits in 64 bits; afterwards the
        // wrapped result would look valid.
        if (D > (std::numeric_limits<quint64>::max() - V) / 16)
            return QString();
        D = D * 16 + V;
    }
    return QString::number(D);
}

// Always gives four parts, highest first, from the low 16 bits: 4660 becomes "1,2,3,4" and 10
// becomes "0,0,0,10".
QString NumberToNibbles(const QString &Text)
{
    const quint64 V = unsignedOrZero(Text) & kHexMask;
    QStringList Nibbles;
    for (int Shift = 12; Shift >= 0; Shift -= 4)
        Nibbles << QString::number((V >> Shift) & 0xF);
    return Nibbles.join(QLatin1Char(','));
}

// The device reports only the last three octets, in decimal, and the fixed prefix supplies the
// rest: "10,11,255" adds ":0A:0B:FF". Parts after the third are ignored.
QString MacFromDevice(const QString &Text)
{
    const QStringList Parts = Text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (Parts.size() < kMacDeviceOctets)
        return QString();
    QString Mac = ValueText::MacPrefix;
    for (int I = 0; I < kMacDeviceOctets; ++I) {
        quint64 V = 0;
        if (!ReadAsciiNumber(Parts.at(I).trimmed(), V) || V > kOctetMax)
            return QString();
        Mac += QStringLiteral(":%1").arg(V, 2, 16, QLatin1Char('0'));
    }
    return Mac.toUpper();
}

QString MacToDevice(const QString &Mac)
{
    // Empty parts are dropped here as in IsValidMac, so that a MAC that passed the check
    // sends its own last three octets.
    const QStringList Parts = Mac.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (Parts.size() != kMacOctets)
        return QString();
    QStringList Out;
    for (int I = kMacOctets - kMacDeviceOctets; I < kMacOctets; ++I) {
        unsigned V = 0;
        if (!readOctetHex(Parts.at(I), V))
            return QString();
        Out << QString::number(V);
    }
    return Out.join(QLatin1Char(','));
}

bool IsValidMac(const QString &Mac)
{
    const QStringList Parts = Mac.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (Parts.size() != kMacOctets)
        return false;
    for (const QString &P : Parts) {
        unsigned V = 0;
        if (!readOctetHex(P, V))
            return false;
    }
    return true;
}

// Empty text passes both sets, and an unknown set refuses everything. The phone set holds only an
// upper-case W, so a lower-case one fails unless `FilterPhoneInput` has converted it first.
bool HasOnlyChars(const QString &Text, int Set)
{
    switch (Set) {
    case CharSet::Digits:
        // Only the digits the device understands; other scripts' digits are refused.
        return Text.isEmpty() || IsAsciiNumber(Text);
    case CharSet::PhoneSyms:
        for (const QChar C : Text)
            if (!kPhoneSyms.contains(C))
                return false;
        return true;
    default:
        return false;
    }
}

// Separators are dropped silently, while other foreign characters are dropped and reported through
// `Error`: "8 (12) w5" gives "812W5" without an error. The filtered text is returned in both
// cases, so callers that must refuse bad input have to look at the flag.
QString FilterPhoneInput(const QString &Text, bool *Error)
{
    bool Bad = false;
    QString R;
    for (const QChar C : Text) {
        const QChar U = C.toUpper();
        if (kPhoneSyms.contains(U))
            R.append(U);
        else if (!kPhoneSeparators.contains(U))
            Bad = true;
    }
    if (Error)
        *Error = Bad;
    return R;
}

// When zero means "no" or "auto", the field stays empty and shows that word as its placeholder;
// `IntFromEditText` turns the empty field back into "0".
TIntEditText IntEditText(const TParamEditItem &Item)
{
    TIntEditText R;
    R.Enabled = !Item.HasFlag(OnlyRead);
    const qint64 V = signedOrZero(Item.Value);
    const bool ZeroIsEmpty = Item.HasFlag(ZeroAsNo) || Item.HasFlag(EmptyAsAuto);
    if (ZeroIsEmpty) {
        R.Placeholder = Item.HasFlag(ZeroAsNo) ? ValueText::No : ValueText::Auto;
        if (V == 0)
            return R;
    }
    // The conversions apply to 0 as well when 0 is a real value (a temperature of -127),
    // so that saving an untouched field writes back what was read.
    if (Item.HasFlag(ViewAsHex))
        R.Text = hex4(quint64(V));
    else if (Item.HasFlag(ViewAsTemp))
        R.Text = minusTempOffset(V);
    else if (Item.HasFlag(Multi10))
        R.Text = times10(V);
    else
        R.Text = QString::number(V);
    return R;
}

// Undoes the conversions of `IntEditText`; an empty result means the input was refused. An empty
// field is accepted as zero only under the two flags, and then skips the range check.
QString IntFromEditText(const TParamEditItem &Item, const QString &Text)
{
    const QString T = Text.trimmed();
    if (T.isEmpty() && (Item.HasFlag(ZeroAsNo) || Item.HasFlag(EmptyAsAuto)))
        return QStringLiteral("0");
    bool Ok = false;
    qint64 V = T.toLongLong(&Ok, Item.HasFlag(ViewAsHex) ? 16 : 10);
    if (!Ok)
        return QString();
    // Integer division drops the last digit, so a typed 57 is held as 5 and shown again as 50.
    if (Item.HasFlag(Multi10))
        V /= 10;
    if (Item.HasFlag(ViewAsTemp)) {
        if (V > std::numeric_limits<qint64>::max() - kTempOffset)
            return QString();
        V += kTempOffset;
    }
    // The limits apply to the held value, after conversion: a typed temperature of 23 is compared
    // as 150. A `MaxVal` of 0 means there is no upper limit.
    if (V < Item.MinVal || (Item.MaxVal != 0 && V > Item.MaxVal))
        return QString();
    return QString::number(V);
}

// Takes at most one quote from each end, each independently of the other; quotes inside the text
// stay.
QString Unquote(const QString &Text)
{
    QString T = Text;
    if (T.startsWith(QLatin1Char('"')))
        T.remove(0, 1);
    if (T.endsWith(QLatin1Char('"')))
        T.chop(1);
    return T;
}

// `Out` keeps its old value when the text is not a number or does not fit the type. This overload
// also refuses negative numbers.
bool ReadDecimal(const QString &Text, uint &Out)
{
    bool Ok = false;
    const uint V = Text.trimmed().toUInt(&Ok, 10);
    if (Ok)
        Out = V;
    return Ok;
}

bool ReadDecimal(const QString &Text, qint32 &Out)
{
    bool Ok = false;
    const qint32 V = Text.trimmed().toInt(&Ok, 10);
    if (Ok)
        Out = V;
    return Ok;
}

QString IpFromEditText(const QString &Text)
{
    QString T = Text.trimmed();
    T.replace(QLatin1Char('_'), QLatin1Char(' '));
    const QStringList Parts = T.split(QLatin1Char('.'));
    if (Parts.size() != 4)
        return QString();
    QStringList Out;
    for (const QString &P : Parts) {
        const QString Q = P.trimmed();
        quint64 V = 0;
        if (!Q.isEmpty() && (!ReadAsciiNumber(Q, V) || V > kOctetMax))
            return QString();
        Out << QString::number(V);
    }
    return Out.join(QLatin1Char('.'));
}

QString CharsDeviceLacks(int DvcType, int Link, const QString &Text)
{
    if (DvcType == DvcModel::NembaIII && Link == DvcLinkBT)
        return QString();
    return CharsOutsideCodePage(Text);
}

// `Value` is assigned only when every check has passed, so a refused input leaves the caller's
// value untouched.
bool TextInputValue(const TParamEditItem &Item, const QString &Text, QString &Value)
{
    QString T = Text.trimmed();
    if (HasControlChars(T))
        return false;
    const bool IsPhone = Item.EditKind == EditKind::Phone;
    const bool IsText = Item.EditKind == EditKind::Text;
    if (IsPhone) {
        bool Bad = false;
        // Filtering precedes the length check, so brackets, spaces and dashes do not count towards
        // `MaxLen`.
        T = FilterPhoneInput(T, &Bad);
        if (Bad)
            return false;
    }
    if (IsPhone || IsText) {
        if (Item.MaxLen != 0 && T.size() > Item.MaxLen)
            return false;
        // The device reads text values up to the next quote.
        if (T.contains(QLatin1Char('"')))
            return false;
    }
    if (Item.HasFlag(Digits) && !HasOnlyChars(T, CharSet::Digits))
        return false;
    if (Item.HasFlag(PhoneSyms) && !HasOnlyChars(T, CharSet::PhoneSyms))
        return false;
    if (Item.EditKind == EditKind::Mac) {
        T = T.toUpper().simplified();
        if (!IsValidMac(T))
            return false;
        // The device keeps only the last three octets; a MAC with other first octets
        // would show what the device does not hold.
        T = canonicalMac(T);
        if (!T.startsWith(ValueText::MacPrefix + QLatin1Char(':')))
            return false;
    }
    Value = T;
    return true;
}

QString ChoiceText(const TParamEditItem &Item)
{
    if (Item.HasFlag(SelAsValue))
        return Item.Value;
    return ItemText(indexFromText(Item.Value), Item.Items);
}

// Inverse of `ChoiceText`: the item's own text under `SelAsValue`, empty if the index is out of
// range, and otherwise the index in decimal.
QString ChoiceValue(const TParamEditItem &Item, int Index)
{
    if (Item.HasFlag(SelAsValue))
        return Item.Items.value(Index);
    return QString::number(Index);
}

int SliderScale(const TParamEditItem &Item)
{
    return Item.HasFlag(Multi10) ? 10 : 1;
}

// The position is in displayed units, so with `Multi10` a position of 50 is held as 5.
QString SliderValue(const TParamEditItem &Item, int Position)
{
    return QString::number(Position / SliderScale(Item));
}

QString BitMaskValue(const QList<bool> &On)
{
    quint64 Mask = 0;
    for (int I = 0; I < On.size() && I < kMaskBits; ++I)
        if (On.at(I))
            Mask |= quint64(1) << I;
    return QString::number(Mask);
}

// One blank part refuses the whole list. By bits, every part other than "0" sets the bit of its
// position, so "1", "0", "1" gives "5"; otherwise the parts are joined as "1,0,1".
QString ListValue(const QStringList &Parts, bool ByBits)
{
    quint64 Mask = 0;
    QStringList Values;
    for (int I = 0; I < Parts.size(); ++I) {
        const QString P = Parts.at(I).trimmed();
        if (P.isEmpty())
            return QString();
        if (ByBits && P != QLatin1String("0") && I < kMaskBits)
            Mask |= quint64(1) << I;
        Values << P;
    }
    return ByBits ? QString::number(Mask) : Values.join(QLatin1Char(','));
}
