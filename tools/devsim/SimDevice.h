#pragma once

#include "tools/devsim/SimRecords.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TPacketParser;

/// One simulated device: identity, installer password, a parameter store seeded from the
/// schema's factory values, an event queue for monitoring sessions and switchable faults.
/// It answers frames as the device firmware does and knows nothing of any transport: a
/// transport feeds it the bytes a link writes and puts the returned replies on its wire.
///
/// Thread use: every public function may be called from any thread; each one runs under
/// the device's own mutex, so a transport thread and a test thread can share a device.
/// Protocol mistakes of the peer (stray bytes, malformed frames, unknown commands) are
/// recorded in Mistakes(), never raised.
class TSimDevice {
public:
    /// Monitoring modes, as the device enters them from the "M..." commands.
    enum TMode : int {
        ModeNone = 0,
        ModeRadioSensor = 1, ///< "MR"
        ModeFob = 2,         ///< "MT"
        ModeKey = 3,         ///< "MK"
        ModeWiFi = 4,        ///< "MW"
        ModeSensorStatus = 5,///< "MP <zone>"
        ModeSensorWrite = 6, ///< "MA <zone>,<values>"
    };

    /// A device of the given model (DvcModel). Its store holds every parameter the model's
    /// schema names, instances included: the factory value where the schema gives one,
    /// else the neutral value of the parameter's type.
    TSimDevice(int DvcType, const QString &Serial, const QString &Password,
               const QString &Firmware = QStringLiteral("1.00"));
    /// A device with the given store instead of its schema's (quicker for small tests).
    TSimDevice(int DvcType, const QString &Serial, const QString &Password,
               const QHash<QString, QString> &Params, const QString &Firmware = QStringLiteral("1.00"));
    ~TSimDevice();
    TSimDevice(const TSimDevice &) = delete;
    TSimDevice &operator=(const TSimDevice &) = delete;

    int DvcType() const;
    QString ModelName() const;
    QString Serial() const;
    QString Firmware() const;
    void SetFirmware(const QString &Firmware);
    /// Replaces the whole identity reply to "V" (another letter case, an unknown model);
    /// empty restores model name and firmware.
    void SetIdentity(const QString &Text);
    /// The installer password, which keys the packet encryption with the serial number.
    void SetPassword(const QString &Password);
    /// Whether a login text is the installer password (for a Low Energy login); the
    /// password itself is never handed out.
    bool CheckPassword(const QString &Text) const;
    /// Whether the parameter's value is a secret, which nothing the simulator prints shows.
    bool IsSecret(const QString &Name) const;

    // Parameter store, keyed by command name (ZBR-5), values in device form.
    bool HasParam(const QString &Name) const;
    QString Param(const QString &Name) const;
    /// Sets a value as kept by the device (as if saved); a "W" changes it only until "S".
    void SetParam(const QString &Name, const QString &Value);
    void RemoveParam(const QString &Name);
    /// Replaces the whole store (also what counts as saved).
    void SetParams(const QHash<QString, QString> &Params);
    QHash<QString, QString> Params() const;
    /// Whether "W" changed something that no "S" has made the device keep yet.
    bool HasUnsavedWrites() const;
    int SaveCount() const;  ///< "S" received
    int CloseCount() const; ///< "D" received

    // What the screens read.
    /// Records a device journal holds; an event beyond that pushes out the oldest one.
    static constexpr int kJournalCapacity = 256;
    /// The journal as given, oldest record first (unbounded, for replies no device makes).
    void SetJournal(const QStringList &Records);
    /// A new event, as the device logs it.
    void AddJournalRecord(const QString &Record);
    void SetGsmState(const TSimGsmState &State);
    void SetEthState(const TSimEthState &State);
    void AddWiFiNetwork(const TSimWiFiNetwork &Network);
    void ClearWiFiNetworks();
    /// WiFi connection as "BW" reports it: 0 not connected, 1 connecting, 2 connected.
    int WiFiState() const;
    QString WiFiConnected() const;
    /// Joined to the network already, as a device that kept it from an earlier join.
    void SetWiFiConnected(const QString &Name);
    /// The network a WPS start ("NW") joins; empty: WPS finds nothing.
    void SetWpsNetwork(const QString &Name);
    void AddThermoSensor(quint64 RomCode);
    void ClearThermoSensors();
    /// Replaces the answer to "TS" by the text, as a faulty device would send it; empty:
    /// the answer is made from the sensors again.
    void SetThermoReply(const QString &Text);
    void SetRadioSensor(int Zone, const TSimRadioSensor &Sensor);
    bool HasRadioSensor(int Zone) const;
    TSimRadioSensor RadioSensor(int Zone) const;

    // Monitoring: "GR" answers the first queued event that fits the current mode.
    void QueueKey(const QString &Code);          ///< 1-Wire key touch ("D"), mode "MK"
    void QueueCard(const QString &Code);         ///< Wiegand card ("W"), mode "MK"
    void QueueFob(const QString &Code);          ///< key fob button ("T"), mode "MT"
    void QueueSensor(quint32 Serial, int Model); ///< radio sensor trip ("S"), mode "MR"
    /// A status message of the sensor bound to the zone, taken when "GR" delivers it.
    void QueueSensorStatus(int Zone);
    void QueueDone();                            ///< "DONE", mode "MA"
    /// Any text, delivered in the given mode (ModeNone: in any mode).
    void QueueRaw(const QString &Text, int Mode = ModeNone);
    void ClearEvents();
    int PendingEvents() const;
    int Mode() const;
    int ModeZone() const;
    /// Who holds an identifier: user or zone number, or empty. Class: "K" keys and cards,
    /// "T" fobs, "S" radio sensors.
    QString BindingOwner(const QString &Class, const QString &Id) const;
    void SetBinding(const QString &Class, const QString &Id, const QString &Owner);

