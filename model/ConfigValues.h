#pragma once

#include "model/ConfigFile.h"
#include "model/ParamNames.h"
#include "model/ParamNode.h"
#include "model/ParamRows.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TDvcParamsModel;

// What of a parameter tree goes into a configuration file, how a file compares with the
// device, and how the rows of either are shown to the installer.

/// A parameter a configuration file keeps: a value of its own with a code, not a live one.
bool IsSavedParam(const TParamNode &Node);

/// A value of one device's own that a template or a new configuration leaves out unless
/// asked: passwords and codes, bound keys and fobs, bound radio and thermo sensors.
bool IsDeviceOwnParam(const TParamNode &Node);

/// Every parameter a file keeps, depth first in tree order.
void ForEachSavedParam(const TParamNode &Root, const std::function<void(const TParamNode &)> &Fn);

/// What the row of a node shows when it holds the model-form value; secrets as "****".
QString ShownValue(const TParamNode &Node, const QString &ModelValue);
/// What the row of a node shows for its current value and state.
QString ShownValue(const TParamNode &Node);

/// Why a model-form value is not one the node can take (type, items, limits, length,
/// characters), for the installer; empty when it is.
QString ValueProblem(const TParamNode &Node, const QString &ModelValue);
/// Whether a model-form value is one the node can take.
bool IsAcceptableValue(const TParamNode &Node, const QString &ModelValue);

/// The held values of the tree as a file of that device. Secrets go in only With secrets,
/// else they are named in Omitted. Parameters without a value are named in Unread.
TConfigFile CaptureConfig(const TParamNode &Root, bool WithSecrets, QStringList *Unread = nullptr);
/// The held values of the named parameters as a template: no serial number, and the
/// device's own values (IsDeviceOwnParam) only With secrets, else named in Omitted.
TConfigFile CaptureTemplate(const TParamNode &Root, const QStringList &Names, bool WithSecrets,
                            QStringList *Unread = nullptr);
/// The command names of every parameter a file keeps below a node, in tree order.
QStringList SavedParamNames(const TParamNode &Folder);

/// One row that differs between the device and a file.
struct TConfigDiffRow {
    QString Name;       ///< command name
    QString Path;
    QString DeviceText; ///< as shown
    QString FileText;   ///< as shown
    QString Value;      ///< the file's value in model form, what a load writes
};

struct TConfigComparison {
    QList<TConfigDiffRow> Rows;
    QStringList Unknown;  ///< codes of the file this device does not have: never written
    QStringList Invalid;  ///< codes whose file value the parameter cannot take: never written
    QStringList Unread;   ///< codes whose device value is not known: not compared
};

/// Why a file cannot go onto a device of that model (another model); empty when it can.
QString FileMismatch(const TConfigFile &File, int DvcType);
/// What the installer should know before loading: the file came from another serial
/// number or firmware version.
QStringList FileWarnings(const TConfigFile &File, const QString &Serial, const QString &Firmware);

/// The parameters of the file the device does not hold a value of yet.
QStringList NamesToRead(const TDvcParamsModel &Model, const TConfigFile &File);
/// Of the named parameters, those the device does not hold a value of yet.
QStringList NamesToRead(const TDvcParamsModel &Model, const QStringList &Names);
/// The parameters of the tree without a value, for a whole-device save.
QStringList NamesToRead(const TParamNode &Root);

/// The rows of the file whose value differs from the device's, in the file's order.
TConfigComparison CompareConfig(const TDvcParamsModel &Model, const TConfigFile &File);
