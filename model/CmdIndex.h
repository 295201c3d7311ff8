#pragma once

#include "model/ParamNode.h"

#include <QString>
#include <QStringView>
#include <QVector>

/// Command name to node, built once for a loaded tree; every reply finds its node through
/// it. Where several nodes share a name, the first in depth-first order (parents before
/// children, children in order) is kept, so it finds what a walk of the tree finds.
///
/// The table holds node pointers only: a slot's name is compared from the node's code and
/// the name of the node that carries its instance number, so building and clearing it cost
/// no string per node. It must be rebuilt (or cleared) before the tree changes.
class TCmdIndex {
public:
    /// Replaces the index by the command names of every node below `Root`.
    void Build(TParamNode &Root);
    void Clear();
    /// The node with that command name ("ZBR-5", "NAU-1"), or null.
    TParamNode *Find(const QString &Name) const;
    /// The number of distinct command names.
    int Size() const { return Used; }

private:
    struct TSlot {
        TParamNode *Node = nullptr;
        /// The node whose name carries the instance number; null when there is none.
        const TParamNode *NumberOwner = nullptr;
        uint Hash = 0;
    };

    void addBelow(TParamNode &Node, const TParamNode *NumberOwner, QStringView Number);
    void add(TParamNode *Node, const TParamNode *NumberOwner, QStringView Number);
    static QStringView numberOf(const TParamNode *NumberOwner);
    static bool sameName(const TSlot &Slot, const QString &USBName, QStringView Number);

    QVector<TSlot> Slots; ///< open addressing; the size is a power of two, at most half used
    int Used = 0;
};
