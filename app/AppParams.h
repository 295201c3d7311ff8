#pragma once

#include "link/DvcFilters.h"
#include "link/DvcSelInfo.h"

#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>

enum class TKeyringResult;

/// The user's choices from the selection screen, remembered between runs in the native
/// per-user settings store: the two device filters (read by the link threads, hence the
/// atomics of TDvcFilters), the remembered installer passwords and the last Bluetooth
/// devices connected to. Passwords themselves live in the system keyring, never in the
/// settings store; they are read from it once, when the settings are loaded.
class TAppParams : public QObject, public TDvcFilters {
    Q_OBJECT
public:
    /// Loads the settings. `KeyringService` names this program's entries in the keyring;
    /// empty means the program's own name.
    explicit TAppParams(const QString &KeyringService = QString(), QObject *Parent = nullptr);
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

private:
    /// Where the password of a remembered device is kept.
    enum class TKeyPlace {
        Keyring, ///< in the keyring; `Password` is empty when it could not be read this run
        Unsaved, ///< not in the keyring yet: just set, or read in clear from an older store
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
    void writeFilters();
    /// Brings the keyring and the store in line with `DvcKeys`. The keyring is waited for
    /// with events running, so a change made meanwhile only updates `DvcKeys` and
    /// `Forgotten`, and the flush under way takes it up.
    void flushDvcKeys();
    void writeDvcKeys();
    void writeBTDevices();
    int findKey(const QString &Key) const;
    int firstUnsaved() const;
    /// Puts a password in the keyring; where it ends up (in the keyring, or this run only).
    TKeyPlace storeInKeyring(const QString &Key, const QString &Password);
    bool keyringUsable() const { return !KeyringTimedOut; }
    void noteKeyringResult(TKeyringResult Result);

    QString Service;
    QSettings Store;
    QList<TDvcKey> DvcKeys;
    QStringList Forgotten; ///< keys still to be removed from the keyring
    bool Flushing = false;
    QList<TBTDevice> BTDevices;
    bool KeyringTimedOut = false; ///< after one time-out the keyring is left alone for the run
};

/// The process-wide instance; set by the constructor, cleared by the destructor.
extern TAppParams *AppParams;
