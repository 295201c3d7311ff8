#pragma once

#include "model/CmdIndex.h"
#include "model/ParamNode.h"

#include <QString>

/// The parameter tree of a model's schema alone, without a device: where a screen that
/// shows what was recorded of a device finds its rows' paths and value texts.
class TSchemaTree {
public:
    TSchemaTree() = default;
    TSchemaTree(const TSchemaTree &) = delete;
    TSchemaTree &operator=(const TSchemaTree &) = delete;

    /// The built-in schema of the model; nothing is loaded again for the same model.
    void Load(int DvcType);
    int DvcType() const { return Type; }
    /// The node with that command name ("ZBR-5"), or null.
    const TParamNode *Find(const QString &Name) const { return Index.Find(Name); }
    const TParamNode &RootNode() const { return Root; }

private:
    int Type = -1;
    TParamNode Root;
    TCmdIndex Index;
};
