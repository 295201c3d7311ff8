/*
 * Builds the main window's three stacked pages and moves between them as signals arrive. The
 * selection page hands the chosen device to the panel; the hub's "V" answer then fills the
 * caption, marks the connection as made and brings the panel forward. Disconnecting, a refused
 * password, another device answering or leaving a file leads back through showSelection(). Failed
 * writes and failed read-back checks end in balloons. Whether a session exists is asked of the
 * selection screen each time, so no handler keeps its own copy of that state.
 */
#include "app/MainWin.h"

#include "connect/DvcWidget.h"
#include "connect/SelDvcWidget.h"
#include "sites/SitesWidget.h"
#include "link/LinkHub.h"
#include "link/LinkTypes.h"
#include "model/Catalogues.h"
#include "model/ConfigValues.h"
#include "model/DvcParamsModel.h"
#include "model/OfflineConfig.h"
#include "panel/FileSession.h"
#include "ui/Balloons.h"
#include "ui/MessageBox.h"
#include "ui/ScreenParams.h"
#include "ui/Sound.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPushButton>
#include <QStackedLayout>

TMainWin *MainWin = nullptr;

namespace {

const char kNoConnection[] = "Нет подключения";

} // namespace

// Order matters here: the pages are created first, then OnDisconnectCmd() and connectFiles() use
// them through SelDvc and Panel. ScreenParams and DvcParamsModel may be null, and the steps
// needing them are then left out.
TMainWin::TMainWin(TLinkHub &Hub, QWidget *Parent)
    : QWidget(Parent), Hub(Hub)
{
    setObjectName(QStringLiteral("MainWin"));
    setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    setWindowTitle(QStringLiteral("Korvisa"));
    if (ScreenParams)
        ScreenParams->PlaceWindow(this);

    Pages = new QStackedLayout(this);
    Pages->setContentsMargins(0, 0, 0, 0);
    Pages->setSpacing(0);

    SelDvc = new TSelDvcWidget(Hub, this);
    // Pages are switched by TPage number, so each widget must sit at its own index. Inserting them
    // in the order 0, 1, 2 ensures that, since an index beyond the end would merely append.
    Pages->insertWidget(SelectionPage, SelDvc);
    connect(SelDvc, &TSelDvcWidget::SignDisconnectCmd, this, &TMainWin::OnDisconnectCmd);
    connect(SelDvc, &TSelDvcWidget::SignWrongPassword, this, &TMainWin::OnWrongPassword);

    Panel = new TDvcWidget(Hub, this);
    Pages->insertWidget(PanelPage, Panel);
    connect(Panel, &TDvcWidget::SignDisconnectCmd, this, &TMainWin::OnDisconnectCmd);

    Sites = new TSitesWidget(DvcParamsModel, this);
    Pages->insertWidget(SitesPage, Sites);
    connect(SelDvc, &TSelDvcWidget::SignShowSites, this, [this] {
        Pages->setCurrentIndex(SitesPage);
        Sites->Open();
    });
    // A snapshot opened as a file shows in the panel, as a file opened from the selection.
    connect(Sites, &TSitesWidget::SignOpenAsFile, this, [this](const TConfigFile &Snapshot, const QString &Name) {
        // No page is switched here: that is left to the SignShown handler set up in
        // connectFiles().
        Panel->Files()->OpenConfig(Snapshot, Name);
    });
    connect(Sites, &TSitesWidget::SignBack, this, [this] {
        Pages->setCurrentIndex(SelectionPage);
        SelDvc->SitesButton()->setFocus();
    });

    // Called directly to set the starting state: the "no connection" header, the selection page
    // and a reset connection, the same as after a real disconnect.
    OnDisconnectCmd();
    MainWin = this;

    connect(SelDvc, &TSelDvcWidget::SignSetDvcConnect, Panel, &TDvcWidget::OnSetDvcConnect);
    connect(&Hub, &TLinkHub::SignCmdResult, this, &TMainWin::OnCmdResult);
    if (DvcParamsModel)
        connect(DvcParamsModel, &TDvcParamsModel::SignWriteCheckFailed, this, &TMainWin::OnWriteCheckFailed);
    connect(&Hub, &TLinkHub::SignOtherDevice, this, &TMainWin::OnOtherDevice);
    connectFiles();
    if (QCoreApplication::instance())
        connect(qApp, &QCoreApplication::aboutToQuit, this, &TMainWin::OnAboutToQuit);
}

