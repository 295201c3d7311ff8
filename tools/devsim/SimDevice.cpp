/*
 * Seeds a simulated device from its model's schema and gives tests and transports locked access to
 * its state. The parameters live twice: Store is what reads see, SavedStore is what the device
 * falls back to when a session closes without saving. Setters called from outside change both
 * copies, so only protocol writes can make them differ. Events, bindings, sensors and faults set
 * here are plain data that the frame handlers consume later under the same mutex. The private
 * keyCipher() takes no lock itself and relies on its caller for that.
 */
#include "tools/devsim/SimDevice.h"

#include "link/DvcSelInfo.h"
#include "link/PacketParser.h"
#include "link/Secrets.h"
#include "model/Catalogues.h"
#include "model/ParamNames.h"
#include "model/ParamRows.h"
#include "model/SchemaLoader.h"

#include <QMutexLocker>

#include <algorithm>

// The device's state and what a test or a transport sets and reads of it. The answers to
// frames are in SimDeviceProtocol.cpp.

namespace {

// What a device holds for a parameter its schema gives no factory value: the neutral value
// of the type, in device form.
QString neutralValue(const TParamNode &Node)
{
    switch (Node.Type) {
    case String:
    case Phone:
        return QStringLiteral("\"\"");
    case IP:
        return QStringLiteral("0,0,0,0");
    case MAC:
        return QStringLiteral("0,0,0");
    case List: {
        QStringList Zeros;
        // The lower bound of 1 keeps the value from being empty: a list of three elements gives
        // "0,0,0", and one without elements still gives "0".
        for (int I = 0; I < std::max(1, int(Node.ListElements.size())); ++I)
            Zeros << QStringLiteral("0");
        return Zeros.join(QLatin1Char(','));
    }
    case Int:
        if (Node.Flags & SpecHexFmt)
            return QStringLiteral("0,0,0,0");
        // Zero unless the range starts above it: a minimum of 5 gives "5", a minimum of -10 gives
        // "0".
        return QString::number(std::max(0, Node.MinVal));
    default:
        return QStringLiteral("0");
    }
}

void collectParams(const TParamNode &Node, QHash<QString, QString> &Out)
{
    // Groups and the WiFi button get no entry of their own, but the walk below still goes through
    // their children.
    const bool Valued = Node.Type != Group && Node.Type != GroupVal && Node.Type != ButtonWiFi;
    const QString Name = CommandName(Node);
    if (Valued && !Name.isEmpty())
        Out.insert(Name, neutralValue(Node));
    for (const TParamNode *Child : Node.Children)
        collectParams(*Child, Out);
}

// Every parameter the model's schema names, with its factory value where it has one.
QHash<QString, QString> factoryStore(int DvcType)
{
    TParamNode Root;
    LoadDeviceSchema(Root, DvcType);
    QHash<QString, QString> Store;
    collectParams(Root, Store);
    // The defaults go in after the neutral values, because insert() replaces an existing entry. In
    // the other order the neutral values would overwrite the factory ones.
    const QHash<QString, QString> Defaults = SchemaDefaults(DvcType);
    for (auto It = Defaults.constBegin(); It != Defaults.constEnd(); ++It)
        Store.insert(It.key(), It.value());
    return Store;
}

// Every value the program keeps out of files and the screen: passwords and codes, and the
// codes of bound keys and fobs.
void collectSecrets(const TParamNode &Node, QSet<QString> &Out)
{
    const QString Name = CommandName(Node);
    if (IsSecretParam(Node) && !Name.isEmpty())
        Out.insert(Name);
    for (const TParamNode *Child : Node.Children)
        collectSecrets(*Child, Out);
}

/// The parameters of each model whose values are secrets (passwords, user codes, key codes).
/// Facts of the built-in schemas, read once; they never change.
const QSet<QString> &secretParams(int DvcType)
{
    // A function-local static is initialised once even when several threads build devices at the
    // same time, and the returned reference stays valid until the program ends. Sets are looked up
    // by position, so the loop's first model must have the value 0.
    static const QList<QSet<QString>> ByType = [] {
        QList<QSet<QString>> All;
        for (int Type = DvcModel::None; Type <= DvcModel::Pelkan; ++Type) {
            TParamNode Root;
            LoadDeviceSchema(Root, Type);
            QSet<QString> Secrets;
            collectSecrets(Root, Secrets);
            All << Secrets;
        }
        return All;
    }();
    static const QSet<QString> None;
    // A model number outside the list gets the empty set, so none of its parameters counts as
    // secret.
    return DvcType >= 0 && DvcType < ByType.size() ? ByType.at(DvcType) : None;
}

} // namespace

