#pragma once

#include "link/BtBackend.h"

#include <QBluetoothUuid>
#include <QPointer>

class QBluetoothDeviceDiscoveryAgent;

/// The Bluetooth link's backend on the platform's adapter: QBluetoothLocalDevice,
/// QBluetoothDeviceDiscoveryAgent, an RFCOMM QBluetoothSocket and QLowEnergyController with
/// the device's one QLowEnergyService. Create it in the thread that uses it.
class TQtBtBackend : public TBtBackend {
    Q_OBJECT
public:
    explicit TQtBtBackend(QObject *Parent = nullptr);
    ~TQtBtBackend() override;

    bool AdapterValid() const override;
    bool AdapterPowered() const override;
    void PowerOn() override;
    void PowerOff() override;
    void SetConnectable() override;
    int PairingStatus(const QString &Address) const override;
    void PairingConfirmation(bool Accept) override;

    void StartDiscovery() override;
    void StopDiscovery() override;
    bool DiscoveryActive() const override;

    void ConnectStream(const QString &Address) override;
    QBluetoothSocket::SocketState StreamState() const override;
    QBluetoothSocket::SocketError StreamError() const override;
    qint64 WriteStream(const QByteArray &Bytes) override;
    bool ReadStream(QByteArray &Bytes) override;
    void DisconnectStream() override;
    void CloseStream() override;
    void ReleaseStream() override;
    bool HasStream() const override;

    void ConnectLe(const QString &Address) override;
    TLeState LeConnectionState() const override;
    void DisconnectLe() override;
    bool ReadCharacteristic(qint32 CharId) override;
    bool WriteCharacteristic(qint32 CharId, const QByteArray &Value) override;
    QByteArray CharacteristicValue(qint32 CharId) const override;

    /// Whether a service listing Listed characteristics holds all that the device's count
    /// characteristic (two bytes little-endian, or one byte) announces; never for an
    /// empty or zero count.
    static bool ListsAllCharacteristics(int Listed, const QByteArray &CountValue);

private:
    void onServiceDiscovered(const QBluetoothUuid &Uuid);
    void onServicesDone();
    void onServiceStateChanged(QLowEnergyService::ServiceState State);
    bool serviceComplete() const;
    QLowEnergyCharacteristic characteristic(qint32 CharId) const;

    QBluetoothLocalDevice *LocalDevice = nullptr;
    QBluetoothDeviceDiscoveryAgent *Agent = nullptr;
    QBluetoothSocket *Socket = nullptr;
    QLowEnergyController *Controller = nullptr;
    QLowEnergyService *Service = nullptr;
    QBluetoothUuid ServiceUuid;
    bool HaveService = false;
    TLeState LeState = LeIdle;
};
