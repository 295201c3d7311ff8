#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

/// Draws one access point per row: connected mark, name, lock of a secured network, a
/// signal bar and the level in dB.
class TWiFiDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TWiFiDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    /// Share of the signal bar filled for a level: empty at -92 dB and below, full at -38.
    static double SignalShare(int Level);

private:
    QPixmap Lock;
    QPixmap Connected;
};
