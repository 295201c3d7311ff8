#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// Node types of the parameter tree; the keyword of each is the text of the schema key `Type`.
enum TParamType : int {
    Group = 0,      ///< folder; its children are rows below it
    GroupVal = 1,   ///< one row showing the values of all its children
    List = 2,       ///< several values, one per `ListElements` entry
    Select = 3,     ///< choice from `Items`
    Int = 4,
    String = 5,
    Phone = 6,
    IP = 7,
    BitFields = 8,  ///< bit set, bit i named by `ListElements` entry i
    ListByBits = 9, ///< bit set shown as one on/off line per element
    MAC = 10,       ///< 00:73:11:XX:YY:ZZ
    ButtonWiFi = 11 ///< opens the WiFi networks screen; never read or written
};

/// Node flags; the keyword of each is looked for in the schema key `Flags`.
enum TParamFlag : quint32 {
    SelAsValue = 0x1,
    ViewAsTemp = 0x2,
    Expert = 0x4,
    ShowTextLbl = 0x8,
    Digits = 0x10,
    PhoneSyms = 0x20,
    EmptyAsAuto = 0x40,
    Pwd = 0x80,
    ViewAsHex = 0x100,
    SpecHexFmt = 0x200,
    UseSwitch = 0x400,
    Multi10 = 0x800,
    UseSlider = 0x1000,
    ZeroAsNo = 0x2000,
    OnlyRead = 0x4000,
    BtRSens = 0x8000,
    BtLink = 0x10000,
    BtTermo = 0x20000,
    ListHeader = 0x40000000, ///< added by the model: the header item of a `ListByBits`
    TopLevel = 0x80000000,   ///< added by the model: the node's parent is the root
};

/// Read/write state of a node's value.
enum TReadState : int {
    NotRead = 0,
    Requested = 1,
    Valid = 2,
    Refreshing = 3,
    Failed = 4,
};

/// One node of the parameter tree, as the schema loader fills it. A node owns its children.
struct TParamNode {
    int Type = Group;
    QString Name;              ///< this level's section component; instances end in "#<n>"
    QString Text;              ///< caption
    QString USBName;           ///< code under which the device exchanges the value
    quint32 UUID = 0;          ///< Low Energy identifier
    QStringList Items;
    QString Value;             ///< model form of the current value
    QString Hint;
    QStringList ListElements;
    quint32 Flags = 0;         ///< TParamFlag bits
    int MinVal = 0;
    int MaxVal = 0;
    int MaxLen = 0;
    int State = NotRead;       ///< TReadState
    QList<TParamNode *> Children;
    TParamNode *Parent = nullptr;

    TParamNode() = default;
    TParamNode(const TParamNode &) = delete;
    TParamNode &operator=(const TParamNode &) = delete;
    ~TParamNode() { qDeleteAll(Children); }

    /// Deletes every node below this one and resets every field.
    void Clear()
    {
        qDeleteAll(Children);
        Children.clear();
        Type = Group;
        Name.clear();
        Text.clear();
        USBName.clear();
        UUID = 0;
        Items.clear();
        Value.clear();
        Hint.clear();
        ListElements.clear();
        Flags = 0;
        MinVal = MaxVal = MaxLen = 0;
        State = NotRead;
    }

    bool HasFlag(quint32 Flag) const { return (Flags & Flag) != 0; }
};
