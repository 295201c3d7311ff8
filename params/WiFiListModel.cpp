/*
 * Turns poll replies into a list of networks keyed by name and ordered by falling level.
 * OnCmdResult filters and parses a reply, place() puts the record into its row with the matching
 * insert, move or change notice, and SignControlUpdate then tells the page that the rows may have
 * changed.
 */
#include "params/WiFiListModel.h"

#include <QVariantList>

namespace {
const QString kPollCmd = QStringLiteral("GR");
}

TWiFiListModel::TWiFiListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int TWiFiListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Networks.size();
}

QVariant TWiFiListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() >= Networks.size())
        return QVariant();
    const TWiFiNetwork &N = Networks.at(index.row());
    if (role == Qt::AccessibleTextRole) {
        QString Text = N.Name + (N.Security != 0 ? QStringLiteral(", защищённая") : QStringLiteral(", открытая"))
            + QStringLiteral(", %1 дБ").arg(N.Level);
        if (N.Connected)
            Text += QStringLiteral(", подключено");
        return Text;
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    return QVariantList{N.Name, N.Security, N.Level, N.Connected};
}

// Sends no SignControlUpdate; the page refreshes its button itself after the call.
void TWiFiListModel::Clear()
{
    beginResetModel();
    Networks.clear();
    Active = false;
    endResetModel();
}

TWiFiNetwork TWiFiListModel::Network(int Row) const
{
    return Row >= 0 && Row < Networks.size() ? Networks.at(Row) : TWiFiNetwork();
}

void TWiFiListModel::OnCmdResult(TCmdData C)
{
    // Polls of another monitoring mode are late replies of another screen.
    if (C.Cmd != kPollCmd || C.Number != kMonitorMode || C.Error != 0 || C.Answer.isEmpty() || !Active)
        return;
    TWiFiNetwork Net;
    if (!ParseNetworkLine(C.Answer, Net))
        return;
    place(Net);
    emit SignControlUpdate();
}

void TWiFiListModel::place(const TWiFiNetwork &Net)
{
    int Old = -1;
    for (int I = 0; I < Networks.size(); ++I) {
        if (Networks.at(I).Name == Net.Name) {
            Old = I;
            break;
        }
    }
    // A full list drops new names only; networks already listed go on being updated.
    if (Old < 0 && Networks.size() >= kMaxNetworks)
        return;
    QList<TWiFiNetwork> Rest = Networks;
    if (Old >= 0)
        Rest.removeAt(Old);
    int At = 0;
    // Counted without the network's old record, so At is its final row. Among equal levels the
    // newcomer goes first: -60 put into -50, -60, -70 lands in row 1.
    while (At < Rest.size() && Rest.at(At).Level > Net.Level)
        ++At;

    if (Old < 0) {
        beginInsertRows(QModelIndex(), At, At);
        Networks.insert(At, Net);
        endInsertRows();
        return;
    }
    // A refreshed network moves rather than going and coming, so the row the installer
    // picked stays picked as its level changes.
    if (At != Old) {
        // Qt wants the row to insert before, counted before the move: from 1 to final row 3 it is
        // 4, from 3 to 1 it is 1. It refuses a move onto the same place, hence the check above.
        beginMoveRows(QModelIndex(), Old, Old, QModelIndex(), At < Old ? At : At + 1);
        Networks.move(Old, At);
        endMoveRows();
    }
    Networks[At] = Net;
    const QModelIndex Changed = index(At);
    emit dataChanged(Changed, Changed);
}