QByteArray TSimReply::Joined() const
{
    QByteArray All;
    for (const TSimChunk &C : Chunks)
        All += C.Bytes;
    return All;
}

bool TSimByteFault::IsNone() const
{
    // A count of 0 switches the fault off whatever the other fields say; a negative count does
    // not. PieceDelayMs is not tested because it delays only the pieces after the first and so
    // does nothing without a split.
    return Replies == 0
        || (Pieces <= 1 && TrickleMs <= 0 && Before.isEmpty() && BeforeEnd.isEmpty()
            && OversizeTo <= 0 && !NoEnd && !HangUp);
}

TSimByteFault TSimByteFault::Bounded() const
{
    // Clamps sizes and delays on a copy. Replies, the command and parameter filters and the two
    // flags pass unchanged, so a negative Replies keeps its meaning.
    TSimByteFault F = *this;
    F.Pieces = qBound(0, Pieces, kMaxPieces);
    F.PieceDelayMs = qBound(0, PieceDelayMs, kMaxDelayMs);
    F.TrickleMs = qBound(0, TrickleMs, kMaxDelayMs);
    F.OversizeTo = qBound(0, OversizeTo, kMaxOversize);
    F.Before.truncate(kMaxJunkBytes);
    F.BeforeEnd.truncate(kMaxJunkBytes);
    return F;
}

TSimDevice::TSimDevice(int DvcType, const QString &Serial, const QString &Password,
                       const QString &Firmware)
    : TSimDevice(DvcType, Serial, Password, factoryStore(DvcType), Firmware)
{
}

TSimDevice::TSimDevice(int DvcType, const QString &Serial, const QString &Password,
                       const QHash<QString, QString> &Params, const QString &Firmware)
    : Type(DvcType), SerialNo(Serial), Pwd(Password), Version(Firmware), Secrets(secretParams(DvcType)),
      Cipher(std::make_unique<TPacketParser>(true)), Store(Params), SavedStore(Params)
{
    // With the count at 0 IsNone() holds, so replies go out unshaped until a test calls
    // SetByteFault().
    ByteFault.Replies = 0;
    // Runs in the body because it needs Type, SerialNo, Pwd and Cipher already constructed. No
    // lock is needed, as no other thread can know the object yet.
    keyCipher();
    // A Tivor-II tells its serial number only as its factory number parameter.
    if (Type == DvcModel::TivorII && !Serial.isEmpty() && Store.contains(QStringLiteral("I02"))) {
        // The serial replaces the schema's value in both copies. Left in Store alone it would show
        // up as an unsaved write, and the first "D" would undo it.
        Store.insert(QStringLiteral("I02"), Serial);
        SavedStore = Store;
    }
}

TSimDevice::~TSimDevice()
{
    WipeText(Pwd);
}

int TSimDevice::DvcType() const
{
    // Type is const after construction, so reading it needs no lock; the same goes for SerialNo.
    return Type;
}

QString TSimDevice::ModelName() const
{
    // Must stay without a lock: dispatch() calls this while Feed() holds the mutex, and a QMutex
    // locked twice by one thread deadlocks unless it was made recursive.
    return DeviceLatinName(unsigned(Type));
}

QString TSimDevice::Serial() const
{
    return SerialNo;
}

QString TSimDevice::Firmware() const
{
    QMutexLocker L(&Mutex);
    return Version;
}

void TSimDevice::SetFirmware(const QString &Firmware)
{
    QMutexLocker L(&Mutex);
    Version = Firmware;
}

void TSimDevice::SetIdentity(const QString &Text)
{
    QMutexLocker L(&Mutex);
    Identity = Text;
}

