#pragma once

#include "link/LinkTypes.h"

#include <QMetaType>
#include <QString>

/// One device as found by a link or chosen by the user. The device list identifies an
/// entry by (`Address`, `Link`, `DvcType`).
struct TDvcSelInfo {
    qint32 DvcType = DvcModel::None;  ///< device model code; 0 unknown or none
    TDvcLink Link = DvcLinkAuto;      ///< link the device was found on
    QString Address;                  ///< Bluetooth address, or the Latin model name on USB
    QString Number;                   ///< serial number
    QString Password;                 ///< installer password, filled in by the selection screen
    qint32 Pairing = 0;               ///< QBluetoothLocalDevice::Pairing; 0 on USB
    qint32 State = DvcPresence::Gone; ///< presence (DvcPresence)
    QString Uuid;                     ///< Bluetooth device UUID; empty on USB
    quint32 DvcClass = 0;             ///< minor * 4 + major * 256 + service classes * 8192
};

Q_DECLARE_METATYPE(TDvcSelInfo)
