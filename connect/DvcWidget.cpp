/*
 * Builds the device panel and steers it between a connected device and an open configuration file.
 * Menu choices arrive in OnMenuTriggered, which switches the page and starts that page's work; the
 * system button and the back keys arrive in OnSysButtonClick, which stops the work and returns to
 * the parameters. Mode, the current page and LastState are the shared state behind this, and
 * ShowsFile() decides which entries may act. Construction order matters: the progress strip and
 * the file actions come before the work screens, the screens before the tools, and all of them
 * before the menu and the link signals.
 */
#include "connect/DvcWidget.h"

#include "connect/PanelEventFilter.h"
#include "connect/StateDvcWidget.h"
#include "journal/JrnRecord.h"
#include "journal/JrnWidget.h"
#include "link/LinkHub.h"
#include "model/DvcParamsModel.h"
#include "model/OfflineConfig.h"
#include "panel/ConfigActions.h"
#include "panel/FileSession.h"
#include "panel/HistoryWidget.h"
#include "panel/PanelTools.h"
#include "panel/ProgressStrip.h"
#include "params/ParamEdit.h"
#include "params/ParamSearchWidget.h"
#include "params/ParamsWidget.h"
#include "params/ViewParamWidget.h"
#include "register/Register.h"
#include "register/SessionRecorder.h"
#include "sites/SitePage.h"
#include "ui/Balloons.h"
#include "ui/KeyFocus.h"
#include "ui/MediaResources.h"
#include "ui/ScreenParams.h"
#include "ui/Sound.h"
#include "ui/WidgetHelpers.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QStackedLayout>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kSysButtonStretch = 128;
constexpr double kSysIconShare = 0.7;

/// How the lamp shows a device state and what a press on it tells.
struct TLampLook {
    QIcon::Mode Mode;
    const char *Text; ///< null: no balloon
    bool Error;       ///< the balloon carries the error icon
};

// The QIcon modes serve only as keys to the lamp images the constructor loads: Normal is green,
// Disabled yellow, Active red, Selected grey. Busy thus gives the yellow image and WrongPwd the
// grey one. The file lamp also answers Normal, but OnDvcStateChanged then draws from FileIcon. A
// change here must be matched by the addFile() calls.
TLampLook lampLook(int DvcStat)
{
    switch (DvcStat) {
    case DvcStat::Ok:
        return {QIcon::Normal, "Связь с устройством OK", false};
    case DvcStat::Busy:
        return {QIcon::Disabled, "Устройство выполняет команду", false};
    case DvcStat::NoLink:
        return {QIcon::Active, "Нет связи с устройством", true};
    case DvcStat::WrongPwd:
        return {QIcon::Selected, "Неверный пароль", true};
    case DvcStat::Denied:
        return {QIcon::Selected, "Доступ не разрешен", true};
    case TDvcWidget::kFileLamp:
        return {QIcon::Normal, "Открыт файл, прибор не подключён", false};
    default:
        // 4, the reset and every other code: red, nothing to tell.
        return {QIcon::Active, nullptr, false};
    }
}

} // namespace

