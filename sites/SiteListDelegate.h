#pragma once

#include <QStyledItemDelegate>

/// A row of "Объекты": the site's name with the device's last connection beside it, the
/// address, and, smaller, the device. A device without a card says so on its first line.
class TSiteListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kNameRole = Qt::UserRole + 2;
    static constexpr int kAddressRole = Qt::UserRole + 3;
    static constexpr int kDeviceRole = Qt::UserRole + 4;
    static constexpr int kSeenRole = Qt::UserRole + 5;

    explicit TSiteListDelegate(QObject *Parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
