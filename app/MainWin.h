#pragma once

#include "link/CmdData.h"
#include "link/DvcSelInfo.h"
#include "model/ParamChange.h"

#include <QWidget>

class QStackedLayout;
class TDvcWidget;
class TLinkHub;
class TSelDvcWidget;
class TSitesWidget;

/// The program's only top-level window: the device selection screen (page 0), the device
/// panel (page 1) and the register's "Объекты" (page 2). Shows the panel once the selected device has identified itself,
/// the selection again when either page disconnects, and a balloon for every failed write.
class TMainWin : public QWidget {
    Q_OBJECT
public:
    enum TPage : int {
        SelectionPage = 0,
        PanelPage = 1,
        SitesPage = 2,
    };

    static constexpr int kBalloonMs = 3000;

    /// Hub: the links the screens talk to devices through.
    explicit TMainWin(TLinkHub &Hub, QWidget *Parent = nullptr);
    ~TMainWin() override;

    TSelDvcWidget *SelectionScreen() const { return SelDvc; }
    /// The hub its screens talk to devices through.
    TLinkHub &LinkHub() const { return Hub; }
    TDvcWidget *DevicePanel() const { return Panel; }
    /// "Объекты": the devices of the register.
    TSitesWidget *SitesScreen() const { return Sites; }
    int CurrentPage() const;

    /// The panel caption of a device that answered "V" with a model code and version.
    static QString DeviceCaption(int Model, const QString &Version, const TDvcSelInfo &DI);
    /// The balloon's text of a write whose row read back another value, or could not be read.
    static QString CheckFailedText(const TParamChange &Change);
    /// What the installer is told when another device answered in place of the connected one.
    static QString OtherDeviceText(const TDvcSelInfo &Was, const TDvcSelInfo &Now);

    /// Opens a configuration file as a device once the event loop runs (the command line's
    /// file); a refused one is told and the selection stays.
    void OpenFileSoon(const QString &Path);

public slots:
    void OnCmdResult(TCmdData C);
    void OnDisconnectCmd();
    /// The device refused the password: back to the selection, which tells it.
    void OnWrongPassword();
    /// A link reached another device than the connected one: the session has ended, back
    /// to the selection with a message naming both.
    void OnOtherDevice(TDvcSelInfo Was, TDvcSelInfo Now);
    /// The program ends: what was written in this session is saved on the device first.
    void OnAboutToQuit();
    /// A confirmed write read back with another value (or not at all): a balloon names both.
    void OnWriteCheckFailed(TParamChange Change);

protected:
    /// A configuration with unsaved edits is not closed without asking.
    void closeEvent(QCloseEvent *E) override;

private:
    void showSelection();
    void connectFiles();

    TLinkHub &Hub;
    QStackedLayout *Pages = nullptr;
    TSelDvcWidget *SelDvc = nullptr;
    TDvcWidget *Panel = nullptr;
    TSitesWidget *Sites = nullptr;
};

/// The main window; set by its constructor, cleared by its destructor.
extern TMainWin *MainWin;
