#pragma once

#include <QStyledItemDelegate>

/// A row of "Объекты": the site's name, its address and, smaller, the device with its last
/// connection. A device without a card says so on its first line.
class TSiteListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kNameRole = Qt::UserRole + 2;
    static constexpr int kAddressRole = Qt::UserRole + 3;
    static constexpr int kDeviceRole = Qt::UserRole + 4;

    explicit TSiteListDelegate(QObject *Parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
