#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

/// Why a serial port that exists could not be opened, as the USB link found it on its last
/// try. The selection screen and the batch mode tell the user what to do about it (the
/// words are in the catalogues); an empty list means every port opened or none was there.
struct TPortFault {
    enum TKind : int {
        NoPermission = 1, ///< the user may not open the device (not in its group)
        Busy = 2,         ///< another program holds it (another instance, a terminal, ModemManager)
    };

    int Kind = NoPermission;
    QString Port;   ///< the device's path, "/dev/ttyUSB0"
    QString Group;  ///< the group that may open it ("dialout"); empty when not known
    QString Holder; ///< the program that holds it, by name; empty when not known
    qint64 HolderPid = 0;

    bool operator==(const TPortFault &O) const
    {
        return Kind == O.Kind && Port == O.Port && Group == O.Group && Holder == O.Holder && HolderPid == O.HolderPid;
    }
    bool operator!=(const TPortFault &O) const { return !(*this == O); }
};

Q_DECLARE_METATYPE(TPortFault)

/// The device path of a port named as the serial library takes it ("ttyUSB0" or a path).
QString PortDevicePath(const QString &Port);

/// Whether the user may read and write the port's device.
bool PortAccessible(const QString &Port);

/// The fault of a port that exists but did not open: without the permission to read and
/// write it, NoPermission with the device's group; otherwise Busy, with the program that
/// holds it when that can be found (its open descriptor in /proc, or a lock file of the
/// port in the system's lock folder).
TPortFault DiagnosePortFault(const QString &Port);