TDvcWidget::TDvcWidget(TLinkHub &Hub, QWidget *Parent)
    : QWidget(Parent), Hub(Hub)
{
    InitMediaResources();
    setObjectName(QStringLiteral("DvcWidget"));
    setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    setContentsMargins(0, 0, 0, 0);

    const QSize Lamp192(kLampPx, kLampPx);
    LampIcon.addFile(QStringLiteral(":/Resource/Images/GreenLed.png"), Lamp192, QIcon::Normal, QIcon::Off);
    LampIcon.addFile(QStringLiteral(":/Resource/Images/YellowLed.png"), Lamp192, QIcon::Disabled, QIcon::Off);
    LampIcon.addFile(QStringLiteral(":/Resource/Images/RedLed.png"), Lamp192, QIcon::Active, QIcon::Off);
    LampIcon.addFile(QStringLiteral(":/Resource/Images/GreyLed.png"), Lamp192, QIcon::Selected, QIcon::Off);
    // The images are loaded before createHeader(), which already puts the menu icon on the button.
    FileIcon = ImageIcon(QStringLiteral("FileLed.png"));
    MenuIcon = ImageIcon(QStringLiteral("BtMenu.png"));
    BackIcon = ImageIcon(QStringLiteral("BtBack.png"));

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(createHeader());
    // Made before the work screens, because createTools() hands it to the panel's tools.
    Strip = new TProgressStrip(this);
    Layout->addWidget(Strip);

    Pages = new QStackedLayout;
    Pages->setContentsMargins(0, 0, 0, 0);
    Pages->setSpacing(0);
    Layout->addLayout(Pages);
    // Files and the report: their own block of the menu. They exist before the panel's
    // tools, whose read-all they run, and before the menu that lists them.
    Config = new TConfigActions(Hub, DvcParamsModel, this);
    createWorkScreens();
    // Possible only now: the journal screen is made in createWorkScreens().
    Config->SetJournal(JrnScreen->JournalModel());
    Pages->setCurrentIndex(ParamsPage);

    SysMenu = new QMenu(this);
    // The actions belong to the panel, not to the menu, so they outlive each SysMenu->clear() in
    // rebuildMenu() and can be added again.
    UnlinkAction = new QAction(QStringLiteral("Отключиться"), this);
    JournalAction = new QAction(QStringLiteral("Журнал"), this);
    StateAction = new QAction(QStringLiteral("Состояние"), this);
    ReadAllAction = new QAction(QStringLiteral("Прочитать все"), this);
    FindAction = new QAction(QStringLiteral("Найти"), this);
    HistoryAction = new QAction(QStringLiteral("История изменений"), this);
    SiteAction = new QAction(QStringLiteral("Объект"), this);
    createFiles();
    rebuildMenu();
    connect(SysMenu, &QMenu::triggered, this, &TDvcWidget::OnMenuTriggered);
    connect(SysButton, &QToolButton::pressed, this, &TDvcWidget::OnSysButtonClick);
    // Escape and Alt+Left do what the back button does, while there is one.
    BackKeys = AddBackKeys(this);
    BackKeys->setEnabled(false);
    connect(BackKeys, &QAction::triggered, this, &TDvcWidget::OnSysButtonClick);

    // Comes last, as it connects the hub to PanelTools and to the lamp, and both must exist by
    // then.
    connectLinks();
}

QFrame *TDvcWidget::createHeader()
{
    const TScreenParams &SP = *ScreenParams;
    const int R = SP.Unit;
    const int U = SP.ControlPx();
    const int s = SP.Gap();

    Header = new QFrame(this);
    Header->setFixedHeight(R);
    Header->setFrameShape(QFrame::Panel);
    Header->setAutoFillBackground(true);
    QPalette P = Header->palette();
    // Set for all three colour groups, so the header keeps its colour when the window is inactive
    // or the panel disabled.
    for (const QPalette::ColorGroup G : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        P.setColor(G, QPalette::Window, HeaderColour());
        P.setColor(G, QPalette::Button, HeaderColour());
    }
    Header->setPalette(P);

    auto *Row = new QHBoxLayout(Header);
    Row->setContentsMargins(s, s, s, s);
    Row->setSpacing(0);

    SysButton = new QToolButton(Header);
    SysButton->setObjectName(QStringLiteral("GrayButton"));
    SysButton->setFixedSize(R - 3 * s, R - 3 * s);
    const int IconPx = TScreenParams::Scaled(R, kSysIconShare);
    SysButton->setIconSize(QSize(IconPx, IconPx));
    Row->addWidget(SysButton, kSysButtonStretch);
    showSysIcon();

    HeaderLabel = new QLabel(Header);
    HeaderLabel->setAlignment(Qt::AlignCenter);
    HeaderLabel->setWordWrap(true);
    QFont F = HeaderLabel->font();
    F.setPixelSize(SP.SmallFontPx());
    HeaderLabel->setFont(F);
    HeaderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Row->addWidget(HeaderLabel, 0);

    Lamp = new QLabel(Header);
    Lamp->setFixedSize(U, U);
    // The pixmap is made from kLampPx, 192, and the label scales it to its own fixed square.
    Lamp->setScaledContents(true);
    Lamp->setAlignment(Qt::AlignCenter);
    Lamp->setAccessibleName(QStringLiteral("Состояние связи"));
    // A tap on the lamp tells the state; so does Return once Tab has reached it.
    Lamp->setFocusPolicy(Qt::TabFocus);
    MarkKeyControl(Lamp);
    // Stays hidden until a state other than Reset comes: LastState starts as Reset, and
    // OnDvcStateChanged returns early on a repeated state.
    Lamp->hide();
    auto *Filter = new TPanelEventFilter(this);
    Lamp->installEventFilter(Filter);
    connect(Filter, &TPanelEventFilter::SignIconStateClick, this, &TDvcWidget::OnIconStateClick);
    Row->addWidget(Lamp);
    Row->addSpacing(U / 4);
    return Header;
}

