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
/// the name of the node that carries its instance number, so building, probing and clearing
/// it cost no string. Names are hashed with a key drawn anew for every build, so no file can
/// choose names that crowd one stretch of the table. It must be rebuilt (or cleared) before
/// the tree changes.
class TCmdIndex {
public:
    /// Replaces the index by the command names of every node below `Root`.
    void Build(TParamNode &Root);
    void Clear();
    /// The node with that command name ("ZBR-5", "NAU-1"), or null.
    TParamNode *Find(const QString &Name) const;
    /// The number of distinct command names.
    int Size() const { return Used; }
    /// The most slots a lookup of a name in the index looks at before it finds it.
    int LongestProbe() const { return Longest; }

private:
    struct TSlot {
        TParamNode *Node = nullptr;
        /// The node whose name carries the instance number; null when there is none.
        const TParamNode *NumberOwner = nullptr;
        quint64 Hash = 0;
    };

    void addBelow(TParamNode &Node, const TParamNode *NumberOwner, QStringView Number);
    void add(TParamNode *Node, const TParamNode *NumberOwner, QStringView Number);
    quint64 nameHash(const QString &Code, QStringView Number) const;
    static QStringView numberOf(const TParamNode *NumberOwner);

    QVector<TSlot> Slots; ///< open addressing; the size is a power of two, at most half used
    int Used = 0;
    int Longest = 0;
    quint64 Key0 = 0;
    quint64 Key1 = 0;
};
