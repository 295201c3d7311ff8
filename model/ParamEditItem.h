#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// Inputs the parameter editor builds, one per editor item.
namespace EditKind {
constexpr int Number = 0;           ///< `Int`; element of a `List` without items
constexpr int Choice = 1;           ///< choice from the item list
constexpr int Switch = 2;           ///< on/off switch
constexpr int BitSet = 3;           ///< one switch per bit of a `BitFields`
constexpr int Text = 4;             ///< `String`
constexpr int Phone = 5;
constexpr int Address = 6;          ///< `IP`
constexpr int Mac = 7;
constexpr int ListHeader = 8;       ///< header of a `List` or `ListByBits`; its parts follow it
constexpr int BoundKey = 9;         ///< `Int` with `BtLink`
constexpr int BoundRadioSensor = 10;///< `Int` with `BtRSens`
constexpr int WiFiButton = 11;      ///< `ButtonWiFi`
constexpr int BoundThermo = 12;     ///< `Int` with `BtTermo`
} // namespace EditKind

/// One input of the parameter editor, as the tree model describes it. It travels through the
/// model's editor-items role in its text form: 13 fields joined by "\r", lists joined by "|".
struct TParamEditItem {
    int EditKind = EditKind::Number;
    QString Label;
    QStringList Items;
    QString Hint;
    quint32 Flags = 0;   ///< node flags; `ListHeader` marks the header of a `ListByBits`
    int MinVal = 0;
    int MaxVal = 0;
    int MaxLen = 0;
    QString Value;       ///< model form of the value
    QStringList Elements;
    QString NodeKey;     ///< `Name` of the node the value belongs to
    QString GroupKey;    ///< elements of a list: `Name` of the list node
    QString USBName;

    bool HasFlag(quint32 Flag) const { return (Flags & Flag) != 0; }

    /// The text form; numbers in decimal, flags as a signed 32-bit number.
    QString ToText() const;

    /// Reads the text form back. Returns false, leaving `Item` untouched, unless the text
    /// has exactly 13 fields with numbers where numbers belong.
    static bool FromText(const QString &Text, TParamEditItem &Item);
};

/// Parses a list of records as the editor-items role hands them; records that do not parse
/// are left out.
QList<TParamEditItem> ParseEditItems(const QStringList &Texts);