void TSimDevice::SetPassword(const QString &Password)
{
    // Password and cipher change under one lock, so no frame is handled with a password that the
    // cipher does not match yet.
    QMutexLocker L(&Mutex);
    WipeText(Pwd);
    Pwd = Password;
    keyCipher();
}

bool TSimDevice::IsSecret(const QString &Name) const
{
    QMutexLocker L(&Mutex);
    return Secrets.contains(Name);
}

void TSimDevice::keyCipher()
{
    // Expects the mutex to be held, or the object to be still under construction. It has to run
    // again whenever Pwd changes, since the cipher is not told otherwise.
    TDvcSelInfo DI;
    DI.DvcType = Type;
    DI.Number = SerialNo;
    DI.Password = Pwd;
    Cipher->SetDevice(DI);
}

bool TSimDevice::CheckPassword(const QString &Text) const
{
    QMutexLocker L(&Mutex);
    return Text == Pwd;
}

bool TSimDevice::HasParam(const QString &Name) const
{
    QMutexLocker L(&Mutex);
    return Store.contains(Name);
}

QString TSimDevice::Param(const QString &Name) const
{
    QMutexLocker L(&Mutex);
    // An unknown name gives an empty string, just as a parameter holding empty text does;
    // HasParam() tells the two apart.
    return Store.value(Name);
}

void TSimDevice::SetParam(const QString &Name, const QString &Value)
{
    // Writing both copies lets the value survive a later "D" and leaves HasUnsavedWrites()
    // untouched by this parameter.
    QMutexLocker L(&Mutex);
    Store.insert(Name, Value);
    SavedStore.insert(Name, Value);
}

void TSimDevice::RemoveParam(const QString &Name)
{
    QMutexLocker L(&Mutex);
    Store.remove(Name);
    SavedStore.remove(Name);
}

void TSimDevice::SetParams(const QHash<QString, QString> &Params)
{
    QMutexLocker L(&Mutex);
    Store = Params;
    SavedStore = Params;
}

QHash<QString, QString> TSimDevice::Params() const
{
    QMutexLocker L(&Mutex);
    return Store;
}

bool TSimDevice::HasUnsavedWrites() const
{
    QMutexLocker L(&Mutex);
    // Compares contents, not the number of writes. With "5" saved, writing "7" gives true and
    // writing "5" again gives false.
    return Store != SavedStore;
}

int TSimDevice::SaveCount() const
{
    QMutexLocker L(&Mutex);
    return Saves;
}

int TSimDevice::CloseCount() const
{
    QMutexLocker L(&Mutex);
    return Closes;
}

void TSimDevice::SetJournal(const QStringList &Records)
{
    QMutexLocker L(&Mutex);
    Journal = Records;
}

void TSimDevice::AddJournalRecord(const QString &Record)
{
    QMutexLocker L(&Mutex);
    Journal << Record;
    // A loop and not a single removal, because SetJournal() may have left more records than the
    // capacity. With 300 present, one more makes 301 and the 45 oldest go, leaving 256.
    while (Journal.size() > kJournalCapacity)
        Journal.removeFirst();
}

void TSimDevice::SetGsmState(const TSimGsmState &State)
{
    QMutexLocker L(&Mutex);
    Gsm = State;
}

void TSimDevice::SetEthState(const TSimEthState &State)
{
    QMutexLocker L(&Mutex);
    Eth = State;
}

void TSimDevice::AddWiFiNetwork(const TSimWiFiNetwork &Network)
{
    QMutexLocker L(&Mutex);
    // The name identifies a network, so adding a known one replaces its entry. The new entry goes
    // to the end, which also moves it to the end of the next scan.
    Networks.erase(std::remove_if(Networks.begin(), Networks.end(),
                                  [&](const TSimWiFiNetwork &N) { return N.Name == Network.Name; }),
                   Networks.end());
    Networks << Network;
}

void TSimDevice::ClearWiFiNetworks()
{
    QMutexLocker L(&Mutex);
    Networks.clear();
}

void TSimDevice::SetWiFiConnected(const QString &Name)
{
    QMutexLocker L(&Mutex);
    // Goes straight to connected or not connected; the state 1 in between comes only from an "NW"
    // command. The name is not checked against the known networks.
    WiFiConn = Name.isEmpty() ? 0 : 2;
    WiFiName = Name;
}

