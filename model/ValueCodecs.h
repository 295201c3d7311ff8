#pragma once

#include "link/CmdData.h"
#include "model/ParamEditItem.h"
#include "model/ParamNode.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// Conversions of parameter values between the device form (read replies, write commands),
// the model form (the node's `Value`), the texts a tree row shows and the texts an editor
// input holds, and the checks of edited inputs. Pure functions: no state, no widgets.

/// Background of an input whose text was refused.
inline const QColor InvalidInputColour{255, 190, 190};

/// Fixed texts the codecs show.
namespace ValueText {
inline const QString Request = QStringLiteral("Запрос...");
inline const QString Error = QStringLiteral("Ошибка!");
inline const QString No = QStringLiteral("Нет");
inline const QString Auto = QStringLiteral("Автоматически");
inline const QString Masked = QStringLiteral("****");
inline const QString MacPrefix = QStringLiteral("00:73:11");
/// Beside a value saved while the device is away.
inline const QString Waiting = QStringLiteral("ожидает связи");
/// Beside a value the device refused for the password.
inline const QString Unwritten = QStringLiteral("не записано");
} // namespace ValueText

/// Character sets of `HasOnlyChars`.
namespace CharSet {
constexpr int Digits = 0;    ///< "0" to "9"
constexpr int PhoneSyms = 1; ///< "0123456789W*#"
} // namespace CharSet

/// A value as it goes to the device: the text of the write and its Low Energy layout.
struct TDeviceValue {
    QString Value;
    quint16 Format = CmdFormat::Text;
};

/// The line-edit form of an `Int` editor item.
struct TIntEditText {
    QString Text;
    QString Placeholder;
    bool Enabled = true; ///< false for live values, which are never edited
};

/// The item at `Index`, the first one below range, the last one above; empty for no items.
QString ItemText(int Index, const QStringList &Items);

/// What a tree row shows for a node, by its read state, type and flags.
QStringList DisplayTexts(const TParamNode &Node);

/// The model form of a successful read reply.
QString DecodeReadValue(const TParamNode &Node, const QString &Answer);

/// The device form of the node's `Value`, with the layout code of the write.
TDeviceValue EncodeWriteValue(const TParamNode &Node);

/// The layout code of a read of the node.
quint16 ReadFormat(const TParamNode &Node);

/// Groups a telephone number for display: 80001234567 gives 8(000)123-4567.
QString FormatPhone(const QString &Phone);

/// Four (or any number of) comma-separated nibbles to a decimal number; empty on error.
QString NibblesToNumber(const QString &Text);

/// The low 16 bits of a decimal number as four comma-separated nibbles: 4660 gives 1,2,3,4.
QString NumberToNibbles(const QString &Text);

/// The device's three decimal octets to 00:73:11:XX:YY:ZZ; empty on error.
QString MacFromDevice(const QString &Text);

/// The last three octets of a MAC as decimal numbers joined by ","; empty when the MAC
/// does not have six readable octets.
QString MacToDevice(const QString &Mac);

/// Six ":"-separated hexadecimal octets, each not above FF.
bool IsValidMac(const QString &Mac);

/// True when every character belongs to the set (`CharSet`).
bool HasOnlyChars(const QString &Text, int Set);

/// Keeps digits, "*", "#" and "W" (upper-cased), drops the separators " ()+-" silently and
/// any other character with `Error` set.
QString FilterPhoneInput(const QString &Text, bool *Error);

/// The text and placeholder of the line edit of an `Int` item.
TIntEditText IntEditText(const TParamEditItem &Item);

/// The model form of an edited `Int` text; empty when the text is refused.
QString IntFromEditText(const TParamEditItem &Item, const QString &Text);

/// Removes one leading and then one trailing double quote.
QString Unquote(const QString &Text);

/// Reads a decimal number of a device reply, blanks around it allowed. False, and `Out`
/// untouched, when the text is not one.
bool ReadDecimal(const QString &Text, uint &Out);
bool ReadDecimal(const QString &Text, qint32 &Out);

// Helpers of the parameter editor.

/// The dotted address of an address input ("_" reads as blank, an empty group as 0);
/// empty when the text is not four numbers 0 to 255.
QString IpFromEditText(const QString &Text);

/// The characters of Text that cannot be sent to a device of the model (DvcModel) on the
/// link (TDvcLink), each once; empty when it takes them all. The text links (USB, classic
/// Bluetooth) carry their one code page, the Nemba-III's Low Energy link any character. A
/// link not told (0) counts as a text link.
QString CharsDeviceLacks(int DvcType, int Link, const QString &Text);

/// Runs the checks of a text input (`String`, `Phone`, `MAC` items) on the text the user
/// typed. Returns false when the input is refused; else `Value` is the model form to store
/// (a MAC as six two-digit octets, which must begin with the fixed 00:73:11).
bool TextInputValue(const TParamEditItem &Item, const QString &Text, QString &Value);

/// The text a choice link shows for the item's current value.
QString ChoiceText(const TParamEditItem &Item);

/// The model form of choosing entry `Index` of the item's list.
QString ChoiceValue(const TParamEditItem &Item, int Index);

/// The slider scale of an `Int` item: 10 with `Multi10`, else 1.
int SliderScale(const TParamEditItem &Item);

/// The model form of a slider position.
QString SliderValue(const TParamEditItem &Item, int Position);

/// The bit mask of a set of switches, switch i standing for bit i, in decimal.
QString BitMaskValue(const QList<bool> &On);

/// The value of a list from the values of its parts, in order: joined by "," for a `List`,
/// a bit mask of the parts that are not "0" for a `ListByBits`. Empty when a part is empty.
QString ListValue(const QStringList &Parts, bool ByBits);
