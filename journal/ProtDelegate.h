#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStyledItemDelegate>

/// Draws one journal record: the event text on top; below it, in small print, the date
/// and the tag, then how the event went to both central stations and to the SMS phones.
class TProtDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TProtDelegate(QObject *Parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    /// The date text of an event time: "HH:mm:ss сегодня" (today), "HH:mm:ss вчера"
    /// (yesterday), else with the day, the system locale's short month name and the year;
    /// empty for an invalid time. Shown in local time; `Today` is the local date.
    static QString DateText(const QDateTime &Time, const QDate &Today = QDate::currentDate());

    /// Height of a row, from the screen metrics.
    static int RowHeight();
};
