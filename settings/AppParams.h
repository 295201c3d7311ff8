#pragma once

#include "link/DvcFilters.h"
#include "link/DvcSelInfo.h"
#include "settings/Keyring.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>

/// The user's choices from the selection screen, remembered between runs in the native
/// per-user settings store: the two device filters (read by the link threads, hence the
/// atomics of TDvcFilters), the remembered installer passwords and the last Bluetooth
/// devices connected to. Passwords themselves live in the system keyring, never in the
/// settings store: they are read from it once, when the settings are loaded, and changes go
/// to it in the background; a password is known in memory at once, whatever the keyring does.
class TAppParams : public QObject, public TDvcFilters {
    Q_OBJECT
public:
    /// Loads the settings. `KeyringService` names this program's entries in the keyring and
    /// `StoreName` its settings store ("KorvisaDeviceSettings"); empty means the program's own.
    explicit TAppParams(const QString &KeyringService = QString(), QObject *Parent = nullptr,
                        const QString &StoreName = QString());
    ~TAppParams() override;

    TAppParams(const TAppParams &) = delete;
    TAppParams &operator=(const TAppParams &) = delete;

    /// Set one filter; both are written.
    void SetDvcType(int Type);
    void SetDvcLink(int Link);

    /// The remembered password of a device key ("model-serial"), or an empty text.
    QString GetPassword(const QString &Key) const;
    /// Remembers a password for a device key; an empty password forgets it.
    void SetPassword(const QString &Key, const QString &Password);

    /// The remembered Bluetooth device at `Index` (oldest first), as a not-yet-found device.
    bool GetBTDevice(int Index, TDvcSelInfo &DI) const;
    /// Remembers a Bluetooth device connected to; the oldest goes when there are three.
    void AddBTDevice(const TDvcSelInfo &DI);

    QString KeyringService() const { return Service; }
    /// Where the settings are kept (a file on Linux).
    QString StorePath() const { return Store.fileName(); }
    /// Whether password changes are still on their way to the keyring.
    bool KeyringBusy() const { return Pending > 0; }

signals:
    /// The keyring did not take the password of the device key (it is known for this run
    /// only and asked again next run), or did not forget it.
    void SignKeyringFailed(QString Key);

private slots:
    void OnKeyringDone(quint64 Id, QString Key, TKeyringResult Result);

private:
    /// Where the password of a remembered device is kept.
    enum class TKeyPlace {
        Keyring, ///< in the keyring; `Password` is empty when it could not be read this run
        Unsaved, ///< on its way to the keyring: just set, or read in clear from an older store
        RunOnly, ///< the keyring would not take it: known for this run, not stored
    };
    struct TDvcKey {
        QString Key;
        QString Password;
        TKeyPlace Place = TKeyPlace::Keyring;
    };
    struct TBTDevice {
        quint32 DvcType = 0;
        QString Number;
        QString Address;
    };

    void loadDvcKeys();
    void readFromKeyring();
    void writeFilters();
    void writeDvcKeys();
    void writeBTDevices();
    int findKey(const QString &Key) const;
    void storeInKeyring(const QString &Key, const QString &Password);
    void removeFromKeyring(const QString &Key);

    QString Service;
    QSettings Store;
    TKeyring *Keyring = nullptr;
    QList<TDvcKey> DvcKeys;
    /// The last keyring request of each key: only it decides where that key's password is.
    QHash<QString, quint64> LastRequest;
    int Pending = 0;
    QList<TBTDevice> BTDevices;
};

/// The process-wide instance; set by the constructor, cleared by the destructor.
extern TAppParams *AppParams;
