#pragma once

#include "link/DvcSelInfo.h"
#include "link/PortFault.h"

#include <QElapsedTimer>
#include <QItemSelection>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QListView;
class QMenu;
class QToolButton;
class TAboutDialog;
class QPushButton;
class TDvcListModel;
class TLinkHub;
class TFrameAnimation;
class TPwdDialog;

/// The first page of the main window: the installer picks the kind of device and the
/// interface to look on, sees the devices the links report (and the remembered Bluetooth
/// ones), picks one and connects. Drives the connection from the click until the main
/// window shows the device panel: the password (remembered or asked for), the schema of
/// the device type, and every connection state as text.
class TSelDvcWidget : public QWidget {
    Q_OBJECT
public:
    /// Connection states.
    enum TConnState : int {
        Idle = 0,
        Connecting = 1,
        NotAllowed = 2,
        Preparing = 3,
        Connected = 4,
    };

    /// A Cancel this soon after the connect click is taken for a double click and ignored.
    static constexpr int kCancelGuardMs = 1500;
    static constexpr int kBalloonMs = 3000;

    /// Hub: the links whose devices are listed and to which the selection goes.
    explicit TSelDvcWidget(TLinkHub &Hub, QWidget *Parent = nullptr);

    /// The entry of the current row; the first row becomes current when none is.
    std::optional<TDvcSelInfo> SelectedDevice();
    /// The device a connection is under way with or made to (without its password); none
    /// while idle.
    std::optional<TDvcSelInfo> ConnectingDevice() const;
    int ConnState() const { return State; }

    /// Gives the keyboard to the device list: the device is what is chosen first.
    void FocusDevices();

    /// The connected device has answered the identification request.
    void SetConnected();
    /// Ends the session: closing command, empty tree, links back to discovery.
    void ResetConnection();
    /// What the register told at start-up (a file moved aside, what is not recorded);
    /// empty when nothing.
    QString RegisterNotice() const;
    QPushButton *SitesButton() const { return Sites; }
    /// The configuration file open beside the devices (its title), offered to go back to;
    /// empty: none.
    void SetOpenFile(const QString &Title);

signals:
    void SignSetDvcConnect(TDvcSelInfo DI);
    /// The installer cancels the connection under way.
    void SignDisconnectCmd();
    void SignClearDvcConnect();
    /// The device refused the password; the connection has been reset already.
    void SignWrongPassword();
    /// "Объекты": the devices of the register.
    void SignShowSites();
    /// "Новая конфигурация…": a configuration of that model, made without a device.
    void SignNewConfig(int DvcType);
    /// "Открыть файл…": a configuration file to open as a device.
    void SignOpenFile();
    /// Back to the configuration file that is open.
    void SignReturnToFile();
    /// The connected device refused the key and the installer answered: DI with the new
    /// password, or with none to go on under the one held. Queued to both links.
    void SignNewKey(TDvcSelInfo DI);

public slots:
    void OnConnectClick();
    void OnSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void OnDvcStateChanged(int stat);
    void OnPwdFinish(bool ok, const QString &R, bool Save);
    void OnUpdateControls();
    void OnSelLinkActivated(const QString &link);
    void OnSelectFinish(bool ok, int val);
    void OnDiscoveryState(int S);
    void OnNewConfigClick();
    /// The installer answered the password asked again on the device panel.
    void OnRetryPwdFinish(bool ok, const QString &R, bool Save);
    /// The USB link's ports that would not open, told on the status line.
    void OnPortFaults(QList<TPortFault> Faults);
    /// "О программе" from the screen's menu.
    void OnAbout();

private:
    void buildLayout();
    void buildFileButtons(class QVBoxLayout *Layout);
    QPushButton *fileButton(const QString &Text, const QString &Name);
    QLabel *addFilterRow(class QVBoxLayout *Layout, const QString &Caption, const QString &Purpose,
                         QWidget *Lead = nullptr);
    QToolButton *createMenuButton();
    void connectLinks();
    void startConnect(const TDvcSelInfo &D, const QString &Password);
    void askPassword(const TDvcSelInfo &D);
    /// The connected device refused the key: the panel stays, its edits are kept, and the
    /// password is asked again over it.
    void askPasswordAgain();
    void updateWaitIndicator();
    QString statusText() const;
    QString discoverySummary() const;
    bool disconnectPending(const std::optional<TDvcSelInfo> &D) const;

    int State = Idle;
    bool WrongPwd = false;
    bool LinkTookSession = false; ///< a link has reported on the connection under way
    int SelMode = 0; ///< 0 none, 1 choosing the device type, 2 the interface, 3 a new configuration's model
    QElapsedTimer Clock;
    TDvcSelInfo ConnDvc;  ///< the device of the connection under way, without its password
    TDvcSelInfo PwdDvc;   ///< the device the open password dialog asks for
    QPointer<TPwdDialog> RetryDialog; ///< the password asked again while connected
    QList<TPortFault> PortFaults;

    TLinkHub &Hub;
    TDvcListModel *Model = nullptr;
    QLabel *DvcTypeLabel = nullptr;
    QLabel *DvcLinkLabel = nullptr;
    QListView *List = nullptr;
    TFrameAnimation *WaitLabel = nullptr;
    QLabel *StatusLabel = nullptr;
    QPushButton *Button = nullptr;
    QPushButton *Sites = nullptr;
    QLabel *Notice = nullptr;
    QPushButton *NewConfigButton = nullptr;
    QPushButton *OpenFileButton = nullptr;
    QPushButton *ReturnButton = nullptr;
    QString OpenFileTitle;
    QToolButton *MenuButton = nullptr;
    QMenu *Menu = nullptr;
    QPointer<TAboutDialog> About;
};