TMainWin::~TMainWin()
{
    // A window that is no longer the published one must not clear the pointer of its successor.
    if (MainWin == this)
        MainWin = nullptr;
}

int TMainWin::CurrentPage() const
{
    return Pages->currentIndex();
}

// Builds rich text from the name, number, version and link. Number "17" and version "2.1" over USB
// give the name, a green 17, then a line break and "(2.1, через  USB)". An empty number leaves out
// the "№" part.
QString TMainWin::DeviceCaption(int Model, const QString &Version, const TDvcSelInfo &DI)
{
    // Serial number and version come from the device: shown as text, never as markup.
    QString Text = DeviceFullName(unsigned(Model));
    if (!DI.Number.isEmpty())
        Text += QStringLiteral("  № <FONT COLOR=GREEN>") + DI.Number.toHtmlEscaped() + QStringLiteral("<FONT COLOR=BLACK>");
    Text += QStringLiteral("<BR>(") + Version.toHtmlEscaped();
    if (DI.Link == DvcLinkBT)
        Text += QStringLiteral(", через  Bluetooth)");
    else if (DI.Link == DvcLinkUSB)
        Text += QStringLiteral(", через  USB)");
    return Text;
}

// Handles two kinds of answer: a "V" that identifies the device, and a failed "W" or "GS" that
// needs a balloon. Other answers pass without effect.
void TMainWin::OnCmdResult(TCmdData C)
{
    if (C.Cmd == QLatin1String("V")) {
        if (C.Error != 0)
            return;
        // Only the device of a connection under way counts: a late answer after a cancel
        // must not bring the panel back.
        const std::optional<TDvcSelInfo> DI = SelDvc->ConnectingDevice();
        if (!DI)
            return;
        QString Version;
        const int Model = DeviceTypeFromName(C.Answer, &Version);
        Panel->SetHeaderText(DeviceCaption(Model, Version, *DI));
        // Recorded in the register; the caption then names the device's site.
        Panel->OnIdentified(*DI, Version);
        SelDvc->SetConnected();
        // Read before the switch, because afterwards the panel is the current page in either case
        // and a repeated "V" would pull the focus away from the user's work.
        const bool Shown = Pages->currentIndex() == PanelPage;
        Pages->setCurrentIndex(PanelPage);
        // The keys go on in the panel's work area (a refreshed caption leaves them be).
        if (!Shown)
            Panel->FocusWork();
        return;
    }
    // A key refused on the panel is asked for again there; that says it already.
    const bool AskedAgain = IsKeyRefusal(C.Error) && SelDvc->ConnState() == TSelDvcWidget::Connected;
    // A key refusal while connected gives no balloon, but the same refusal in another connection
    // state does, as does a different error in any state.
    if ((C.Cmd == QLatin1String("W") || C.Cmd == QLatin1String("GS")) && C.Error != 0 && !AskedAgain) {
        const QIcon Icon = ScreenParams ? ScreenParams->ErrorIcon : QIcon();
        ShowBalloon(Icon, QStringLiteral("Ошибка записи"), ErrorText(unsigned(C.Error)),
                    Qt::AlignTop | Qt::AlignHCenter, kBalloonMs, this);
    }
}

// The order of the cases matters. An unverified write has no device value to compare, so it is
// told with its error; a secret is handled next, before either value could reach the text. Without
// a model or a known row, the command code and raw values are shown.
QString TMainWin::CheckFailedText(const TParamChange &Change)
{
    const TParamNode *N = DvcParamsModel ? DvcParamsModel->FindByCmd(Change.Cmd) : nullptr;
    const QString Where = N ? ParamPath(*N) : Change.Cmd;
    if (Change.Check == TWriteCheck::Unverified)
        return QStringLiteral("%1: устройство подтвердило запись, но не дало её проверить (%2)")
            .arg(Where, ErrorText(unsigned(Change.Error)));
    if (Change.Secret)
        return QStringLiteral("%1: в устройстве не то значение, что записано").arg(Where);
    const auto shown = [N](const QString &V) { return N ? ShownValue(*N, V) : V; };
    // All three texts go into one arg() call, so a "%2" inside a parameter value stays text and is
    // not filled in as a placeholder.
    return QStringLiteral("%1: записано «%2», а в устройстве «%3»").arg(Where, shown(Change.NewValue), shown(Change.DeviceValue));
}

