#pragma once

#include <QDialog>
#include <QSet>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
struct TParamNode;

/// Which rows go into a template: whole folders of the tree, or only the rows changed in
/// this session; passwords, keys and bound sensors only when asked. The serial number never
/// goes in.
class TTemplateDialog : public QDialog {
    Q_OBJECT
public:
    /// Root: the tree whose folders are offered. Changed: the command names of the rows
    /// changed in this session.
    TTemplateDialog(const TParamNode &Root, const QStringList &Changed, QWidget *Parent);

    /// The command names chosen, in tree order.
    QStringList ChosenNames() const;
    bool WithSecrets() const;
    /// Ticks or unticks the folder of that caption path ("Датчики › Зоны охраны").
    bool SetFolderTicked(const QString &Path, bool On);

private:
    void addFolders(const TParamNode &Node, QTreeWidgetItem *Parent);
    QStringList chosen() const;
    void onItemChanged(QTreeWidgetItem *Item);
    void updateButtons();

    const QStringList Changed;
    QSet<QString> DeviceOwn; ///< passwords, keys and bound sensors: only when asked
    QRadioButton *Folders;
    QTreeWidget *Tree;
    QRadioButton *ChangedRows;
    QCheckBox *Secrets;
    QLabel *Count;
    QPushButton *SaveButton;
};