    // Encryption of replies (Ramsel, Pelkan): values and "OK" go out as "$" and cipher text.
    void SetEncryptReplies(bool On);

    // Faults. Whole device:
    /// Unplugged: the transport closes its end and the device hears nothing.
    void SetPlugged(bool On);
    bool IsPlugged() const;
    /// How often the device has been pulled out; a port opened before the last time is dead.
    int UnplugCount() const;
    /// No answer to the next Replies frames (-1: until cleared, 0: off).
    void SetNoAnswer(int Replies);
    // Per command (code as "R", "MP"; empty: every command but the identification ones):
    /// "ERROR 21" for the next Times frames of the command.
    void SetBusy(const QString &Cmd, int Times);
    /// "ERROR 20" for the command until cleared.
    void SetRefused(const QString &Cmd, bool On);
    /// "ERROR 20" for reads of the parameter (command name, ZBR-5) until cleared.
    void SetRefusedParam(const QString &Name, bool On);
    /// A write of the parameter is confirmed "OK" but the device keeps Value instead of
    /// what was written (device form), until cleared.
    void SetStoresOther(const QString &Name, const QString &Value);
    void ClearStoresOther(const QString &Name);
    // Per byte:
    void SetByteFault(const TSimByteFault &Fault);
    void ClearFaults();

    // The protocol.
    /// Takes bytes as a link writes them; returns the replies of every frame they complete.
    QList<TSimReply> Feed(const QByteArray &Bytes);
    /// Drops a half-received frame (the peer went away).
    void ResetInput();
    /// Frames received, without "#" and the line end, in order.
    QStringList Requests() const;
    QStringList Mistakes() const;
    void ClearLog();
    /// Called with a line for every request and reply; under the device mutex, so it must
    /// not call back into the device.
    void SetLogger(std::function<void(const QString &)> Fn);

private:
    struct TEvent {
        enum TKind { Raw, Detection, SensorStatus } Kind = Raw;
        int Mode = ModeNone;
        QString Text;   ///< Raw: the reply
        QString Letter; ///< Detection: "D", "W", "T", "S"
        QString Id;
        int Model = 0;
        int Zone = 0;
    };
    struct TParsed {
        QString Cmd;  ///< command code as the vocabulary knows it
        QString Rest; ///< text after the code and its optional space
    };

    /// Keys the device's own cipher with its password and serial number.
    void keyCipher();
    void queueDetection(int Mode, const QString &Letter, const QString &Id, int Model = 0);
    TSimReply handleFrame(const QByteArray &Frame);
    QString dispatch(const TParsed &P, bool &IsError);
    QString onRead(const QString &Text, bool &IsError);
    QString onWrite(const QString &Text, bool &IsError);
    QString onBindingSave(const QString &Text, bool &IsError);
    QString onMonitor(const TParsed &P, bool &IsError);
    QString onSensorWrite(const QString &Rest, bool &IsError);
    QString onPoll();
    QString journalReply() const;
    QString wifiStateReply();
    QString thermoReply() const;
    QString eventText(const TEvent &E) const;
    QString sensorStatusText(int Zone) const;
    void joinWiFi(const QString &Value);
    void queueWiFiScan();
    bool decryptText(const QString &Cmd, QString &Text, bool &IsError);
    /// The reply's bytes as the byte fault for the command (and the parameter it reads)
    /// puts them on the wire.
    TSimReply shape(const QByteArray &Body, const QString &Cmd, const QString &Prm);
    void mistake(const QString &What);
    /// Records a frame the peer should not have sent and gives the device's error reply.
    QString malformed(int Code, const QString &What);
    void log(const QString &Line) const;
    /// A write's text after its code ("NAME VALUE") as the log may show it.
    QString maskedWrite(const QString &Text) const;
    /// A whole frame as the log and the request listing may show it.
    QString maskedFrame(const QString &Frame) const;
    /// A reply's text as the log may show it.
    QString maskedReply(const TParsed &P, const QString &Body) const;
    bool faultFor(const QString &Cmd, QString &Error);

    mutable QMutex Mutex;
    const int Type;
    const QString SerialNo;
    QString Pwd;
    QString Version;
    /// Parameters whose values the log and the request listing never show.
    const QSet<QString> Secrets;
    QString Identity;
    std::unique_ptr<TPacketParser> Cipher;

    QHash<QString, QString> Store;
    QHash<QString, QString> SavedStore;
    int Saves = 0;
    int Closes = 0;

    QStringList Journal;
    TSimGsmState Gsm;
    TSimEthState Eth;
    QList<TSimWiFiNetwork> Networks;
    int WiFiConn = 0;
    QString WiFiName;
    QString WpsName;
    int WpsPolls = 0;
    QList<quint64> ThermoSensors;
    QString ThermoOverride;
    QHash<int, TSimRadioSensor> RadioSensors;

    QList<TEvent> Events;
    int CurMode = ModeNone;
    int CurZone = 0;
    TEvent LastDetection;
    bool HasDetection = false;
    QHash<QString, QString> Bindings; ///< class + ":" + id -> owner

    bool EncryptReplies = false;
    bool Plugged = true;
    int Unplugs = 0;
    int NoAnswer = 0;
    QHash<QString, int> BusyFor;
    QSet<QString> RefusedCmds;
    QSet<QString> RefusedParams;
    QHash<QString, QString> StoresOther; ///< name -> the value a write of it leaves
    TSimByteFault ByteFault;

    QByteArray Input;
    bool Discarding = false;
    QStringList RequestLog;
    QStringList MistakeLog;
    std::function<void(const QString &)> Logger;
};