int TSimDevice::WiFiState() const
{
    QMutexLocker L(&Mutex);
    return WiFiConn;
}

QString TSimDevice::WiFiConnected() const
{
    QMutexLocker L(&Mutex);
    return WiFiConn == 2 ? WiFiName : QString();
}

void TSimDevice::SetWpsNetwork(const QString &Name)
{
    QMutexLocker L(&Mutex);
    WpsName = Name;
}

void TSimDevice::AddThermoSensor(quint64 RomCode)
{
    QMutexLocker L(&Mutex);
    // Keeps the codes distinct, so the "TS" answer lists a sensor once however often it is added.
    if (!ThermoSensors.contains(RomCode))
        ThermoSensors << RomCode;
}

void TSimDevice::ClearThermoSensors()
{
    QMutexLocker L(&Mutex);
    ThermoSensors.clear();
}

void TSimDevice::SetThermoReply(const QString &Text)
{
    QMutexLocker L(&Mutex);
    ThermoOverride = Text;
}

void TSimDevice::SetRadioSensor(int Zone, const TSimRadioSensor &Sensor)
{
    QMutexLocker L(&Mutex);
    RadioSensors.insert(Zone, Sensor);
}

bool TSimDevice::HasRadioSensor(int Zone) const
{
    QMutexLocker L(&Mutex);
    return RadioSensors.contains(Zone);
}

TSimRadioSensor TSimDevice::RadioSensor(int Zone) const
{
    QMutexLocker L(&Mutex);
    // A zone without a sensor gives a default-constructed record, so ask HasRadioSensor() when the
    // difference matters.
    return RadioSensors.value(Zone);
}

void TSimDevice::queueDetection(int Mode, const QString &Letter, const QString &Id, int Model)
{
    // The lock is taken here, so the Queue functions that call this must not hold it themselves.
    QMutexLocker L(&Mutex);
    TEvent E;
    E.Kind = TEvent::Detection;
    E.Mode = Mode;
    E.Letter = Letter;
    E.Id = Id;
    E.Model = Model;
    Events << E;
}

void TSimDevice::QueueKey(const QString &Code)
{
    queueDetection(ModeKey, QStringLiteral("D"), Code);
}

void TSimDevice::QueueCard(const QString &Code)
{
    // Cards share the mode of the touch keys and differ by their letter. Both letters lead to the
    // binding class "K", so a key and a card with the same code are one identifier.
    queueDetection(ModeKey, QStringLiteral("W"), Code);
}

void TSimDevice::QueueFob(const QString &Code)
{
    queueDetection(ModeFob, QStringLiteral("T"), Code);
}

void TSimDevice::QueueSensor(quint32 Serial, int Model)
{
    // The serial travels as decimal text, which onBindingSave() turns back into a number when the
    // sensor is bound.
    queueDetection(ModeRadioSensor, QStringLiteral("S"), QString::number(Serial), Model);
}

void TSimDevice::QueueSensorStatus(int Zone)
{
    QMutexLocker L(&Mutex);
    // Only the zone is stored; eventText() builds the message on delivery. The event waits until
    // the device monitors this very zone.
    TEvent E;
    E.Kind = TEvent::SensorStatus;
    E.Mode = ModeSensorStatus;
    E.Zone = Zone;
    Events << E;
}

void TSimDevice::QueueDone()
{
    // Takes no lock, because QueueRaw() takes it.
    QueueRaw(QStringLiteral("DONE"), ModeSensorWrite);
}

void TSimDevice::QueueRaw(const QString &Text, int Mode)
{
    QMutexLocker L(&Mutex);
    // Kind keeps its default Raw, so the text goes out as it is given.
    TEvent E;
    E.Mode = Mode;
    E.Text = Text;
    Events << E;
}

void TSimDevice::ClearEvents()
{
    QMutexLocker L(&Mutex);
    Events.clear();
}

int TSimDevice::PendingEvents() const
{
    QMutexLocker L(&Mutex);
    return Events.size();
}

int TSimDevice::Mode() const
{
    QMutexLocker L(&Mutex);
    return CurMode;
}

int TSimDevice::ModeZone() const
{
    QMutexLocker L(&Mutex);
    return CurZone;
}

