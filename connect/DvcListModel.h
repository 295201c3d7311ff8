#pragma once

#include "link/DvcSelInfo.h"

#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QList>

/// The devices of the selection screen: those the links report and the remembered Bluetooth
/// ones. An entry is known by (Address, Link, DvcType); a found entry is never demoted by a
/// remembered one.
class TDvcListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum TRole : int {
        LinkNameRole = Qt::UserRole + 5, ///< LinkName of the entry's link
        StateRole = Qt::UserRole + 7,    ///< presence (DvcPresence) as an integer
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    /// The entry of a row, or null.
    const TDvcSelInfo *At(int Row) const;
    /// The row of the same device, or -1.
    int Find(const TDvcSelInfo &DI) const;
    /// Whether some entry is found by a link now (not only remembered).
    bool HasFound() const;
    void Clear();

    /// Lists the remembered Bluetooth devices that pass the filters, as remembered ones.
    void LoadSavedDevices();
    /// Found Bluetooth entries become remembered ones: after a disconnect they must be found
    /// again before they count as present.
    void DemoteFoundDevices();

signals:
    void SignSelect(const QModelIndex &index, QItemSelectionModel::SelectionFlags command);
    void SignUpdateControls();

public slots:
    void OnAddDevice(TDvcSelInfo DI);

private:
    static bool sameDevice(const TDvcSelInfo &A, const TDvcSelInfo &B);
    static bool passesTypeFilter(const TDvcSelInfo &DI);

    QList<TDvcSelInfo> Devices;
};
