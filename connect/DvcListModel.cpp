/*
 * Keeps the list of devices offered for connection and tells the views of each change. Reports
 * from the links and the remembered Bluetooth entries both enter through OnAddDevice, which alone
 * decides whether a row is added, updated, removed or left as it is. LoadSavedDevices feeds that
 * slot from the settings, and DemoteFoundDevices changes the presence of rows in place. The type
 * filter is read from AppParams at the time of each report, so a changed filter affects a listed
 * row only when its device is reported again.
 */
#include "connect/DvcListModel.h"

#include "model/Catalogues.h"
#include "settings/AppParams.h"

int TDvcListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Devices.size();
}

QVariant TDvcListModel::data(const QModelIndex &index, int role) const
{
    // At() checks the range too, so an index outside the list gives an empty QVariant.
    const TDvcSelInfo *DI = index.isValid() ? At(index.row()) : nullptr;
    if (DI == nullptr)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return DeviceNumberedName(unsigned(DI->DvcType), DI->Number);
    case Qt::AccessibleTextRole: {
        // The row read out: what the delegate draws, and the greying said in words.
        QString Text = data(index, Qt::DisplayRole).toString() + QStringLiteral(", ") + LinkName(DI->Link);
        if (DI->State != DvcPresence::Found)
            Text += QStringLiteral(", не обнаружено сейчас");
        return Text;
    }
    case LinkNameRole:
        return LinkName(DI->Link);
    case StateRole:
        return DI->State;
    default:
        return QVariant();
    }
}

const TDvcSelInfo *TDvcListModel::At(int Row) const
{
    if (Row < 0 || Row >= Devices.size())
        return nullptr;
    return &Devices.at(Row);
}

int TDvcListModel::Find(const TDvcSelInfo &DI) const
{
    for (int Row = 0; Row < Devices.size(); ++Row)
        if (sameDevice(Devices.at(Row), DI))
            return Row;
    return -1;
}

bool TDvcListModel::HasFound() const
{
    for (const TDvcSelInfo &DI : Devices)
        if (DI.State == DvcPresence::Found)
            return true;
    return false;
}

void TDvcListModel::Clear()
{
    beginResetModel();
    Devices.clear();
    endResetModel();
}

bool TDvcListModel::sameDevice(const TDvcSelInfo &A, const TDvcSelInfo &B)
{
    // Number and State are left out on purpose of matching: a device found with another number
    // updates its row instead of adding a second one.
    return A.Address == B.Address && A.Link == B.Link && A.DvcType == B.DvcType;
}

bool TDvcListModel::passesTypeFilter(const TDvcSelInfo &DI)
{
    // A filter of 0 lets every type pass, and so does the absence of AppParams.
    const int Wanted = AppParams ? AppParams->DvcType.load() : 0;
    return Wanted == 0 || Wanted == DI.DvcType;
}

void TDvcListModel::OnAddDevice(TDvcSelInfo DI)
{
    const bool Shown = DI.State != DvcPresence::Gone && passesTypeFilter(DI);
    const int Row = Find(DI);
    if (Row >= 0) {
        // A listed device leaves the list when it is reported gone, or when its type no longer
        // passes the filter.
        if (!Shown) {
            beginRemoveRows(QModelIndex(), Row, Row);
            Devices.removeAt(Row);
            endRemoveRows();
        } else if (DI.State == DvcPresence::Found) {
            Devices[Row] = DI;
            emit dataChanged(index(Row), index(Row));
        }
        // A remembered entry never demotes a found one.
        emit SignUpdateControls();
        return;
    }
    if (Shown) {
        // Taken before the append: only the first device of an empty list is selected, so later
        // arrivals do not move the user's choice.
        const bool WasEmpty = Devices.isEmpty();
        const int Last = Devices.size();
        beginInsertRows(QModelIndex(), Last, Last);
        Devices.append(DI);
        endInsertRows();
        // Emitted after endInsertRows(), when index(Last) is valid for the views.
        if (WasEmpty)
            emit SignSelect(index(Last), QItemSelectionModel::SelectCurrent);
    }
    emit SignUpdateControls();
}

void TDvcListModel::LoadSavedDevices()
{
    if (AppParams == nullptr || AppParams->DvcLink == DvcLinkUSB)
        return;
    TDvcSelInfo Saved;
    // The loop ends at the first index for which GetBTDevice returns false.
    for (int I = 0; AppParams->GetBTDevice(I, Saved); ++I) {
        if (!passesTypeFilter(Saved))
            continue;
        TDvcSelInfo DI;
        DI.DvcType = Saved.DvcType;
        DI.Link = DvcLinkBT;
        DI.Address = Saved.Address;
        DI.Number = Saved.Number;
        DI.State = DvcPresence::Remembered;
        // Going through OnAddDevice keeps a row that is already found as found.
        OnAddDevice(DI);
    }
}

void TDvcListModel::DemoteFoundDevices()
{
    for (int Row = 0; Row < Devices.size(); ++Row) {
        TDvcSelInfo &DI = Devices[Row];
        // Entries of other links keep their state.
        if (DI.Link != DvcLinkBT || DI.State != DvcPresence::Found)
            continue;
        DI.State = DvcPresence::Remembered;
        emit dataChanged(index(Row), index(Row));
    }
}
