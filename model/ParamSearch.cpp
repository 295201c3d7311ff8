/*
 * Searches the parameter tree depth first for a text and lists the matching rows. For each row the
 * captions are tried first and the shown values only if those fail, so a row gives at most one
 * hit. The search descends into folders alone, as the children of other nodes are part of their
 * own row.
 */
#include "model/ParamSearch.h"

#include "model/ParamNames.h"
#include "model/ParamRows.h"
#include "model/ValueCodecs.h"

namespace {

bool containsText(const QString &Text, const QString &Query)
{
    return Text.contains(Query, Qt::CaseInsensitive);
}

/// The first shown value of the row that contains the query, or a null text.
QString matchingValue(const TParamNode &Row, const QString &Query)
{
    // The WiFi button has to be named here because IsParamReady reports it as ready although it
    // holds no value.
    if (Row.Type == Group || Row.Type == ButtonWiFi || !IsParamReady(Row))
        return QString();
    for (const QString &V : DisplayTexts(Row))
        if (containsText(V, Query))
            return V;
    return QString();
}

bool captionMatches(const TParamNode &Row, const QString &Query)
{
    if (containsText(DisplayCaption(Row), Query))
        return true;
    for (const QString &Label : ParamLabels(Row))
        if (containsText(Label, Query))
            return true;
    return false;
}

void searchRows(const TParamNode &Parent, const QString &Query, QList<TSearchHit> &Hits)
{
    for (const TParamNode *Row : Parent.Children) {
        if (captionMatches(*Row, Query)) {
            Hits << TSearchHit{Row, ParamPath(*Row), QString()};
        } else {
            const QString Value = matchingValue(*Row, Query);
            if (!Value.isNull())
                Hits << TSearchHit{Row, ParamPath(*Row), Value};
        }
        // Only folders have rows below them.
        if (Row->Type == Group)
            searchRows(*Row, Query, Hits);
    }
}

} // namespace

QList<TSearchHit> FindParams(const TParamNode &Root, const QString &Query)
{
    QList<TSearchHit> Hits;
    const QString Q = Query.trimmed();
    // Every text contains the empty text, so a blank query would otherwise match every row.
    if (!Q.isEmpty())
        searchRows(Root, Q, Hits);
    return Hits;
}
