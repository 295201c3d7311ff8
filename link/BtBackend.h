#pragma once

#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QBluetoothSocket>
#include <QByteArray>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QObject>
#include <QString>

/// What the Bluetooth link needs of the platform: the adapter, device discovery, one classic
/// serial-port stream and one Low Energy connection. The program uses TQtBtBackend; tests put
/// a simulated device behind it. The link thread creates its backend inside its run loop, so
/// the object and its signals live in the link thread.
///
/// Characteristics are named by their number (CharId); the backend maps them onto the
/// service's UUIDs.
class TBtBackend : public QObject {
    Q_OBJECT
public:
    /// Progress of the Low Energy connection.
    enum TLeState : int {
        LeIdle = 0,       ///< none asked for, or torn down
        LeConnecting = 1, ///< connecting, or discovering the service and its characteristics
        LeReady = 2,      ///< the service lists all its characteristics
        LeFailed = 3,     ///< the connection or the discovery failed
    };

    explicit TBtBackend(QObject *Parent = nullptr)
        : QObject(Parent)
    {
    }

    // Adapter.
    virtual bool AdapterValid() const = 0;
    virtual bool AdapterPowered() const = 0;
    virtual void PowerOn() = 0;
    virtual void PowerOff() = 0;
    /// Lets the adapter take incoming connections (as a classic connect needs).
    virtual void SetConnectable() = 0;
    /// QBluetoothLocalDevice::Pairing of the address.
    virtual int PairingStatus(const QString &Address) const = 0;
    /// The answer to a pairing confirmation request.
    virtual void PairingConfirmation(bool Accept) = 0;

    // Discovery.
    virtual void StartDiscovery() = 0;
    virtual void StopDiscovery() = 0;
    virtual bool DiscoveryActive() const = 0;

    // Classic serial-port stream.
    /// Connects to the serial-port service at the address, without security demands.
    virtual void ConnectStream(const QString &Address) = 0;
    virtual QBluetoothSocket::SocketState StreamState() const = 0;
    virtual QBluetoothSocket::SocketError StreamError() const = 0;
    /// Bytes written, or -1 when the stream cannot take them.
    virtual qint64 WriteStream(const QByteArray &Bytes) = 0;
    /// Appends what has arrived to Bytes; false when the stream cannot be read.
    virtual bool ReadStream(QByteArray &Bytes) = 0;
    /// Starts an orderly disconnect.
    virtual void DisconnectStream() = 0;
    /// Closes the stream at once; safe inside the stream's own state signal.
    virtual void CloseStream() = 0;
    /// Closes and forgets the stream object; not from inside its own signals.
    virtual void ReleaseStream() = 0;
    virtual bool HasStream() const = 0;

    // Low Energy.
    /// Connects to the device and discovers its service and characteristics.
    virtual void ConnectLe(const QString &Address) = 0;
    virtual TLeState LeConnectionState() const = 0;
    /// Disconnects and forgets controller and service; not from inside their signals.
    virtual void DisconnectLe() = 0;
    /// Asks for the characteristic's value; false when the service has no such one.
    virtual bool ReadCharacteristic(qint32 CharId) = 0;
    /// Writes with response; false when the service has no such characteristic.
    virtual bool WriteCharacteristic(qint32 CharId, const QByteArray &Value) = 0;
    /// The value the service last saw for the characteristic (empty when unknown).
    virtual QByteArray CharacteristicValue(qint32 CharId) const = 0;

signals:
    void SignDeviceDiscovered(QBluetoothDeviceInfo Info);
    void SignPairingFinished(QBluetoothAddress Address, QBluetoothLocalDevice::Pairing Pairing);
    void SignPairingDisplayConfirmation(QBluetoothAddress Address, QString Pin);
    void SignPairingDisplayPinCode(QBluetoothAddress Address, QString Pin);
    void SignAdapterError(QBluetoothLocalDevice::Error Error);
    void SignStreamStateChanged(QBluetoothSocket::SocketState State);
    void SignCharacteristicRead(qint32 CharId, QByteArray Value);
    void SignCharacteristicWritten(qint32 CharId, QByteArray Value);
    void SignLeServiceError(QLowEnergyService::ServiceError Error);
    void SignLeControllerError(QLowEnergyController::Error Error);
    void SignLeDisconnected();
};
