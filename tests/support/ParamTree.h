#pragma once

#include "model/ParamNode.h"

#include <QChar>
#include <QString>
#include <QStringList>

// Finding the way through a loaded parameter tree by the nodes' names, for the schema tests.

/// The node at a path of names below the root, or null.
inline const TParamNode *NodeAt(const TParamNode &Root, const QStringList &Path)
{
    const TParamNode *Node = &Root;
    for (const QString &Name : Path) {
        const TParamNode *Next = nullptr;
        for (const TParamNode *Child : Node->Children) {
            if (Child->Name == Name) {
                Next = Child;
                break;
            }
        }
        if (!Next)
            return nullptr;
        Node = Next;
    }
    return Node;
}

/// The node of a section path ("1Sensors-1Zones-Zone#5-1Border"; instances spelt "Zone#5").
inline const TParamNode *NodeAtSection(const TParamNode &Root, const QString &Section)
{
    return NodeAt(Root, Section.split(QLatin1Char('-')));
}

/// The names of the node's children, in order.
inline QStringList ChildNames(const TParamNode &Node)
{
    QStringList Names;
    for (const TParamNode *Child : Node.Children)
        Names << Child->Name;
    return Names;
}
