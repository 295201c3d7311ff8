/*
 * Shows the networks the device finds and sends the command to join the picked one. StartWiFi and
 * StopWiFi frame each visit to the page, and between them the replies handed to OnCmdResult fill
 * the list. Joining stops the monitoring, asks for a key if the network is secured, sends the
 * command and starts the monitoring again. The list's active flag also tells a late answer of the
 * key dialog whether the page is still open.
 */
#include "params/WiFiWidget.h"

#include "params/WiFiDelegate.h"
#include "params/WiFiListModel.h"
#include "ui/Balloons.h"
#include "ui/KineticScroll.h"
#include "ui/PwdDialog.h"
#include "ui/ScreenParams.h"
#include "ui/Sound.h"
#include "ui/WidgetHelpers.h"

#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QColor kBackground(0xFF, 0xF4, 0xFF);
constexpr double kButtonWidthShare = 0.4;

const TKineticScroll kListScroll{0.4, 0.003, 1.0, -1, -1, -1, -1, true};
} // namespace

TWiFiWidget::TWiFiWidget(QWidget *parent)
    : QWidget(parent), List(new TWiFiListModel(this)), View(new QListView(this)),
      ConnectButton(new QPushButton(QStringLiteral("Подключить"), this))
{
    setObjectName(QStringLiteral("WiFiWidget"));
    const TScreenParams &SP = *ScreenParams;
    const int b = SP.ControlPx();
    SetBackgroundColour(this, kBackground);

    View->setModel(List);
    View->setItemDelegate(new TWiFiDelegate(View));
    View->setContentsMargins(0, 0, 0, 0);
    View->setSpacing(0);
    View->setFrameShape(QFrame::NoFrame);
    View->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    View->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    View->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    View->setAccessibleName(QStringLiteral("Сети WiFi"));
    SetBackgroundColour(View, kBackground);
    SetBackgroundColour(View->viewport(), kBackground);
    kListScroll.Apply(View->viewport());

    ConnectButton->setFixedHeight(b);
    ConnectButton->setFixedWidth(TScreenParams::Scaled(SP.WinSize.width(), kButtonWidthShare));
    ConnectButton->setAccessibleName(ConnectButton->text());
    ConnectButton->setEnabled(false);

    auto *Box = new QVBoxLayout(this);
    Box->setContentsMargins(0, b / 10, 0, b / 10);
    Box->setSpacing(0);
    Box->addWidget(View);
    Box->addSpacing(b / 4);
    Box->addWidget(ConnectButton, 0, Qt::AlignHCenter);
    Box->addSpacing(b / 2);

    connect(ConnectButton, &QPushButton::clicked, this, &TWiFiWidget::OnConnectClick);
    // The selection model exists only once setModel has run, so this connection has to stay below
    // it.
    connect(View->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TWiFiWidget::OnCurrentRowChanged);
    connect(List, &TWiFiListModel::SignControlUpdate, this, &TWiFiWidget::OnControlUpdate);
}

void TWiFiWidget::StartWiFi()
{
    // Clear() also switches the list off, so SetActive follows it; both come before the monitoring
    // command, or a reply to it could find the list inactive and be dropped.
    List->Clear();
    List->SetActive(true);
    OnControlUpdate();
    SetMonitoring(true);
}

void TWiFiWidget::StopWiFi()
{
    // Left while the key is asked for: the question goes with the page.
    if (KeyDialog) {
        // Disconnected before closing, so a finish signal raised by the closing does not reach
        // OnPwdFinish; the shadow that slot would take away is removed here.
        KeyDialog->disconnect(this);
        KeyDialog->close();
        HideScreenShadow();
    }
    List->Clear();
    OnControlUpdate();
    SetMonitoring(false);
}

void TWiFiWidget::OnCmdResult(TCmdData C)
{
    List->OnCmdResult(C);
}

void TWiFiWidget::SetMonitoring(bool on)
{
    // A command goes out only when the state changes. Leaving the page with the key dialog open
    // sends no second "MS", because the click on the button has already sent one.
    if (on == Monitoring)
        return;
    Monitoring = on;
    TCmdData C(on ? QStringLiteral("MW") : QStringLiteral("MS"));
    // The list takes only polls that carry this same number.
    C.Number = on ? TWiFiListModel::kMonitorMode : 0;
    emit SignSendCmd(C);
}

void TWiFiWidget::OnCurrentRowChanged(QModelIndex, QModelIndex)
{
    OnControlUpdate();
}

void TWiFiWidget::OnControlUpdate()
{
    const QModelIndex Cur = View->currentIndex();
    // A network that is already connected cannot be joined again. The reply that marks it so also
    // brings a call here, which turns the button off without a new selection.
    ConnectButton->setEnabled(Cur.isValid() && !List->Network(Cur.row()).Connected);
}

void TWiFiWidget::OnConnectClick()
{
    const QModelIndex Cur = View->currentIndex();
    if (!Cur.isValid())
        return;
    if (Sound)
        Sound->Play(TSound::Switch);
    const TWiFiNetwork Net = List->Network(Cur.row());
    // A key dialog someone else holds open: nothing happens, and monitoring goes on.
    if (Net.Security != 0 && PwdDialog)
        return;
    SetMonitoring(false);
    if (Net.Security == 0) {
        ConnectTo(Net.Name, 0, QString());
        return;
    }
    // The key dialog covers the whole program window.
    QWidget *Win = window();
    ShowScreenShadow(Win);
    PwdDialog = new TPwdDialog(Win, TPwdDialog::NetKeyMode);
    // Remembers that the open dialog belongs to this page, so StopWiFi closes this one and no
    // other. The QPointer turns null by itself when the dialog is destroyed.
    KeyDialog = PwdDialog;
    connect(PwdDialog, &TPwdDialog::SignFinish, this, &TWiFiWidget::OnPwdFinish);
    PwdDialog->show();
}

void TWiFiWidget::OnPwdFinish(bool ok, QString R, bool)
{
    HideScreenShadow();
    // Nothing is joined or monitored for a page that is no longer shown.
    if (!List->IsActive())
        return;
    // The row is looked up again, not kept from the click: a late reply may have moved rows
    // meanwhile, and the view's current index moves with them.
    const QModelIndex Cur = View->currentIndex();
    if (ok && Cur.isValid()) {
        const TWiFiNetwork Net = List->Network(Cur.row());
        ConnectTo(Net.Name, Net.Security, R);
        return;
    }
    // The dialog was cancelled or no row is current any more, so the monitoring stopped by the
    // click is started again. On the other path ConnectTo does that.
    SetMonitoring(true);
}

void TWiFiWidget::ConnectTo(const QString &name, int security, const QString &key)
{
    TCmdData C(QStringLiteral("W"), QStringLiteral("WFI"));
    // An open network named Sklad gives 0,"Sklad","". Name and key go in with one arg call, so a
    // name that contains %3 is not taken for the key's place.
    C.Value = QStringLiteral("%1,\"%2\",\"%3\"").arg(security).arg(name, key);
    emit SignSendCmd(C);
    TParamChange Change;
    Change.Cmd = ChangeName::WiFiJoined;
    Change.NewValue = name;
    emit SignChangeSent(C, {Change});
    SetMonitoring(true);
}
