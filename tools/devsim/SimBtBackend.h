#pragma once

#include "link/BtBackend.h"

#include <QElapsedTimer>
#include <QList>

#include <functional>
#include <memory>

class TSimBtAir;
class TSimDevice;
class TSimLeStore;

/// The Bluetooth link's backend on a TSimBtAir: the adapter, discovery, the classic stream
/// (frames go to the simulated device, its replies come back chunk by chunk at their own
/// pace) and the Low Energy connection (characteristics of a TSimLeStore). Results come as
/// queued events, as the platform's do, so the link's waits are exercised for real.
/// Lives in the link thread; create it there.
class TSimBtBackend : public TBtBackend {
    Q_OBJECT
public:
    explicit TSimBtBackend(std::shared_ptr<TSimBtAir> SimAir, QObject *Parent = nullptr);

    bool AdapterValid() const override;
    bool AdapterPowered() const override;
    void PowerOn() override;
    void PowerOff() override;
    void SetConnectable() override {}
    int PairingStatus(const QString &Address) const override;
    void PairingConfirmation(bool Accept) override;

    void StartDiscovery() override;
    void StopDiscovery() override;
    bool DiscoveryActive() const override { return Discovering; }

    void ConnectStream(const QString &Address) override;
    QBluetoothSocket::SocketState StreamState() const override { return State; }
    QBluetoothSocket::SocketError StreamError() const override { return Error; }
    qint64 WriteStream(const QByteArray &Bytes) override;
    bool ReadStream(QByteArray &Bytes) override;
    void DisconnectStream() override;
    void CloseStream() override;
    void ReleaseStream() override;
    bool HasStream() const override { return Stream; }

    void ConnectLe(const QString &Address) override;
    TLeState LeConnectionState() const override { return Le; }
    void DisconnectLe() override;
    bool ReadCharacteristic(qint32 CharId) override;
    bool WriteCharacteristic(qint32 CharId, const QByteArray &Value) override;
    QByteArray CharacteristicValue(qint32 CharId) const override;

private:
    struct TPending {
        qint64 DueMs = 0;
        QByteArray Bytes;
        bool HangUp = false; ///< the device goes away here, as from a reply cut by power loss
    };
    void onDrop(const QString &Address);
    void post(std::function<void()> Fn);
    void setState(QBluetoothSocket::SocketState S, bool Notify);

    std::shared_ptr<TSimBtAir> Air;
    bool Discovering = false;
    int DiscoverySession = 0;

    bool Stream = false;
    int StreamSession = 0;
    QString StreamAddress;
    std::shared_ptr<TSimDevice> StreamDevice;
    QBluetoothSocket::SocketState State = QBluetoothSocket::SocketState::UnconnectedState;
    QBluetoothSocket::SocketError Error = QBluetoothSocket::SocketError::NoSocketError;
    QElapsedTimer Clock;
    QList<TPending> Incoming;

    TLeState Le = LeIdle;
    int LeSession = 0;
    QString LeAddress;
    std::shared_ptr<TSimLeStore> Store;
};