void TDvcWidget::createWorkScreens()
{
    // The work screens, one per page index.
    auto *Params = new TParamsWidget(Hub, DvcParamsModel, this);
    ParamsScreen = Params;
    JrnScreen = new TJrnWidget(Hub, this);
    StateScreen = new TStateDvcWidget(Hub, this);
    // QStackedLayout appends a widget whose index is beyond its count, so the pages must go in by
    // ascending TPage value, here 0 to 2 and then 3 to 5 in createTools(). In another order the
    // enum would no longer name the right pages.
    Pages->insertWidget(ParamsPage, ParamsScreen);
    Pages->insertWidget(JournalPage, JrnScreen);
    Pages->insertWidget(StatePage, StateScreen);
    // The parameters screen asks for the back icon while its editor or a form is open
    // and gets the back press to leave it.
    connect(Params, &TParamsWidget::SignSetSysMenu, this, &TDvcWidget::OnSetSysMenu);
    connect(this, &TDvcWidget::SignBack, Params, &TParamsWidget::OnBack);
    // Needs JrnScreen, whose records createTools() connects to the archive.
    createTools(Params->View());
}

void TDvcWidget::createFiles()
{
    FileSession = new TFileSession(Hub, DvcParamsModel, this);
    // Ctrl+S works while the panel shows the file, not only from the menu.
    addAction(FileSession->SaveAction);
    FileSession->SaveAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(FileSession, &TFileSession::SignShown, this, &TDvcWidget::onFileShown);
    // Reset replaces the file lamp first, so whoever handles SignFileLeft finds the panel already
    // out of its file state.
    connect(FileSession, &TFileSession::SignLeft, this, [this] {
        OnDvcStateChanged(DvcStat::Reset);
        emit SignFileLeft();
    });
    // The file actions follow every change of the open file, but the header only while the file is
    // shown: a file can stay open behind a device's panel, whose caption must remain.
    connect(FileSession, &TFileSession::SignChanged, this, [this] {
        Config->SetOpenFile(FileSession->Current());
        if (ShowsFile())
            showFileCaption();
    });
}

bool TDvcWidget::ShowsFile() const
{
    // FileSession is null until createFiles() has run; the answer is then false.
    return FileSession && FileSession->IsShown();
}

void TDvcWidget::onFileShown()
{
    // A file opens on the parameters, so another page is left and the menu button restored first.
    if (Pages->currentIndex() != ParamsPage) {
        OnSetSysMenu(SysMenuOpen);
        Pages->setCurrentIndex(ParamsPage);
    }
    const TOfflineConfig *Doc = FileSession->Current();
    Config->SetFile(Doc);
    PanelTools->OnShowFile();
    // Rebuilt while the session counts as shown, so that the menu gets the file's entries and the
    // live ones are disabled.
    rebuildMenu();
    showFileCaption();
    OnDvcStateChanged(kFileLamp);
}

void TDvcWidget::showFileCaption()
{
    const TOfflineConfig *Doc = FileSession->Current();
    if (!Doc)
        return;
    // The file name is the installer's own: text, never markup.
    QString Text = Doc->Caption().toHtmlEscaped();
    if (Doc->IsModified())
        Text += QStringLiteral("<BR><FONT COLOR=#A00000>изменения не сохранены</FONT>");
    SetHeaderText(Text);
}

