/*
 * Drives the platform's Bluetooth adapter, serial streams and Low Energy connections through Qt,
 * passing Qt's events on as the base class's signals. A stream's socket lives from ConnectStream
 * to ReleaseStream. A Low Energy connection runs as a chain of callbacks: connected, services
 * discovered, service object made, its details discovered; LeConnectionState tells how far it has
 * come. LeReady is worked out on each query and never stored, so LeState stays LeConnecting on a
 * working link. Starting either kind of connection first tears down the previous one of that kind.
 */
#include "link/QtBtBackend.h"

#include "link/CmdData.h"
#include "link/LeMapping.h"

#include <QBluetoothDeviceDiscoveryAgent>

namespace {

// Characteristic numbers are the last six hexadecimal digits of the UUID.
qint32 charIdOf(const QBluetoothUuid &Uuid)
{
    const QString Text = Uuid.toString(QUuid::WithoutBraces);
    bool Ok = false;
    const qint32 Id = Text.right(6).toInt(&Ok, 16);
    // Six hexadecimal digits reach at most 0xFFFFFF, so a parsed number is never negative and -1
    // stays free to mean no number.
    return Ok ? Id : -1;
}

// Services every Low Energy device has besides its own.
bool isStandardService(const QBluetoothUuid &Uuid)
{
    return Uuid == QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::GenericAccess)
        || Uuid == QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::GenericAttribute)
        || Uuid == QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::DeviceInformation);
}

// Names Qt 6.2 gave: the error signals are errorOccurred (before, error() was both the signal
// and the getter), a discovered service is a remote one.
#if QT_VERSION >= QT_VERSION_CHECK(6, 2, 0)
constexpr auto kAdapterError = &QBluetoothLocalDevice::errorOccurred;
constexpr auto kControllerError = &QLowEnergyController::errorOccurred;
constexpr auto kServiceError = &QLowEnergyService::errorOccurred;
constexpr auto kServiceDiscovered = QLowEnergyService::RemoteServiceDiscovered;
#else
constexpr auto kAdapterError = &QBluetoothLocalDevice::error;
constexpr auto kControllerError = QOverload<QLowEnergyController::Error>::of(&QLowEnergyController::error);
constexpr auto kServiceError = QOverload<QLowEnergyService::ServiceError>::of(&QLowEnergyService::error);
constexpr auto kServiceDiscovered = QLowEnergyService::ServiceDiscovered;
#endif

} // namespace

TQtBtBackend::TQtBtBackend(QObject *Parent)
    : TBtBackend(Parent)
{
    LocalDevice = new QBluetoothLocalDevice(this);
    connect(LocalDevice, &QBluetoothLocalDevice::pairingFinished, this, &TBtBackend::SignPairingFinished);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 leaves a pairing's confirmation to the desktop's own Bluetooth agent.
    connect(LocalDevice, &QBluetoothLocalDevice::pairingDisplayConfirmation, this,
            &TBtBackend::SignPairingDisplayConfirmation);
    connect(LocalDevice, &QBluetoothLocalDevice::pairingDisplayPinCode, this, &TBtBackend::SignPairingDisplayPinCode);
#endif
    connect(LocalDevice, kAdapterError, this, &TBtBackend::SignAdapterError);
}

TQtBtBackend::~TQtBtBackend()
{
    // Both calls detach their Qt objects from this one before deleting them, so no signal is
    // forwarded from a half-destroyed backend.
    DisconnectLe();
    ReleaseStream();
}

bool TQtBtBackend::AdapterValid() const
{
    return LocalDevice->isValid();
}

bool TQtBtBackend::AdapterPowered() const
{
    return LocalDevice->hostMode() != QBluetoothLocalDevice::HostPoweredOff;
}

void TQtBtBackend::PowerOn()
{
    if (LocalDevice->isValid())
        LocalDevice->powerOn();
}

void TQtBtBackend::PowerOff()
{
    if (LocalDevice->isValid())
        LocalDevice->setHostMode(QBluetoothLocalDevice::HostPoweredOff);
}

void TQtBtBackend::SetConnectable()
{
    if (LocalDevice->isValid())
        LocalDevice->setHostMode(QBluetoothLocalDevice::HostConnectable);
}

int TQtBtBackend::PairingStatus(const QString &Address) const
{
    return LocalDevice->pairingStatus(QBluetoothAddress(Address));
}

void TQtBtBackend::PairingConfirmation(bool Accept)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    LocalDevice->pairingConfirmation(Accept);
#else
    Q_UNUSED(Accept)
#endif
}

