#pragma once

#include <QStyledItemDelegate>

class QTreeView;

/// Draws a row of the comparison with a configuration file so that it reads on a narrow
/// window: the parameter's path across the whole width (wrapped, never cut), below it the
/// device's and the file's values one under the other, each after its caption.
/// The row's path is in the path column; its values are in the two hidden value columns.
class TConfigDiffDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kPathColumn = 0;
    static constexpr int kDeviceColumn = 1;
    static constexpr int kFileColumn = 2;

    explicit TConfigDiffDelegate(QTreeView *View);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QRect textRect(const QStyleOptionViewItem &Opt, int Width) const;

    QTreeView *View;
};