void TDvcWidget::createTools(TViewParamWidget *ParamsView)
{
    auto *Search = new TParamSearchWidget(DvcParamsModel, this);
    auto *History = new THistoryWidget(DvcParamsModel, this);
    Pages->insertWidget(SearchPage, Search);
    Pages->insertWidget(HistoryPage, History);
    PanelTools = new TPanelTools(DvcParamsModel, Strip, Search, History, ParamsView, this);
    Site = new TSitePage(DvcParamsModel, this);
    // Under the panel's own header, which names the device and its site.
    Site->SetHeaderShown(false);
    Pages->insertWidget(SitePage, Site);
    Config->SetRecorder(PanelTools->Recorder());
    // The connected device's snapshot compared with it, a session of its history put back.
    connect(Site, &TSitePage::SignCompare, this, [this](const TConfigFile &Snapshot) { Config->CompareWith(Snapshot, true); });
    connect(Site, &TSitePage::SignRestore, PanelTools, &TPanelTools::RestoreSession);
    connect(Site, &TSitePage::SignBack, this, [this] {
        OnSetSysMenu(SysMenuOpen);
        Pages->setCurrentIndex(ParamsPage);
    });
    // Every journal the Tivor-II sends goes to its archive.
    connect(JrnScreen, &TJrnWidget::SignRecordsRead, this, [this](const QStringList &Texts) {
        QList<TJournalEntry> Records;
        for (const QString &T : Texts)
            Records << TJournalEntry{TJrnRecord::Decode(T).Time, T};
        PanelTools->Recorder()->JournalRead(Records);
    });
    // The page opened before the device was known shows it once it is.
    connect(PanelTools->Recorder(), &TSessionRecorder::SignRecorded, this, [this] {
        // Nothing is lost when another page is shown: showSitePage() asks the recorder again on
        // opening.
        if (Pages->currentIndex() != SitePage)
            return;
        Site->SetConnected(true);
        Site->ShowDevice(PanelTools->Recorder()->DeviceId());
    });
    if (Register)
        connect(Register, &TRegister::SignDeviceChanged, this, [this](qint64 Id) {
            // The zero check matters before a device is known, when the recorder's id could be 0
            // too and would match. Only a change to the connected device renews the name in the
            // header.
            if (Id != 0 && Id == PanelTools->Recorder()->DeviceId()) {
                SiteName = PanelTools->Recorder()->Site().Name;
                showHeader();
            }
        });
    // The callback answers whether a read-all was started: false when the tools are busy, true
    // after StartReadAll().
    Config->SetReadAll(PanelTools->ReadAll(), [this] {
        if (PanelTools->IsBusy())
            return false;
        PanelTools->StartReadAll();
        return true;
    });
    connect(PanelTools, &TPanelTools::SignShowParams, this, [this] {
        OnSetSysMenu(SysMenuOpen);
        Pages->setCurrentIndex(ParamsPage);
        FocusWork();
    });
}

void TDvcWidget::showToolPage(int Page)
{
    PlaySound(TSound::Switch);
    OnSetSysMenu(SysMenuBack);
    Pages->setCurrentIndex(Page);
    // Focus goes last, since FocusWork() looks at the page that is current at that moment.
    FocusWork();
}

void TDvcWidget::FocusWork()
{
    FocusFirstControl(Pages->currentWidget());
}

void TDvcWidget::resetJournal()
{
    JrnScreen->ResetJournal();
}

void TDvcWidget::setJournalPolling(bool On)
{
    JrnScreen->SetPolling(On);
}

void TDvcWidget::setStateActive(bool On)
{
    StateScreen->SetActive(On);
}

void TDvcWidget::connectLinks()
{
    connect(&Hub, &TLinkHub::SignDvcStateChanged, this, &TDvcWidget::OnDvcStateChanged);
    connect(&Hub, &TLinkHub::SignAddDevice, PanelTools, &TPanelTools::OnAddDevice);
}

void TDvcWidget::SetHeaderText(const QString &Text)
{
    DeviceText = Text;
    // The site belonged to the former caption. OnIdentified() or a register change fills it in
    // again, so a caption set after identification drops the site's name, and a file's caption
    // never stands under a device's site.
    SiteName.clear();
    showHeader();
}

QString TDvcWidget::HeaderText() const
{
    return HeaderLabel->text();
}

// DeviceText goes in as it is, because a caption may carry markup, as the unsaved mark of
// showFileCaption() does; whoever sets it must escape any foreign text. The two-argument arg()
// fills both places in one pass, so a "%2" within a site's name stays plain text.
void TDvcWidget::showHeader()
{
    // The site's name is the installer's text: shown as text, never as markup.
    HeaderLabel->setText(SiteName.isEmpty() ? DeviceText
                                            : QStringLiteral("<B>%1</B><BR>%2").arg(SiteName.toHtmlEscaped(), DeviceText));
}

void TDvcWidget::OnIdentified(const TDvcSelInfo &DI, const QString &Firmware)
{
    // The tools go first: the site is then read from the recorder for the device just identified.
    PanelTools->OnIdentified(DI, Firmware);
    SiteName = PanelTools->Recorder()->Site().Name;
    showHeader();
}

