#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

class TSimDevice;

/// The characteristics of a simulated Nemba-III as its Low Energy service shows them: one
/// per parameter of the schema, numbered UUID << 8 | instance, whose value is the device's
/// parameter in the byte layout of its format, and the reserved ones (version, save trigger,
/// count, login). Writes go into the device's own store, the save trigger runs the device's
/// "S", the login checks the device's password; so this is a view, not a second device.
///
/// Thread use: any thread; guarded by its own mutex (the device guards itself).
class TSimLeStore {
public:
    explicit TSimLeStore(std::shared_ptr<TSimDevice> Device);

    std::shared_ptr<TSimDevice> Device() const { return Dvc; }

    bool Has(qint32 CharId) const;
    /// How many characteristics the service holds, reserved ones included.
    int Count() const;
    /// Current value of a characteristic; empty for an unknown one.
    QByteArray Value(qint32 CharId) const;
    /// Takes a written value; false for an unknown characteristic.
    bool Write(qint32 CharId, const QByteArray &Bytes);
    /// The parameter command name (ZBR-5) behind a characteristic; empty for reserved ones.
    QString ParamName(qint32 CharId) const;
    /// The characteristic number of a parameter command name; -1 when there is none.
    qint32 CharIdOf(const QString &Name) const;
    bool LoggedIn() const;
    /// Operations seen, in order: "R 6081" or "W 6081 C0A80001" (hexadecimal).
    QStringList Log() const;
    void ClearLog();

    // Faults.
    /// The next Times writes (-1: until cleared) are taken by nobody and never confirmed.
    void SetUnconfirmedWrites(int Times);
    /// Reads are never answered while on.
    void SetReadsHang(bool On);
    /// Every login is refused while on, whatever the password.
    void SetRefuseLogin(bool On);

    /// Used by the transport: whether this write goes unconfirmed (counts it down).
    bool TakeUnconfirmedWrite();
    bool ReadsHang() const;
    /// Used by the transport: records a read request.
    void NoteRead(qint32 CharId);

private:
    struct TParam {
        QString Name;
        quint16 Format = 0;
    };

    QByteArray valueLocked(qint32 CharId) const;

    mutable QMutex Mutex;
    std::shared_ptr<TSimDevice> Dvc;
    QHash<qint32, TParam> Params;
    bool LoginOk = false;
    bool Login = false; ///< a login has been written
    int Unconfirmed = 0;
    bool Hang = false;
    bool RefuseLogin = false;
    QStringList Ops;
};
