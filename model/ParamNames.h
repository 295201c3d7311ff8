#pragma once

#include "model/ParamNode.h"

#include <QString>

// How a node is named towards the device and towards the installer. Used by the schema
// loader, the tree model and the links, so the naming lives in one place.

/// The instance number of a node: the text after "#" in its own name, else that of the
/// nearest ancestor that has one (so the innermost repeated level wins), else empty.
QString InstanceNumber(const TParamNode &Node);

/// Where the instance number in a node's own name begins (after its first "#"); -1 when the
/// name has none.
int OwnNumberStart(const QString &Name);

/// A code with an instance number: "ZBR" and "5" give "ZBR-5"; without a number the code.
QString CommandNameOf(const QString &USBName, const QString &Number);

/// The code the device exchanges the value under: `USBName`, plus "-" and the instance
/// number when there is one (ZBR under Zone#5 gives ZBR-5). Empty when the node has no code.
QString CommandName(const TParamNode &Node);

/// The caption shown for a node: `Text`, a blank and the instance number, trimmed (Зона 5).
QString DisplayCaption(const TParamNode &Node);

/// Where a node sits, as the installer reads the tree: the captions from the top-level row
/// down to the node, joined by " › " (Зоны › Зона 5 › Тип). Values inside a one-row group
/// are named by their own caption.
QString ParamPath(const TParamNode &Node);
/// A rich-text caption or value as plain text: tags dropped, entities read, blanks simplified.
QString PlainCaption(const QString &Text);

/// The Low Energy characteristic number: `UUID` shifted left by 8 plus the instance number
/// (0 when there is none).
qint32 CharId(const TParamNode &Node);

/// The schema keyword of a node type ("Group", "Int", ...); empty for an unknown type.
QString ParamTypeKeyword(int Type);

/// The node type named by a schema keyword (case-sensitive); -1 when the text names none.
int ParamTypeFromKeyword(const QString &Keyword);