void TDvcWidget::showSitePage()
{
    showToolPage(SitePage);
    // Before the device is recorded the page opens as not connected, and the SignRecorded handler
    // in createTools() completes it later.
    Site->SetConnected(PanelTools->Recorder()->IsRecording());
    Site->ShowDevice(PanelTools->Recorder()->DeviceId());
    // Overrides the focus showToolPage() has just given to the page's first control.
    Site->Tabs()->setFocus();
}

int TDvcWidget::CurrentPage() const
{
    return Pages->currentIndex();
}

void TDvcWidget::showSysIcon()
{
    const bool Back = Mode == SysMenuBack;
    SysButton->setIcon(Back ? BackIcon : MenuIcon);
    SysButton->setAccessibleName(Back ? QStringLiteral("Назад") : QStringLiteral("Меню"));
}

bool TDvcWidget::hasJournal()
{
    // The type comes from the parameters model, not from the device passed to OnSetDvcConnect(),
    // so the model must hold the new type by the time the menu is rebuilt.
    return DvcParamsModel && DvcParamsModel->DvcType() == DvcModel::TivorII;
}

void TDvcWidget::OnSetDvcConnect(TDvcSelInfo DI)
{
    // A device in the file's place: the file stays open, the device's panel offers it.
    if (ShowsFile())
        FileSession->Leave();
    // A disconnect leaves the page as it was; a journal or state page left open would show
    // the last device's records to the next one, so a connection starts on the parameters.
    if (Pages->currentIndex() != ParamsPage) {
        OnSetSysMenu(SysMenuOpen);
        Pages->setCurrentIndex(ParamsPage);
    }
    Config->SetDevice(DI);
    rebuildMenu();
    PanelTools->OnSetDvcConnect(DI);
}

// The plain text is passed in at each call rather than read back from the action, so the added
// remark does not pile up over repeated rebuilds.
void TDvcWidget::liveOnly(QAction *Action, const QString &Text, bool File)
{
    Action->setEnabled(!File);
    Action->setText(File ? QStringLiteral("%1 (нужен подключённый прибор)").arg(Text) : Text);
    Action->setToolTip(File ? TParamEdit::LiveOnlyReason() : QString());
}

void TDvcWidget::rebuildMenu()
{
    const bool File = ShowsFile();
    SysMenu->clear();
    if (File)
        SysMenu->addActions({FileSession->CloseAction, FileSession->LeaveAction});
    else
        SysMenu->addAction(UnlinkAction);
    liveOnly(JournalAction, QStringLiteral("Журнал"), File);
    liveOnly(StateAction, QStringLiteral("Состояние"), File);
    liveOnly(ReadAllAction, QStringLiteral("Прочитать все"), File);
    liveOnly(HistoryAction, QStringLiteral("История изменений"), File);
    // Shown, for a file, so that the installer sees what is there once a device is.
    SysMenu->setToolTipsVisible(true);
    if (hasJournal()) {
        SysMenu->addSeparator();
        SysMenu->addAction(JournalAction);
        // A rebuild for a device with a journal also resets the journal, so rebuildMenu() is not a
        // mere refresh of the entries.
        resetJournal();
        SysMenu->addSeparator();
        SysMenu->addAction(StateAction);
    }
    // The whole-device work comes after what every panel offers.
    SysMenu->addSeparator();
    SysMenu->addActions({ReadAllAction, FindAction, HistoryAction});
    // A file shown as a device has no site of its own.
    if (!File)
        SysMenu->addAction(SiteAction);
    if (File)
        FileSession->AddTo(SysMenu);
    Config->AddTo(SysMenu, hasJournal(), File);
}

void TDvcWidget::OnDvcStateChanged(int DvcStat)
{
    // What is saved while the device is away is shown as waiting for it.
    if (DvcParamsModel)
        DvcParamsModel->SetLinkState(DvcStat);
    if (DvcStat == LastState)
        return;
    LastState = DvcStat;
    const QIcon &Icon = DvcStat == kFileLamp ? FileIcon : LampIcon;
    QPixmap Image = Icon.pixmap(QSize(kLampPx, kLampPx), lampLook(DvcStat).Mode, QIcon::Off);
    Image.setDevicePixelRatio(devicePixelRatioF());
    Lamp->setPixmap(Image);
    Lamp->setVisible(true);
}

void TDvcWidget::OnIconStateClick()
{
    const TLampLook Look = lampLook(LastState);
    // States without a text, such as Reset, leave the press without an answer.
    if (Look.Text == nullptr)
        return;
    // With WrongPwd, for example, Error is true and the balloon carries the error icon; with Busy
    // it shows the text alone.
    const QIcon Icon = Look.Error && ScreenParams ? ScreenParams->ErrorIcon : QIcon();
    ShowBalloon(Icon, QString(), QString::fromUtf8(Look.Text), Qt::AlignHCenter | Qt::AlignBottom, kBalloonMs,
                this);
}

