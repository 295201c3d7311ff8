#pragma once

#include "link/DvcSelInfo.h"
#include "link/LinkTypes.h"

#include <QIcon>
#include <QWidget>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QStackedLayout;
class QToolButton;
class TConfigActions;
class TFileSession;
class TJrnWidget;
class TLinkHub;
class TPanelTools;
class TProgressStrip;
class TSitePage;
class TStateDvcWidget;
class TViewParamWidget;

/// The device panel, shown while a device is connected: a header with the system button
/// (menu or back), the device caption and the state lamp, and below it the stacked work
/// screens: parameters (page 0), journal (page 1) and module state (page 2).
class TDvcWidget : public QWidget {
    Q_OBJECT
public:
    /// Page indices of the work screens.
    enum TPage : int {
        ParamsPage = 0,
        JournalPage = 1,
        StatePage = 2,
        SearchPage = 3,
        HistoryPage = 4,
        SitePage = 5,
    };

    static constexpr int kLampPx = 192;         ///< size of the lamp, menu and back images
    static constexpr int kBalloonMs = 3000;     ///< how long a lamp balloon stays
    /// What the lamp shows while the panel shows a configuration file.
    static constexpr int kFileLamp = 1000;

    /// Hub: the links its work screens talk to the device through.
    explicit TDvcWidget(TLinkHub &Hub, QWidget *Parent = nullptr);

    /// The caption in the header: the device description, or "Нет подключения".
    void SetHeaderText(const QString &Text);
    /// The header as shown: the site's name, when the device has one, over the caption.
    QString HeaderText() const;
    /// The device of the connection has identified itself with its firmware version: it is
    /// recorded in the register, and the caption names its site.
    void OnIdentified(const TDvcSelInfo &DI, const QString &Firmware);

    /// What the system button does now.
    TSysMenuMode SysMenuMode() const { return Mode; }
    /// The device state the lamp shows (-10 when none).
    int ShownDvcState() const { return LastState; }
    int CurrentPage() const;
    TProgressStrip *Progress() const { return Strip; }
    /// The file entries of the menu: saving, loading, comparing, the report, the journal.
    TConfigActions *FileActions() const { return Config; }
    /// The connected device's page of the register.
    TSitePage *DevicePage() const { return Site; }
    /// The whole-device work and the connection's record in the register.
    TPanelTools *Tools() const { return PanelTools; }
    /// The configuration kept without a device that the panel can show as one.
    TFileSession *Files() const { return FileSession; }
    /// The panel shows a configuration file, not a connected device.
    bool ShowsFile() const;
    /// Gives the keyboard focus to the first control of the work screen shown.
    void FocusWork();

signals:
    /// The installer disconnects.
    void SignDisconnectCmd();
    /// Back pressed while the parameters screen is shown; that screen decides what it means.
    void SignBack();
    /// The file the panel showed is left or closed: back to the selection.
    void SignFileLeft();

public slots:
    void UnLink();
    void OnDvcStateChanged(int DvcStat);
    void OnIconStateClick();
    void OnSetSysMenu(TSysMenuMode SM);
    void OnSysButtonClick();
    void OnMenuTriggered(QAction *action);
    /// A connection starts: the menu offers what the device type has.
    void OnSetDvcConnect(TDvcSelInfo DI);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    QFrame *createHeader();
    void createWorkScreens();
    void createTools(TViewParamWidget *ParamsView);
    void showToolPage(int Page);
    void connectLinks();
    void showSysIcon();
    void rebuildMenu();
    void showHeader();
    void showSitePage();
    static bool hasJournal();
    void createFiles();
    void onFileShown();
    void showFileCaption();
    /// A menu entry that needs a connected device: with a file shown, disabled and saying so.
    void liveOnly(QAction *Action, const QString &Text, bool File);

    // What drives the work screens; each call is in one of these.
    void resetJournal();
    void setJournalPolling(bool On);
    void setStateActive(bool On);

    TLinkHub &Hub;
    QIcon LampIcon;
    QIcon FileIcon;
    QIcon MenuIcon;
    QIcon BackIcon;
    QFrame *Header = nullptr;
    QToolButton *SysButton = nullptr;
    QLabel *HeaderLabel = nullptr;
    QLabel *Lamp = nullptr;
    QStackedLayout *Pages = nullptr;
    QWidget *ParamsScreen = nullptr;
    TJrnWidget *JrnScreen = nullptr;
    TStateDvcWidget *StateScreen = nullptr;
    QMenu *SysMenu = nullptr;
    QAction *UnlinkAction = nullptr;
    QAction *JournalAction = nullptr;
    QAction *StateAction = nullptr;
    QAction *ReadAllAction = nullptr;
    QAction *FindAction = nullptr;
    QAction *HistoryAction = nullptr;
    QAction *SiteAction = nullptr;
    TSitePage *Site = nullptr;
    QString DeviceText; ///< the caption the main window gave
    QString SiteName;   ///< the site of the connected device, from the register
    QAction *BackKeys = nullptr; ///< Escape and Alt+Left, enabled while the back button shows
    TProgressStrip *Strip = nullptr;
    TPanelTools *PanelTools = nullptr;
    TConfigActions *Config = nullptr;
    TFileSession *FileSession = nullptr;
    TSysMenuMode Mode = SysMenuOpen;
    int LastState = DvcStat::Reset;
};
