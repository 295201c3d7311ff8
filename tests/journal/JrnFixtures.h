#pragma once

#include "journal/JrnWidget.h"
#include "link/CmdData.h"
#include "link/LinkTypes.h"
#include "model/DvcParamsModel.h"
#include "tests/support/CmdRecords.h"
#include "tests/support/TestScreen.h"

#include <QAbstractItemModel>
#include <QListView>
#include <QString>
#include <QVariantList>

// Journal records as a Tivor-II sends them, and what the journal screen lists of them.
namespace JrnFixtures {

const QString kFirst = QStringLiteral("01-02-23 10:00:00 xphn xnew S1 3 E130 Тревога зона 5");
const QString kSecond = QStringLiteral("02-02-23 11:30:15 xgpr xskp Снятие");
const QString kThird = QStringLiteral("03-02-23 08:00:00 xeth xgsm S    E401 Взятие пользователь 2");

inline TCmdData JournalReply(const QString &Answer, int Error = 0)
{
    return result(QStringLiteral("J"), Answer, Error);
}

/// A shown page for the screen, with a parameter model that holds a connected Tivor-II.
struct TTivorPage : TTestPage {
    TDvcParamsModel Model;
    TTivorPage() { Model.LoadSchema(DvcModel::TivorII); }
};

inline QListView *ListOf(TJrnWidget &W) { return W.findChild<QListView *>(); }
inline int RowsOf(TJrnWidget &W) { return ListOf(W)->model()->rowCount(); }
/// The six values of a shown row: Text, Time, MainChannel, AddChannel, SmsPhones, Tag.
inline QVariantList RowOf(const QAbstractItemModel &M, int Row) { return M.index(Row, 0).data().toList(); }
inline QVariantList RowOf(TJrnWidget &W, int Row) { return RowOf(*ListOf(W)->model(), Row); }
inline QString TagOf(TJrnWidget &W, int Row) { return RowOf(W, Row).value(5).toString(); }

} // namespace JrnFixtures