// Any mode is stored, but only the menu and back modes have an icon. In another mode the button
// keeps its last icon, OnSysButtonClick() does nothing beyond its sound, and the back keys are
// off.
void TDvcWidget::OnSetSysMenu(TSysMenuMode SM)
{
    Mode = SM;
    if (BackKeys)
        BackKeys->setEnabled(SM == SysMenuBack);
    if (SM == SysMenuOpen || SM == SysMenuBack)
        showSysIcon();
}

void TDvcWidget::OnSysButtonClick()
{
    PlaySound(TSound::Switch);
    if (Mode == SysMenuOpen) {
        const int s = ScreenParams->Gap();
        const QRect H = Header->geometry();
        // popup() returns at once; the choice comes later through OnMenuTriggered().
        SysMenu->popup(mapToGlobal(QPoint(H.left() + 2 * s, H.bottom() + 2 * s)));
        return;
    }
    if (Mode != SysMenuBack)
        return;

    switch (Pages->currentIndex()) {
    case ParamsPage:
        // The parameters screen closes its editor or form and sets the mode itself.
        emit SignBack();
        return;
    case JournalPage:
        // Polling started by OnMenuTriggered() ends here, before the page is left; the state page
        // does the same with its activity.
        setJournalPolling(false);
        break;
    case StatePage:
        setStateActive(false);
        break;
    case SearchPage:
    case HistoryPage:
    case SitePage:
        break;
    default:
        return;
    }
    OnSetSysMenu(SysMenuOpen);
    Pages->setCurrentIndex(ParamsPage);
    FocusWork();
}

void TDvcWidget::OnMenuTriggered(QAction *action)
{
    // This is a public slot and can be called without the menu, which would not trigger a disabled
    // entry itself.
    if (!action->isEnabled())
        return;
    if (action == UnlinkAction) {
        UnLink();
        return;
    }
    // Both need a live device, so they are refused for a file independently of how the entries
    // look.
    if (ShowsFile() && (action == ReadAllAction || action == HistoryAction))
        return;
    if (action == ReadAllAction) {
        PlaySound(TSound::Switch);
        PanelTools->StartReadAll();
        return;
    }
    if (action == FindAction) {
        showToolPage(SearchPage);
        // The page is already current and focused when the search opens, so focus set by
        // OpenSearch() is the one that stays.
        PanelTools->OpenSearch();
        return;
    }
    if (action == HistoryAction) {
        showToolPage(HistoryPage);
        PanelTools->OpenHistory();
        return;
    }
    if (action == SiteAction) {
        if (!ShowsFile())
            showSitePage();
        return;
    }
    // Guards the two entries below. Entries the file session and the file actions added to the
    // menu also end up in this slot and pass through it without effect.
    if (!hasJournal() || ShowsFile())
        return;
    if (action == JournalAction) {
        PlaySound(TSound::Switch);
        OnSetSysMenu(SysMenuBack);
        Pages->setCurrentIndex(JournalPage);
        FocusWork();
        // Started once the page is shown, and stopped again by the back press or by UnLink().
        setJournalPolling(true);
    } else if (action == StateAction) {
        PlaySound(TSound::Switch);
        OnSetSysMenu(SysMenuBack);
        Pages->setCurrentIndex(StatePage);
        FocusWork();
        setStateActive(true);
    }
}

// Stops both activities whatever page is open, then resets the lamp, and only then asks for the
// disconnect. The page itself stays; OnSetDvcConnect() returns to the parameters at the next
// connection.
void TDvcWidget::UnLink()
{
    setJournalPolling(false);
    setStateActive(false);
    OnDvcStateChanged(DvcStat::Reset);
    emit SignDisconnectCmd();
}

void TDvcWidget::keyPressEvent(QKeyEvent *e)
{
    // The Back key does not step back by a page as Escape and Alt+Left do: it leaves the file
    // shown, or disconnects the device, from whichever page is open.
    if (e->key() == Qt::Key_Back && ShowsFile()) {
        FileSession->Leave();
        return;
    }
    if (e->key() == Qt::Key_Back) {
        UnLink();
        return;
    }
    QWidget::keyPressEvent(e);
}
