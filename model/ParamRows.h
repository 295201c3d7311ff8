#pragma once

#include "model/ParamEditItem.h"
#include "model/ParamNode.h"

#include <QList>
#include <QSet>
#include <QStringList>

// What one row of the parameter tree offers besides its value texts: captions, readiness
// and the items of its editor.

/// True for children that a one-row group leaves out of its values and captions: the WiFi
/// button and the bound keys, fobs and sensors, which the editor shows as buttons.
bool IsButtonParam(const TParamNode &Node);

/// True for values that are never kept or shown outside the device: passwords and codes
/// (`Pwd`) and bound keys and fobs (`BtLink`).
bool IsSecretParam(const TParamNode &Node);
/// The command names ("UPW-2") of every secret parameter of the built-in schemas, of all
/// models.
QSet<QString> SecretParamNames();

/// Captions of a row's values (`LabelsRole`).
QStringList ParamLabels(const TParamNode &Node);

/// Whether every value of a row has arrived (`ReadyRole`).
bool IsParamReady(const TParamNode &Node);

/// The input the editor builds for a node that is edited as one item.
int EditKindOf(const TParamNode &Node);

/// The editor items of a row (`EditItemsRole`), in order.
QList<TParamEditItem> ParamEditItems(const TParamNode &Node);
