#pragma once

#include <QBluetoothDeviceInfo>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <memory>

class TSimDevice;
class TSimLeStore;

/// What a simulated Bluetooth adapter can reach: the local adapter's own state, and the
/// simulated devices in range, each either on the classic serial-port profile (its frames go
/// to a TSimDevice) or on Low Energy (a TSimLeStore in front of one). TSimBtBackend is the
/// link's view of it; the test keeps this object to add devices, switch faults and watch.
///
/// Thread use: any thread; guarded by its own mutex. Its signals reach the backends queued.
class TSimBtAir : public QObject {
    Q_OBJECT
public:
    TSimBtAir() = default;

    /// A classic device advertising Info, answering with Device.
    void AddClassic(const QBluetoothDeviceInfo &Info, std::shared_ptr<TSimDevice> Device);
    /// A Low Energy device advertising Info; its characteristics come from Device's schema.
    std::shared_ptr<TSimLeStore> AddLowEnergy(const QBluetoothDeviceInfo &Info, std::shared_ptr<TSimDevice> Device);
    /// Another device answers at a classic address from its next connect on, as when the
    /// radio module is moved to another device; the advertised name stays.
    void ReplaceClassic(const QString &Address, std::shared_ptr<TSimDevice> Device);
    /// Advertised devices, in the order added.
    QList<QBluetoothDeviceInfo> Advertised() const;
    std::shared_ptr<TSimDevice> Device(const QString &Address) const;
    std::shared_ptr<TSimLeStore> LeStore(const QString &Address) const;

    // Adapter.
    void SetAdapterValid(bool On);
    bool AdapterValid() const;
    void SetPowered(bool On);
    bool Powered() const;
    void SetPairing(const QString &Address, int Pairing);
    int Pairing(const QString &Address) const;
    /// Answers the backend gave to pairing confirmation requests, in order.
    QList<bool> PairingAnswers() const;
    void NotePairingAnswer(bool Accept);

    // Faults and counters.
    /// The classic device's serial-port service is not found while on.
    void SetServiceNotFound(const QString &Address, bool On);
    bool ServiceNotFound(const QString &Address) const;
    /// Connection attempts (classic and Low Energy) to the address.
    int Connects(const QString &Address) const;
    void NoteConnect(const QString &Address);
    int DiscoverySessions() const;
    void NoteDiscovery();

    /// The link to the device breaks (the device walks out of range and back).
    void DropLink(const QString &Address);
    /// The platform asks to confirm a pairing with the device by comparing Pin.
    void RequestPairingConfirmation(const QString &Address, const QString &Pin);

signals:
    void SignDropLink(QString Address);
    void SignPairingRequest(QString Address, QString Pin);

private:
    struct TPeer {
        QBluetoothDeviceInfo Info;
        std::shared_ptr<TSimDevice> Device;
        std::shared_ptr<TSimLeStore> Le;
        bool NoService = false;
        int Connects = 0;
    };
    const TPeer *findLocked(const QString &Address) const;
    TPeer *findLocked(const QString &Address);

    mutable QMutex Mutex;
    QList<TPeer> Peers;
    bool Valid = true;
    bool IsPowered = true;
    QHash<QString, int> PairingOf;
    QList<bool> Answers;
    int Sessions = 0;
};
