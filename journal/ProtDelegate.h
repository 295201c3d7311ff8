#pragma once

#include <QDate>
#include <QDateTime>
#include <QPersistentModelIndex>
#include <QString>
#include <QStyledItemDelegate>

class QAbstractItemView;

/// Draws one journal record: the event text on top; below it, in small print, the date
/// and the tag, then how the event went to both central stations and to the SMS phones.
/// A text too long for the row ends in an ellipsis; the row a tap has opened shows it whole,
/// wrapped, and a tooltip shows it too.
class TProtDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    /// View: the list whose width the opened row wraps its text to.
    explicit TProtDelegate(QAbstractItemView *View = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    /// The date text of an event time: "HH:mm:ss сегодня" (today), "HH:mm:ss вчера"
    /// (yesterday), else with the day, the Russian short month name and the year, whatever
    /// the system's locale; empty for an invalid time. Shown in local time; `Today` is the
    /// local date.
    static QString DateText(const QDateTime &Time, const QDate &Today = QDate::currentDate());

    /// Height of a row, from the screen metrics.
    static int RowHeight();

    /// Opens a row to show its whole text, or closes it when it is the open one; one row is
    /// open at a time.
    void ToggleOpen(const QModelIndex &Index);
    bool IsOpen(const QModelIndex &Index) const;

private:
    /// The width the event text has in a row of the view.
    int textWidth() const;

    QAbstractItemView *View;
    QPersistentModelIndex Open;
};
