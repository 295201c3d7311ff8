#pragma once

#include <QStyledItemDelegate>

/// Draws a row of the device list: the device name (its serial number on a second, green
/// line), the link name on the right, greyed while the device is not present.
class TDvcListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
