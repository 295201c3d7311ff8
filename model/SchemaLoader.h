#pragma once

#include "model/CmdIndex.h"
#include "model/ParamNode.h"

#include <QHash>
#include <QString>

// Builds the parameter tree of a device model from its schema file (INI in UTF-8, read
// through QSettings; the built-in files carry a byte-order mark, which is not needed). The
// program never writes these files.

/// The schema file name for a device type (1 "Ramsel.ini", 2 "TivorII.ini",
/// 3 "NembaIII.ini", 4 "Pelkan.ini"); empty for any other type.
QString SchemaFileName(int DvcType);

/// The built-in resource path of a device type's schema (":/Resource/Ini/<file>"); empty when none.
QString SchemaResourcePath(int DvcType);

/// The most nodes a file may place: every node it builds, instances included, counted once
/// for each section that names it. The largest built-in file builds 2367.
constexpr int kMaxSchemaNodes = 100000;
/// The most levels a section name may have; the built-in files use five.
constexpr int kMaxSchemaDepth = 32;

/// Clears `Root` and builds the tree of the schema file at `Path` below it, and, when
/// `Index` is given, the index of its command names. Returns the number of sections read;
/// 0 for a missing or empty file, and for a file refused because it would build more than
/// `kMaxSchemaNodes` nodes or nest deeper than `kMaxSchemaDepth` levels (the tree stays
/// empty; `Error`, when given, says why).
int LoadSchemaFile(TParamNode &Root, const QString &Path, TCmdIndex *Index = nullptr,
                   QString *Error = nullptr);

/// Clears `Root` and builds the built-in schema of a device type below it; a type without
/// a schema leaves the tree empty. Returns the number of sections read.
int LoadDeviceSchema(TParamNode &Root, int DvcType, TCmdIndex *Index = nullptr,
                     QString *Error = nullptr);

/// The number of nodes below `Root`, instances included, the root itself not counted.
int CountNodes(const TParamNode &Root);

/// Factory values of a schema file: command name (instances expanded, ZBR-1 ... ZBR-99) to
/// the `Default` key of the node's section, in the form the device sends it.
QHash<QString, QString> SchemaDefaultsFromFile(const QString &Path);

/// Factory values of a device type's built-in schema; empty when the type has none.
QHash<QString, QString> SchemaDefaults(int DvcType);
