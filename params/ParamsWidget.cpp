#include "params/ParamsWidget.h"

#include "link/LinkHub.h"
#include "model/DvcParamsModel.h"
#include "params/ParamDelegate.h"
#include "params/ParamEdit.h"
#include "params/SelectedParamFrame.h"
#include "params/ViewParamWidget.h"
#include "ui/KeyFocus.h"
#include "ui/KineticScroll.h"
#include "ui/WidgetHelpers.h"

#include <QScrollArea>
#include <QStackedLayout>
#include <QTreeView>

namespace {
const QColor kBackground(0xFE, 0xF9, 0xE1);
// These are compared with the command part of the strings sent by the editor's buttons, so they
// must match those strings exactly.
const QString kWiFiListCmd = QStringLiteral("USBNAME_WIFI_LIST");
const QString kSensParamCmd = QStringLiteral("USBNAME_SENS_PARAM");
const QString kThermoCmd = QStringLiteral("TMC");

// A finger resting on the editor presses its inputs soon; a short drag already scrolls.
const TKineticScroll kEditScroll{0.4, 0.003, 1.0};
} // namespace

TParamsWidget::TParamsWidget(TLinkHub &Hub, TDvcParamsModel *Model, QWidget *Parent)
    : QWidget(Parent), Model(Model), Hub(Hub), Stack(new QStackedLayout(this)),
      Tree(new TViewParamWidget(Model, this))
{
    setObjectName(QStringLiteral("ParamsWidget"));
    SetBackgroundColour(this, kBackground);
    Stack->setContentsMargins(0, 0, 0, 0);
    Stack->setSpacing(0);
    Stack->addWidget(Tree);
    createEditPage();
    createSubScreens();
    Stack->setCurrentIndex(TreePage);

    connect(Tree->Delegate(), &TParamDelegate::SignSelectFrameClick, this, &TParamsWidget::OnStartEdit);
    connect(Tree->Frame(), &TSelectedParamFrame::SignSelectFrameClick, this, &TParamsWidget::OnStartEdit);
    connect(Edit, &TParamEdit::SignBack, this, &TParamsWidget::OnBack);
    connect(Edit, &TParamEdit::SignStartWaitForm, this, &TParamsWidget::OnStartWaitForm);
    connect(Edit, &TParamEdit::SignStartPoolsForm, this, &TParamsWidget::OnStartPollsForm);
    if (Model)
        connect(Model, &QAbstractItemModel::modelReset, this, &TParamsWidget::onModelReset);
    connectLinks(Hub);
}

// A new tree (a disconnection, another device) leaves nothing of the old one open: the
// next connection starts on the tree with the menu button.
void TParamsWidget::onModelReset()
{
    // The frame is hidden even if the tree is already showing, since the row it marked no longer
    // exists.
    Tree->Frame()->hide();
    if (Stack->currentIndex() == TreePage)
        return;
    // The page has to be stopped while it is still current, because its index selects what gets
    // stopped.
    stopPage(Stack->currentIndex());
    Stack->setCurrentIndex(TreePage);
    emit SignSetSysMenu(SysMenuOpen);
}

void TParamsWidget::createEditPage()
{
    Area = new QScrollArea(this);
    Area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Area->setWidgetResizable(true);
    Area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Area->setFrameShape(QFrame::NoFrame);
    // The editor's inputs are the Tab stops; the area scrolls to whichever has the focus.
    Area->setFocusPolicy(Qt::NoFocus);
    kEditScroll.Apply(Area);
    Edit = new TParamEdit(Area, Model);
    Area->setWidget(Edit);
    Stack->addWidget(Area);
}

// The one place the sub-screens are made, in page order.
void TParamsWidget::createSubScreens()
{
    WaitLink = new TWaitLinkWiget(this);
    WiFi = new TWiFiWidget(this);
    Polls = new TPollsWidget(this);
    SensParam = new TSensParamWidget(this);
    Termo = new TTermoWidget(this);
    for (QWidget *Page : {static_cast<QWidget *>(WaitLink), static_cast<QWidget *>(WiFi),
                          static_cast<QWidget *>(Polls), static_cast<QWidget *>(SensParam),
                          static_cast<QWidget *>(Termo)})
        Stack->addWidget(Page);

    connect(WaitLink, &TWaitLinkWiget::SignBack, this, &TParamsWidget::OnBack);
    connect(WiFi, &TWiFiWidget::SignBack, this, &TParamsWidget::OnBack);
    connect(SensParam, &TSensParamWidget::SignBack, this, &TParamsWidget::OnBack);
    connect(Termo, &TTermoWidget::SignBack, this, &TParamsWidget::OnBack);
    // What a binding, a sensor's settings or a network change does to the rows reaches the
    // model, which takes it once the device confirms it.
    if (Model) {
        connect(WaitLink, &TWaitLinkWiget::SignChangeSent, Model, &TDvcParamsModel::ExpectConfirm);
        connect(SensParam, &TSensParamWidget::SignChangeSent, Model, &TDvcParamsModel::ExpectConfirm);
        connect(WiFi, &TWiFiWidget::SignChangeSent, Model, &TDvcParamsModel::ExpectConfirm);
    }
}