void TMainWin::OnWriteCheckFailed(TParamChange Change)
{
    const QIcon Icon = ScreenParams ? ScreenParams->ErrorIcon : QIcon();
    ShowBalloon(Icon, QStringLiteral("Ошибка записи"), CheckFailedText(Change), Qt::AlignTop | Qt::AlignHCenter,
                kBalloonMs, this);
}

void TMainWin::connectFiles()
{
    TFileSession *Files = Panel->Files();
    connect(SelDvc, &TSelDvcWidget::SignNewConfig, Files, &TFileSession::OpenNew);
    connect(SelDvc, &TSelDvcWidget::SignOpenFile, Files, &TFileSession::ChooseAndOpen);
    connect(SelDvc, &TSelDvcWidget::SignReturnToFile, Files, &TFileSession::Show);
    connect(Files, &TFileSession::SignShown, this, [this] { Pages->setCurrentIndex(PanelPage); });
    connect(Panel, &TDvcWidget::SignFileLeft, this, &TMainWin::showSelection);
    connect(Files, &TFileSession::SignChanged, this, [this, Files] {
        SelDvc->SetOpenFile(Files->Current() ? Files->Current()->Title() : QString());
    });
}

void TMainWin::OpenFileSoon(const QString &Path)
{
    // The queued call returns at once and carries its own copy of the path. With this window as
    // context, the call is dropped if the window is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, Path] { Panel->Files()->OpenFile(Path); }, Qt::QueuedConnection);
}

void TMainWin::closeEvent(QCloseEvent *E)
{
    // Close() returning false means the file stays open, so the event is ignored and the window
    // remains.
    if (!Panel->Files()->Close()) {
        E->ignore();
        return;
    }
    QWidget::closeEvent(E);
}

// Changes just the header and the page. Ending the connection is left to the callers, as leaving a
// file or a refused password comes here without a reset.
void TMainWin::showSelection()
{
    Panel->SetHeaderText(QString::fromUtf8(kNoConnection));
    Pages->setCurrentIndex(SelectionPage);
}

void TMainWin::OnDisconnectCmd()
{
    PlaySound(TSound::Switch);
    showSelection();
    SelDvc->ResetConnection();
    SelDvc->FocusDevices();
}

// Unlike OnDisconnectCmd(), this neither resets the connection nor plays a sound.
void TMainWin::OnWrongPassword()
{
    showSelection();
    SelDvc->FocusDevices();
}

QString TMainWin::OtherDeviceText(const TDvcSelInfo &Was, const TDvcSelInfo &Now)
{
    return QStringLiteral("Вместо %1 на связи другое устройство: %2.\nСеанс завершён, другому устройству ничего не отправлено.")
        .arg(DeviceNumberedName(unsigned(Was.DvcType), Was.Number), DeviceNumberedName(unsigned(Now.DvcType), Now.Number));
}

void TMainWin::OnOtherDevice(TDvcSelInfo Was, TDvcSelInfo Now)
{
    // Only the session under way: a report that comes after it ended concerns no one.
    const std::optional<TDvcSelInfo> DI = SelDvc->ConnectingDevice();
    // Type, link and number must all match: a report about number 17 is dropped if the session is
    // now with number 18.
    if (!DI || DI->DvcType != Was.DvcType || DI->Link != Was.Link || DI->Number != Was.Number)
        return;
    showSelection();
    SelDvc->ResetConnection();
    PlaySound(TSound::Error);
    // Comes last, so the page and connection behind the message no longer show the ended session.
    ShowMessageBox(this, QMessageBox::Critical, OtherDeviceText(Was, Now));
}

// Runs while the event loop is ending. RunProgram() stops the links only after exec() returns, so
// a link can still take the command sent here. Without writes or a device there is nothing to
// save.
void TMainWin::OnAboutToQuit()
{
    // The links send their closing "D" by themselves; unsaved writes need the "S" first.
    if (DvcParamsModel && DvcParamsModel->HasWrites() && SelDvc->ConnectingDevice())
        DvcParamsModel->CloseSession();
}
