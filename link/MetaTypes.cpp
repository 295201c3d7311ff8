/*
 * Gives Qt's meta-object system the run-time names of the types that travel as arguments of queued
 * signals, so that a queued call can copy them.
 */
#include "link/MetaTypes.h"

#include "link/CmdData.h"
#include "link/DvcSelInfo.h"
#include "link/LinkTypes.h"
#include "link/PortFault.h"

#include <QBluetoothDeviceInfo>
#include <QObject> // defines qt_getQtMetaObject, needed for Qt::ApplicationState

void RegisterMetaTypes()
{
    // Each string is the type's own spelling, because Qt's lookup by name goes by that text.
    qRegisterMetaType<QBluetoothDeviceInfo>("QBluetoothDeviceInfo");
    qRegisterMetaType<TDvcSelInfo>("TDvcSelInfo");
    qRegisterMetaType<TDvcLink>("TDvcLink");
    qRegisterMetaType<TConState>("TConState");
    qRegisterMetaType<Qt::ApplicationState>("Qt::ApplicationState");
    qRegisterMetaType<TCmdData>("TCmdData");
    qRegisterMetaType<TSysMenuMode>("TSysMenuMode");
    qRegisterMetaType<TWaitMode>("TWaitMode");
    qRegisterMetaType<TPollsMode>("TPollsMode");
    qRegisterMetaType<TPortFault>("TPortFault");
    qRegisterMetaType<QList<TPortFault>>("QList<TPortFault>");
}