QString TSimDevice::BindingOwner(const QString &Class, const QString &Id) const
{
    QMutexLocker L(&Mutex);
    return Bindings.value(Class + QLatin1Char(':') + Id);
}

void TSimDevice::SetBinding(const QString &Class, const QString &Id, const QString &Owner)
{
    QMutexLocker L(&Mutex);
    // Same key format as in onBindingSave(), such as "K:123". An empty owner removes the entry, so
    // the identifier is reported as belonging to nobody.
    const QString Key = Class + QLatin1Char(':') + Id;
    if (Owner.isEmpty())
        Bindings.remove(Key);
    else
        Bindings.insert(Key, Owner);
}

void TSimDevice::SetEncryptReplies(bool On)
{
    QMutexLocker L(&Mutex);
    EncryptReplies = On;
}

void TSimDevice::SetPlugged(bool On)
{
    QMutexLocker L(&Mutex);
    // Counts only the change from plugged to unplugged; unplugging twice in a row adds one.
    if (Plugged && !On)
        ++Unplugs;
    Plugged = On;
    if (!On) {
        // A half-received frame must not survive the unplugging, or the first bytes after it would
        // be appended to the old frame.
        Input.clear();
        Discarding = false;
    }
}

bool TSimDevice::IsPlugged() const
{
    QMutexLocker L(&Mutex);
    return Plugged;
}

int TSimDevice::UnplugCount() const
{
    QMutexLocker L(&Mutex);
    return Unplugs;
}

void TSimDevice::SetNoAnswer(int Replies)
{
    QMutexLocker L(&Mutex);
    NoAnswer = Replies;
}

void TSimDevice::SetBusy(const QString &Cmd, int Times)
{
    QMutexLocker L(&Mutex);
    // A count of zero or less removes the entry. faultFor() does the same when it has used up the
    // last reply.
    if (Times > 0)
        BusyFor.insert(Cmd, Times);
    else
        BusyFor.remove(Cmd);
}

void TSimDevice::SetRefusedParam(const QString &Name, bool On)
{
    QMutexLocker Lock(&Mutex);
    if (On)
        RefusedParams.insert(Name);
    else
        RefusedParams.remove(Name);
}

void TSimDevice::SetStoresOther(const QString &Name, const QString &Value)
{
    QMutexLocker Lock(&Mutex);
    // The entry's presence is what counts, so an empty Value works too: the device then keeps
    // empty text.
    StoresOther.insert(Name, Value);
}

void TSimDevice::ClearStoresOther(const QString &Name)
{
    QMutexLocker Lock(&Mutex);
    StoresOther.remove(Name);
}

void TSimDevice::SetRefused(const QString &Cmd, bool On)
{
    QMutexLocker L(&Mutex);
    if (On)
        RefusedCmds.insert(Cmd);
    else
        RefusedCmds.remove(Cmd);
}

void TSimDevice::SetByteFault(const TSimByteFault &Fault)
{
    QMutexLocker L(&Mutex);
    // Limits are applied on entry, so shape() can use the numbers without checking them again.
    ByteFault = Fault.Bounded();
}

void TSimDevice::ClearFaults()
{
    QMutexLocker L(&Mutex);
    // Resets faults only; parameters, events, bindings, logs and reply encryption stay. Plugging
    // back in leaves the unplug count as it is, so a port opened before the last unplugging still
    // counts as dead.
    NoAnswer = 0;
    BusyFor.clear();
    RefusedCmds.clear();
    RefusedParams.clear();
    StoresOther.clear();
    ByteFault = TSimByteFault();
    ByteFault.Replies = 0;
    Plugged = true;
}

QStringList TSimDevice::Requests() const
{
    QMutexLocker L(&Mutex);
    return RequestLog;
}

QStringList TSimDevice::Mistakes() const
{
    QMutexLocker L(&Mutex);
    return MistakeLog;
}

void TSimDevice::ClearLog()
{
    QMutexLocker L(&Mutex);
    RequestLog.clear();
    MistakeLog.clear();
}

void TSimDevice::SetLogger(std::function<void(const QString &)> Fn)
{
    QMutexLocker L(&Mutex);
    // An empty function switches logging off, since log() tests for it before the call.
    Logger = std::move(Fn);
}