// The editor's own commands (clear the networks, start WPS) want no answer of their own (the
// model takes their confirmation for the history); each sub-screen reads its own results.
void TParamsWidget::connectLinks(TLinkHub &Hub)
{
    connect(Edit, &TParamEdit::SignSendCmd, &Hub, &TLinkHub::OnSendCmd);
    Edit->SetLiveDevice(!Hub.Virtual());
    connect(&Hub, &TLinkHub::SignVirtualChanged, Edit, [this](bool Attached) { Edit->SetLiveDevice(!Attached); });
    Hub.Tie(WaitLink, &TWaitLinkWiget::SignSendCmd, WaitLink, &TWaitLinkWiget::OnCmdResult);
    Hub.Tie(WiFi, &TWiFiWidget::SignSendCmd, WiFi, &TWiFiWidget::OnCmdResult);
    Hub.Tie(Polls, &TPollsWidget::SignSendCmd, Polls, &TPollsWidget::OnCmdResult);
    Hub.Tie(SensParam, &TSensParamWidget::SignSendCmd, SensParam, &TSensParamWidget::OnCmdResult);
    Hub.Tie(Termo, &TTermoWidget::SignSendCmd, Termo, &TTermoWidget::OnCmdResult);
}

int TParamsWidget::CurrentPage() const
{
    return Stack->currentIndex();
}

void TParamsWidget::OnStartEdit()
{
    const QModelIndex Index = Tree->Tree()->currentIndex();
    // An invalid index yields an empty value, which converts to false, so this also covers having
    // no current row.
    if (!Index.data(ReadyRole).toBool())
        return;
    // A row holding a value the device refused is read again before it is edited, so that
    // the editor starts from what the device really holds.
    if (Model && Model->ReReadFailed(Index))
        return;
    Stack->setCurrentIndex(EditPage);
    emit SignSetSysMenu(SysMenuBack);
    Edit->StartEdit(Index);
}

bool TParamsWidget::offline() const
{
    return Hub.Virtual() != nullptr;
}

void TParamsWidget::OnStartWaitForm(QString USBCm, QString Number)
{
    if (offline())
        return;
    Edit->ClearEdit();
    if (USBCm == kWiFiListCmd) {
        Stack->setCurrentIndex(WiFiPage);
        WiFi->StartWiFi();
    } else if (USBCm == kSensParamCmd) {
        Stack->setCurrentIndex(SensParamPage);
        SensParam->Start(Number);
    } else if (USBCm == kThermoCmd) {
        Stack->setCurrentIndex(TermoPage);
        Termo->Start(Number);
    } else {
        Stack->setCurrentIndex(WaitLinkPage);
        WaitLink->Start(USBCm, Number);
    }
    // The sub-screen takes the keys, Escape above all.
    FocusFirstControl(Stack->currentWidget());
}

void TParamsWidget::OnStartPollsForm(TPollsMode PM)
{
    if (PM != PollsWiFiState || offline())
        return;
    Stack->setCurrentIndex(PollsPage);
    Polls->SetPollsMode(PollsWiFiState);
    FocusFirstControl(Polls);
}

void TParamsWidget::OnBack()
{
    if (!isVisible())
        return;
    stopPage(Stack->currentIndex());
    Stack->setCurrentIndex(TreePage);
    emit SignSetSysMenu(SysMenuOpen);
    // Back on the tree, on the row that was opened.
    Tree->Tree()->setFocus(Qt::OtherFocusReason);
}

// Ends the work of one page without changing which page is shown; callers switch to the tree
// afterwards. The tree itself has nothing to stop and falls to the default, while a new page with
// ongoing work needs its own case.
void TParamsWidget::stopPage(int Page)
{
    switch (Page) {
    case EditPage:
        Edit->ClearEdit();
        break;
    case WaitLinkPage:
        WaitLink->Stop();
        break;
    case WiFiPage:
        WiFi->StopWiFi();
        break;
    case PollsPage:
        Polls->SetPollsMode(PollsNone);
        break;
    case SensParamPage:
        SensParam->Stop();
        break;
    case TermoPage:
        Termo->Stop();
        break;
    default:
        break;
    }
}

void TParamsWidget::showEvent(QShowEvent *E)
{
    QWidget::showEvent(E);
    // The selection frame does not survive the widget being hidden and shown again; the user has
    // to select a row anew.
    Tree->Frame()->hide();
}
