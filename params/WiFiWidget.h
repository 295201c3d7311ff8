#pragma once

#include "link/CmdData.h"
#include "model/ParamChange.h"

#include <QList>

#include <QModelIndex>
#include <QPointer>
#include <QWidget>

class QListView;
class QPushButton;
class TPwdDialog;
class TWiFiListModel;

/// The access points the device sees, while the device runs its WiFi monitoring, and
/// joining one of them (asking for the key of a secured network first).
class TWiFiWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TWiFiWidget(QWidget *parent = nullptr);

    /// The page is opened: an empty list, monitoring on.
    void StartWiFi();
    /// The page is left: list emptied, monitoring off.
    void StopWiFi();

    TWiFiListModel *Model() const { return List; }

signals:
    void SignSendCmd(TCmdData C);
    /// Leaving goes through the parameters screen; declared for symmetry with the forms.
    void SignBack();
    /// A network to join was sent: kept in the history by its name once confirmed.
    void SignChangeSent(TCmdData C, QList<TParamChange> Changes);

public slots:
    void OnConnectClick();
    void OnCurrentRowChanged(QModelIndex current, QModelIndex previous);
    void OnControlUpdate();
    void OnPwdFinish(bool ok, QString R, bool Save);
    /// Takes the link results: network lines reach the list.
    void OnCmdResult(TCmdData C);

private:
    void SetMonitoring(bool on);
    void ConnectTo(const QString &name, int security, const QString &key);

    TWiFiListModel *List;
    QListView *View;
    QPushButton *ConnectButton;
    bool Monitoring = false;
    QPointer<TPwdDialog> KeyDialog; ///< the key dialog this screen opened, while it is open
};