void TQtBtBackend::StartDiscovery()
{
    // Made on first use: without an adapter nothing ever asks for it.
    if (!Agent) {
        Agent = new QBluetoothDeviceDiscoveryAgent(this);
        connect(Agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, &TBtBackend::SignDeviceDiscovered);
    }
    Agent->start();
}

void TQtBtBackend::StopDiscovery()
{
    if (Agent && Agent->isActive())
        Agent->stop();
}

bool TQtBtBackend::DiscoveryActive() const
{
    return Agent && Agent->isActive();
}

void TQtBtBackend::ConnectStream(const QString &Address)
{
    ReleaseStream();
    Socket = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol, this);
    // Connected before connectToService, so that the first change of state is forwarded too.
    connect(Socket, &QBluetoothSocket::stateChanged, this, &TBtBackend::SignStreamStateChanged);
    Socket->setPreferredSecurityFlags(QBluetooth::Security::NoSecurity);
    Socket->connectToService(QBluetoothAddress(Address), QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort),
                             QIODevice::ReadWrite);
}

QBluetoothSocket::SocketState TQtBtBackend::StreamState() const
{
    return Socket ? Socket->state() : QBluetoothSocket::SocketState::UnconnectedState;
}

QBluetoothSocket::SocketError TQtBtBackend::StreamError() const
{
    return Socket ? Socket->error() : QBluetoothSocket::SocketError::NoSocketError;
}

qint64 TQtBtBackend::WriteStream(const QByteArray &Bytes)
{
    // A missing socket gives -1, the value QIODevice::write uses for an error; otherwise the count
    // is of bytes accepted, which may still wait to be sent.
    return Socket ? Socket->write(Bytes) : -1;
}

bool TQtBtBackend::ReadStream(QByteArray &Bytes)
{
    if (!Socket)
        return false;
    const qint64 Available = Socket->bytesAvailable();
    // Having nothing to read is no failure: the result is true with Bytes unchanged. False is kept
    // for a missing socket or a failed read.
    if (Available <= 0)
        return true;
    QByteArray Chunk(int(Available), '\0');
    const qint64 Got = Socket->read(Chunk.data(), Available);
    if (Got < 0)
        return false;
    Bytes.append(Chunk.constData(), int(Got));
    return true;
}

void TQtBtBackend::DisconnectStream()
{
    if (Socket)
        Socket->disconnectFromService();
}

void TQtBtBackend::CloseStream()
{
    if (Socket)
        Socket->close();
}

void TQtBtBackend::ReleaseStream()
{
    if (!Socket)
        return;
    // Detached first so that abort cannot forward a state change of a socket being dropped. The
    // delete is immediate, so this must not run inside a handler of the socket's own signals.
    Socket->disconnect(this);
    Socket->abort();
    delete Socket;
    Socket = nullptr;
}

bool TQtBtBackend::HasStream() const
{
    return Socket != nullptr;
}

void TQtBtBackend::ConnectLe(const QString &Address)
{
    DisconnectLe();
    LeState = LeConnecting;
    QBluetoothDeviceInfo Info(QBluetoothAddress(Address), QString(), 0);
    Info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    Controller = QLowEnergyController::createCentral(Info, this);
    connect(Controller, &QLowEnergyController::connected, Controller, &QLowEnergyController::discoverServices);
    connect(Controller, &QLowEnergyController::serviceDiscovered, this, &TQtBtBackend::onServiceDiscovered);
    connect(Controller, &QLowEnergyController::discoveryFinished, this, &TQtBtBackend::onServicesDone);
    connect(Controller, kControllerError, this,
            [this](QLowEnergyController::Error E) {
                // A ready link is still stored as LeConnecting, so an error after readiness also
                // ends in LeFailed, as does a disconnect below. The state changes before the
                // signal goes out, so a handler that asks for it sees the new one.
                if (LeState == LeConnecting)
                    LeState = LeFailed;
                emit SignLeControllerError(E);
            });
    connect(Controller, &QLowEnergyController::disconnected, this, [this] {
        if (LeState == LeConnecting)
            LeState = LeFailed;
        emit SignLeDisconnected();
    });
    Controller->connectToDevice();
}

void TQtBtBackend::onServiceDiscovered(const QBluetoothUuid &Uuid)
{
    // The device has one service of its own; the first one that is not standard is it.
    if (HaveService || isStandardService(Uuid))
        return;
    ServiceUuid = Uuid;
    HaveService = true;
}

