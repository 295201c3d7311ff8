#pragma once

#include "model/ParamNode.h"

#include <QList>
#include <QString>

// Finding rows of the parameter tree by what the installer reads on them.

/// One row that matches a query.
struct TSearchHit {
    const TParamNode *Row = nullptr; ///< a row of the tree view
    QString Path;                    ///< Зоны › Зона 5
    QString Value;                   ///< the shown value that matched; empty when the caption did
};

/// Rows, in tree order, whose caption, value captions or shown values contain the query,
/// case-insensitive in any script. Values are looked at only where they have been read, so
/// the search sends nothing; a row never read is found by its caption.
QList<TSearchHit> FindParams(const TParamNode &Root, const QString &Query);
