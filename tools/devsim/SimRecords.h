#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// Small value records of the device simulator: what a reply looks like on the wire, the
// faults a test can switch on, and the peripherals a simulated device watches.

/// One write of a reply: the bytes, and how long the device waits before writing them.
struct TSimChunk {
    QByteArray Bytes;
    int DelayMs = 0;
};

/// A device's reply to one frame, as the writes that put it on the wire. No chunks means
/// the device did not answer.
struct TSimReply {
    QList<TSimChunk> Chunks;
    /// The device is pulled out right after these bytes, as an unplug mid-reply does.
    bool HangUp = false;

    bool IsSilent() const { return Chunks.isEmpty(); }
    /// All bytes of the reply, in order, as the peer finally sees them.
    QByteArray Joined() const;
};

/// Byte-level faults, applied to the replies that follow.
struct TSimByteFault {
    int Pieces = 0;          ///< more than 1: the reply goes out in this many writes
    int PieceDelayMs = 0;    ///< pause before each piece after the first
    int TrickleMs = 0;       ///< more than 0: one byte per write, this pause before each
    QByteArray Before;       ///< garbage written ahead of the "#"
    QByteArray BeforeEnd;    ///< junk between the reply text and its "\r\n"
    int OversizeTo = 0;      ///< the reply text padded with "0" to this many bytes
    bool NoEnd = false;      ///< the "\r\n" is left out
    bool HangUp = false;     ///< the device is pulled out after the reply's bytes
    int Replies = -1;        ///< how many replies it applies to; -1 until cleared
    QString Cmd;             ///< only replies to this command code ("R"); empty: every reply
    QString Prm;             ///< only replies to reads of this parameter (ZBR-5); empty: any

    // Bounds a fault is held to, so that a typed or scripted one cannot exhaust memory or
    // stall a transport: a reply of 16 MiB is far past any link's own limit already.
    static constexpr int kMaxOversize = 16 << 20;
    static constexpr int kMaxPieces = 4096;
    static constexpr int kMaxDelayMs = 60000;
    static constexpr int kMaxJunkBytes = 64 << 10;
    /// The fault with every figure held within the bounds above.
    TSimByteFault Bounded() const;

    bool IsNone() const;
};

/// State of the cellular module, as "BG" reports it.
struct TSimGsmState {
    int State = 2;                      ///< 0 off, 1 initialised, 2 ready, 3 error
    int Error = 0;
    int Level = 17;
    QString Balance = QStringLiteral("N"); ///< "N" not received, "E" error, else the amount
};

/// State of the Ethernet module, as "BE" reports it.
struct TSimEthState {
    int State = 2;
    int Error = 0;
    QString Address = QStringLiteral("192.168.0.5");
};

/// A WiFi access point the device can see.
struct TSimWiFiNetwork {
    QString Name;
    int Security = 0;  ///< 0 open
    int Level = -60;   ///< dB
    QString Key;       ///< the key that joins it; ignored for an open network
};

/// A radio sensor bound to a zone, as its status messages describe it.
struct TSimRadioSensor {
    int Type = 16;              ///< model code
    QString Version = QStringLiteral("1.0");
    int Signal = -70;           ///< dB
    quint32 Serial = 0;
    quint32 Status = 0;         ///< bit 0 main alarm, 1-2 additional, 4 tamper, 5 battery low
    quint32 BatteryMv = 3000;
    quint32 ModeFlags = 0x80;   ///< bit 7: binding jumper set
    QList<int> Options;         ///< one item index per option

    static constexpr quint32 kBindingMode = 0x80;
};