void TQtBtBackend::onServicesDone()
{
    if (!HaveService) {
        LeState = LeFailed;
        return;
    }
    // The service's parent is this backend and not the controller, so DisconnectLe has to delete
    // it itself.
    Service = Controller->createServiceObject(ServiceUuid, this);
    if (!Service) {
        LeState = LeFailed;
        return;
    }
    connect(Service, &QLowEnergyService::stateChanged, this, &TQtBtBackend::onServiceStateChanged);
    connect(Service, &QLowEnergyService::characteristicRead, this,
            [this](const QLowEnergyCharacteristic &Ch, const QByteArray &Value) {
                emit SignCharacteristicRead(charIdOf(Ch.uuid()), Value);
            });
    connect(Service, &QLowEnergyService::characteristicWritten, this,
            [this](const QLowEnergyCharacteristic &Ch, const QByteArray &Value) {
                emit SignCharacteristicWritten(charIdOf(Ch.uuid()), Value);
            });
    connect(Service, kServiceError, this, &TBtBackend::SignLeServiceError);
    // Started last: results are reported through the connections made above, and the listing grows
    // until serviceComplete accepts it.
    Service->discoverDetails();
}

void TQtBtBackend::onServiceStateChanged(QLowEnergyService::ServiceState State)
{
    // A service turns invalid when its controller loses the device, and can then no longer be read
    // or written.
    if (State == QLowEnergyService::InvalidService && LeState == LeConnecting)
        LeState = LeFailed;
}

bool TQtBtBackend::serviceComplete() const
{
    if (!Service)
        return false;
    if (Service->state() == kServiceDiscovered)
        return true;
    // The device says how many characteristics it has; once that many are listed the
    // rest of a slow discovery adds nothing the link uses.
    return ListsAllCharacteristics(Service->characteristics().size(), characteristic(kLeCharCount).value());
}

bool TQtBtBackend::ListsAllCharacteristics(int Listed, const QByteArray &CountValue)
{
    if (CountValue.isEmpty())
        return false;
    // A single byte is widened unsigned, so 0x80 means 128 and not -128. Two bytes 0x0C 0x00 mean
    // 12: eleven listed are too few, twelve are enough.
    const int Expected = CountValue.size() == 1 ? int(static_cast<unsigned char>(CountValue.at(0)))
                                                : LeDecodeValue(CountValue, CmdFormat::Word).toInt();
    // A zero count is refused; without that test an empty listing would pass as complete.
    return Expected > 0 && Listed >= Expected;
}

TBtBackend::TLeState TQtBtBackend::LeConnectionState() const
{
    // Only LeConnecting can rise to LeReady, so a failure sticks until the next ConnectLe or
    // DisconnectLe.
    if (LeState == LeConnecting && serviceComplete())
        return LeReady;
    return LeState;
}

void TQtBtBackend::DisconnectLe()
{
    LeState = LeIdle;
    HaveService = false;
    if (Service) {
        // The service goes before the controller that made it. Both are detached first, so that a
        // disconnect asked for here does not come back as SignLeDisconnected.
        Service->disconnect(this);
        delete Service;
        Service = nullptr;
    }
    if (Controller) {
        Controller->disconnect(this);
        Controller->disconnectFromDevice();
        delete Controller;
        Controller = nullptr;
    }
}

QLowEnergyCharacteristic TQtBtBackend::characteristic(qint32 CharId) const
{
    const QString Uuid = LeCharUuidText(CharId);
    // The invalid characteristic returned here has an empty value and fails isValid, which is how
    // reads and writes detect a missing service or an unknown number.
    if (!Service || Uuid.isEmpty())
        return QLowEnergyCharacteristic();
    return Service->characteristic(QBluetoothUuid(QUuid(Uuid)));
}

bool TQtBtBackend::ReadCharacteristic(qint32 CharId)
{
    const QLowEnergyCharacteristic Ch = characteristic(CharId);
    if (!Ch.isValid())
        return false;
    // True means only that the request was handed over; the value comes later through
    // SignCharacteristicRead, and a failure through SignLeServiceError.
    Service->readCharacteristic(Ch);
    return true;
}

bool TQtBtBackend::WriteCharacteristic(qint32 CharId, const QByteArray &Value)
{
    const QLowEnergyCharacteristic Ch = characteristic(CharId);
    if (!Ch.isValid())
        return false;
    // With a response asked for, the device confirms the write, and that is what raises
    // SignCharacteristicWritten.
    Service->writeCharacteristic(Ch, Value, QLowEnergyService::WriteWithResponse);
    return true;
}

QByteArray TQtBtBackend::CharacteristicValue(qint32 CharId) const
{
    // This is the value Qt holds from discovery, an earlier read or a notification; nothing is
    // requested from the device.
    return characteristic(CharId).value();
}
