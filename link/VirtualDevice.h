#pragma once

#include "link/CmdData.h"

#include <QHash>
#include <QObject>
#include <QString>

/// A device that is only its values: it answers the parameter model's command records from
/// a store of values in device form (command name to the text a device sends and takes), as
/// a connected device would. Whatever works on a device through the model (the tree, the
/// editors and their checks, comparison and loading) then works on a configuration kept
/// without one. What only a live device can do (monitoring, scans, the journal) it refuses
/// as a link refuses a command it does not carry.
class TVirtualDevice : public QObject {
    Q_OBJECT
public:
    TVirtualDevice(int DvcType, const QString &Firmware, QObject *Parent = nullptr);

    int DvcType() const { return Type; }
    QString Firmware() const { return FirmwareText; }

    bool HasValue(const QString &Name) const { return Store.contains(Name); }
    QString Value(const QString &Name) const { return Store.value(Name); }
    const QHash<QString, QString> &Values() const { return Store; }
    /// Sets a value as held, without it counting as written.
    void SetValue(const QString &Name, const QString &Value);

    /// The record with its answer: a read gets the held value, a write is held (and
    /// reported by SignWritten), the session's "S" and "D" are taken, the identification
    /// names the model; a parameter it does not hold, and any other command, is refused.
    TCmdData Answer(const TCmdData &C);

signals:
    /// A write was taken: the name and the device-form value now held.
    void SignWritten(QString Name, QString Value);

private:
    int Type;
    QString FirmwareText;
    QHash<QString, QString> Store;
};
