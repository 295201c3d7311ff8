#pragma once

#include <QModelIndex>
#include <QWidget>

class QAbstractItemModel;
class QTreeView;
class TParamDelegate;
class TSelectedParamFrame;

/// The parameter tree of the connected device with the summary panel of its current row.
class TViewParamWidget : public QWidget
{
    Q_OBJECT

public:
    TViewParamWidget(QAbstractItemModel *Model, QWidget *Parent = nullptr);

    QTreeView *Tree() const { return View; }
    TParamDelegate *Delegate() const { return RowDelegate; }
    TSelectedParamFrame *Frame() const { return Summary; }
    /// Opens the folders above the row, scrolls it into view and makes it current.
    void ShowRow(const QModelIndex &Row);

protected:
    /// Return, Enter or Space on a tree row opens it as a tap does: a folder opens or
    /// closes, a row whose values are there opens its editor.
    bool eventFilter(QObject *Watched, QEvent *E) override;

public slots:
    void OnCmdExpandCollapse(QModelIndex index);
    void OnNodeViewChanged(QModelIndex index);
    void OnCurrentChanged(QModelIndex current, QModelIndex previous);
    void OnRefreshData(QModelIndex index);
    void OnTreeClicked(QModelIndex index);

private:
    void setUpTree(QAbstractItemModel *Model);

    QTreeView *View;
    TParamDelegate *RowDelegate;
    TSelectedParamFrame *Summary;
};
