#pragma once

#include <QImage>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

class QTreeView;

/// Draws one row of the parameter tree: its caption, a bottom rule, the mark of this
/// session's writes with, for a value still owed to the device, its note in words, and once
/// every value of the row has arrived, the arrow that opens its editor. A press in the left strip of a row
/// opens or closes a folder; a press on the arrow opens the editor.
class TParamDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TParamDelegate(QTreeView *View, QObject *Parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    /// The strip at the left of a row that opens and closes a folder.
    static QRect ExpandArea(const QRect &Row);
    /// The square at the right end of a row that opens the editor.
    static QRect OpenArea(const QRect &Row);

    /// Whether the last press on this row was taken here; the view's click that follows
    /// it is then no click on the row. Asking forgets it.
    bool TookPress(const QModelIndex &Index);

    /// Opens the editor of a row whose values are all there, as a press on its arrow does.
    void OpenEditor(const QModelIndex &Index);

signals:
    void SignExpandCollapse(QModelIndex index);
    void SignSelectFrameClick();
    void SignSetCurrentIndex(QModelIndex index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    /// The bar at the left edge of a row written (green), failed (red), waiting for the device
    /// (amber) or refused for the password (violet) in this session.
    static void paintWriteMark(QPainter *P, const QRect &Row, int Mark);
    /// Width of that bar.
    static int markWidth();

    QTreeView *View;
    QImage Arrow;
    QPersistentModelIndex PressTaken;
};
