#include "connect/SelDvcWidget.h"

#include "connect/AboutDialog.h"
#include "connect/DvcListDelegate.h"
#include "connect/DvcListModel.h"
#include "link/LinkHub.h"
#include "link/Secrets.h"
#include "model/Catalogues.h"
#include "model/DvcParamsModel.h"
#include "register/Register.h"
#include "settings/AppParams.h"
#include "settings/PasswordRules.h"
#include "ui/Balloons.h"
#include "ui/FrameAnimation.h"
#include "ui/KeyFocus.h"
#include "ui/MediaResources.h"
#include "ui/PwdDialog.h"
#include "ui/ScreenParams.h"
#include "ui/SelectDialog.h"
#include "ui/Sound.h"
#include "ui/WidgetHelpers.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>
#include <type_traits>

namespace {

constexpr QFont::Weight kFilterFontWeight = QFont::Medium;
constexpr double kWaitShare = 1 / 4.5;
constexpr double kButtonShare = 0.7;
constexpr double kMenuIconShare = 0.7;
// What the status line tells of a port that would not open.
const char kFaultColour[] = "#A00000";

enum TSelMode : int { SelNone = 0, SelDvcType = 1, SelDvcLink = 2, SelNewConfig = 3 };

const int kModels[] = {DvcModel::Ramsel, DvcModel::TivorII, DvcModel::NembaIII, DvcModel::Pelkan};

/// A link preparing the device for the session.
constexpr int kPreparingStat = -1;

// The target comes back as the argument of linkActivated, so the strings passed here must equal
// those compared in OnSelLinkActivated. Both place markers are filled in one arg call, so a
// percent sign in the text is not taken for a marker.
QString filterLink(const char *Target, const QString &Text)
{
    return QStringLiteral("<a href=%1 style=text-decoration:none;><FONT COLOR=#0000FF>%2</a>")
        .arg(QLatin1String(Target), Text);
}

QString typeFilterName(int Type)
{
    return Type == DvcModel::None ? QStringLiteral("Все") : DeviceFullName(unsigned(Type));
}

// Reads as 0 while AppParams is null. The value also serves as the row to preselect in the filter
// dialog, where row 0 is "Все".
int typeFilter()
{
    return AppParams ? AppParams->DvcType.load() : 0;
}

int linkFilter()
{
    return AppParams ? AppParams->DvcLink.load() : 0;
}

} // namespace

TSelDvcWidget::TSelDvcWidget(TLinkHub &Hub, QWidget *Parent)
    : QWidget(Parent), Hub(Hub)
{
    InitMediaResources();
    Clock.start();
    Model = new TDvcListModel(this);
    buildLayout();

    connect(Model, &TDvcListModel::SignSelect, List->selectionModel(),
            qOverload<const QModelIndex &, QItemSelectionModel::SelectionFlags>(&QItemSelectionModel::select));
    connect(Model, &TDvcListModel::SignUpdateControls, this, &TSelDvcWidget::OnUpdateControls);
    connect(List->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TSelDvcWidget::OnSelectionChanged);
    connect(DvcTypeLabel, &QLabel::linkActivated, this, &TSelDvcWidget::OnSelLinkActivated);
    connect(DvcLinkLabel, &QLabel::linkActivated, this, &TSelDvcWidget::OnSelLinkActivated);
    connect(Button, &QPushButton::pressed, this, &TSelDvcWidget::OnConnectClick);
    // Return on a row (or a double click on it) connects it, as "Подключиться" would.
    connect(List, &QListView::activated, this, [this](const QModelIndex &Row) {
        if (State != Idle || !Row.isValid() || !Button->isEnabled())
            return;
        List->selectionModel()->select(Row, QItemSelectionModel::ClearAndSelect);
        OnConnectClick();
    });
    connectLinks();

    Model->LoadSavedDevices();
    OnUpdateControls();
}

QLabel *TSelDvcWidget::addFilterRow(QVBoxLayout *Layout, const QString &Caption, const QString &Purpose,
                                    QWidget *Lead)
{
    const int U = ScreenParams->ControlPx();
    const int m = U / 4;
    auto *Row = new QHBoxLayout;
    Row->setContentsMargins(0, m, 0, m);
    Row->setSpacing(m);
    // The menu button stands at the start of the first row; every row keeps its room at both
    // ends, so that the captions stay centred as they were.
    if (!Lead) {
        Lead = new QWidget(this);
        Lead->setFixedSize(U, 1);
    }
    Row->addWidget(Lead);
    auto *Name = new QLabel(Caption, this);
    Name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *Link = new QLabel(this);
    Link->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Link->setTextFormat(Qt::RichText);
    Link->setAccessibleName(Purpose);
    MakeKeyLink(Link);
    QFont F = Link->font();
    F.setWeight(kFilterFontWeight);
    Link->setFont(F);
    Row->addWidget(Name, 1);
    Row->addWidget(Link, 1);
    auto *End = new QWidget(this);
    End->setFixedSize(U, 1);
    Row->addWidget(End);
    Layout->addLayout(Row);
    return Link;
}

QToolButton *TSelDvcWidget::createMenuButton()
{
    const int U = ScreenParams->ControlPx();
    auto *B = new QToolButton(this);
    B->setObjectName(QStringLiteral("MenuButton"));
    B->setFixedSize(U, U);
    B->setIcon(ImageIcon(QStringLiteral("BtMenu.png")));
    const int IconPx = TScreenParams::Scaled(U, kMenuIconShare);
    B->setIconSize(QSize(IconPx, IconPx));
    B->setAccessibleName(QStringLiteral("Меню"));
    B->setToolTip(QStringLiteral("Меню"));
    // The menu button's blue of the panel's header, so the white lines show.
    // Its own style sheet, so the focus ring of the others is given here too.
    B->setStyleSheet(QStringLiteral("QToolButton { background-color: #5A9BD0; border-radius: %1px; } "
                                    "QToolButton:focus { border: 2px solid %2; }")
                         .arg(U / 6)
                         .arg(FocusColour().name()));

    Menu = new QMenu(this);
    Menu->setAccessibleName(QStringLiteral("Меню"));
    QAction *AboutAction = Menu->addAction(QStringLiteral("О программе"));
    connect(AboutAction, &QAction::triggered, this, &TSelDvcWidget::OnAbout);
    connect(B, &QToolButton::pressed, this, [this] {
        PlaySound(TSound::Switch);
        Menu->popup(MenuButton->mapToGlobal(QPoint(0, MenuButton->height())));
    });
    return B;
}

void TSelDvcWidget::buildLayout()
{
    const TScreenParams &SP = *ScreenParams;
    const int U = SP.ControlPx();
    const int m = U / 4;
    const int W = SP.WinSize.width();

    setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    setContentsMargins(0, 0, 0, 0);
    SetBackgroundColour(this, Qt::white);

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(m, m, m, m);
    Layout->setSpacing(0);
    MenuButton = createMenuButton();
    DvcTypeLabel = addFilterRow(Layout, QStringLiteral("Тип устройства: "), QStringLiteral("Тип устройства"), MenuButton);
    DvcLinkLabel = addFilterRow(Layout, QStringLiteral("Интерфейс: "), QStringLiteral("Интерфейс"));
    Layout->addSpacing(m);

    auto *Found = new QLabel(QStringLiteral("<I><FONT COLOR=gray>Обнаруженные устройства:"), this);
    Found->setAlignment(Qt::AlignCenter);
    Found->setContentsMargins(0, m, 0, 0);
    Layout->addWidget(Found);

    List = new QListView(this);
    List->setModel(Model);
    List->setContentsMargins(m, 0, m, 0);
    List->setSpacing(0);
    List->setFrameShape(QFrame::NoFrame);
    List->setItemDelegate(new TDvcListDelegate(List));
    List->setAccessibleName(QStringLiteral("Обнаруженные устройства"));
    QPalette P = List->palette();
    for (const QPalette::ColorGroup G : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        P.setColor(G, QPalette::Base, Qt::white);
    List->setPalette(P);
    Layout->addWidget(List);

    Layout->addSpacing(U / 2);
    const int Side = TScreenParams::Scaled(W, kWaitShare);
    WaitLabel = new TFrameAnimation(QStringLiteral(":/Resource/Images/Waiting.gif"), QSize(Side, Side), this);
    WaitLabel->setObjectName(QStringLiteral("Waiting"));
    WaitLabel->setAlignment(Qt::AlignCenter);
    WaitLabel->hide();
    Layout->addWidget(WaitLabel);
    Layout->addSpacing(m);

    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("Status"));
    StatusLabel->setAlignment(Qt::AlignCenter);
    StatusLabel->setWordWrap(true);
    StatusLabel->setTextFormat(Qt::RichText);
    Layout->addWidget(StatusLabel);
    Layout->addStretch();

    // What the register told as the program started: shown until the program ends.
    Notice = new QLabel(this);
    Notice->setObjectName(QStringLiteral("RegisterNotice"));
    Notice->setWordWrap(true);
    Notice->setTextFormat(Qt::PlainText);
    Notice->setAlignment(Qt::AlignCenter);
    Notice->setStyleSheet(QStringLiteral("color: #A00000;"));
    QFont Small = Notice->font();
    Small.setPixelSize(SP.SmallFontPx());
    Notice->setFont(Small);
    QStringList Told = Register ? Register->Notices() : QStringList();
    if (Register && !Register->Problem().isEmpty())
        Told << Register->Problem();
    Notice->setText(Told.join(QLatin1Char('\n')));
    Notice->setVisible(!Told.isEmpty());
    Layout->addWidget(Notice);
    Layout->addSpacing(m);

    Button = new QPushButton(this);
    Button->setFixedSize(TScreenParams::Scaled(W, kButtonShare), U);
    Layout->addWidget(Button, 0, Qt::AlignHCenter);
    buildFileButtons(Layout);
    Layout->addSpacing(U);
}

QPushButton *TSelDvcWidget::fileButton(const QString &Text, const QString &Name)
{
    auto *B = new QPushButton(Text, this);
    B->setObjectName(Name);
    B->setAccessibleName(Text);
    B->setFixedHeight(ScreenParams->ControlPx());
    return B;
}

// Work without a device: below connecting, a new configuration or a file opened as one.
void TSelDvcWidget::buildFileButtons(QVBoxLayout *Layout)
{
    const int m = ScreenParams->ControlPx() / 4;
    const int Width = TScreenParams::Scaled(ScreenParams->WinSize.width(), kButtonShare);
    // The register's devices, found before anything is connected.
    Sites = fileButton(QStringLiteral("Объекты"), QStringLiteral("SitesButton"));
    Sites->setToolTip(QStringLiteral("Известные устройства и их объекты"));
    NewConfigButton = fileButton(QStringLiteral("Новая конфигурация…"), QStringLiteral("NewConfigButton"));
    OpenFileButton = fileButton(QStringLiteral("Открыть файл…"), QStringLiteral("OpenFileButton"));
    ReturnButton = fileButton(QString(), QStringLiteral("ReturnToFileButton"));
    ReturnButton->hide();
    for (QPushButton *B : {Sites, NewConfigButton, OpenFileButton, ReturnButton}) {
        B->setFixedWidth(Width);
        Layout->addSpacing(m);
        Layout->addWidget(B, 0, Qt::AlignHCenter);
    }

    connect(NewConfigButton, &QPushButton::clicked, this, &TSelDvcWidget::OnNewConfigClick);
    connect(OpenFileButton, &QPushButton::clicked, this, [this] {
        PlaySound(TSound::Switch);
        emit SignOpenFile();
    });
    connect(ReturnButton, &QPushButton::clicked, this, [this] {
        PlaySound(TSound::Switch);
        emit SignReturnToFile();
    });
    connect(Sites, &QPushButton::clicked, this, [this] {
        PlaySound(TSound::Switch);
        emit SignShowSites();
    });
}

QString TSelDvcWidget::RegisterNotice() const
{
    return Notice->isVisible() ? Notice->text() : QString();
}

void TSelDvcWidget::SetOpenFile(const QString &Title)
{
    OpenFileTitle = Title;
    // A long name is cut in the middle rather than pushing the text past the button.
    const QString Text = QStringLiteral("Вернуться к файлу «%1»");
    const QFontMetrics M = ReturnButton->fontMetrics();
    const int Room = ReturnButton->width() - M.horizontalAdvance(Text.arg(QString())) - 4 * M.averageCharWidth();
    ReturnButton->setText(Text.arg(M.elidedText(Title, Qt::ElideMiddle, qMax(0, Room))));
    ReturnButton->setAccessibleName(QStringLiteral("Вернуться к файлу ") + Title);
    OnUpdateControls();
}

void TSelDvcWidget::OnNewConfigClick()
{
    if (State != Idle || SelectDialog != nullptr)
        return;
    SelMode = SelNewConfig;
    PlaySound(TSound::Switch);
    ShowScreenShadow(this);
    QStringList Items;
    for (const int Type : kModels)
        Items << DeviceFullName(unsigned(Type));
    auto *Dialog = new TSelectDialog(this, Items, QStringLiteral("Новая конфигурация: модель прибора"));
    SelectDialog = Dialog;
    const int Filter = typeFilter();
    Dialog->SelectIndex(Filter == DvcModel::None ? int(std::size(kModels)) - 1 : Filter - 1);
    connect(Dialog, &TSelectDialog::SignFinish, this, &TSelDvcWidget::OnSelectFinish);
    Dialog->show();
}

void TSelDvcWidget::connectLinks()
{
    // Both links' reports in, the selection out.
    connect(&Hub, &TLinkHub::SignAddDevice, Model, &TDvcListModel::OnAddDevice);
    connect(&Hub, &TLinkHub::SignModuleChanged, this, &TSelDvcWidget::OnUpdateControls);
    connect(&Hub, &TLinkHub::SignDvcStateChanged, this, &TSelDvcWidget::OnDvcStateChanged);
    connect(&Hub, &TLinkHub::SignDiscoveryState, this, &TSelDvcWidget::OnDiscoveryState);
    connect(this, &TSelDvcWidget::SignSetDvcConnect, &Hub, &TLinkHub::OnSetDvcConnect);
    connect(this, &TSelDvcWidget::SignClearDvcConnect, &Hub, &TLinkHub::OnClearDvcConnect);
    connect(this, &TSelDvcWidget::SignNewKey, &Hub, &TLinkHub::OnNewKey);
    connect(&Hub, &TLinkHub::SignPortFaults, this, &TSelDvcWidget::OnPortFaults);
}

// Not a plain getter: making the first row current emits selectionChanged, which runs
// OnUpdateControls and so this method again. The recursion ends there because the current index is
// valid by then.
std::optional<TDvcSelInfo> TSelDvcWidget::SelectedDevice()
{
    QItemSelectionModel *Sel = List->selectionModel();
    QModelIndex Current = Sel->currentIndex();
    if (!Current.isValid() && Model->rowCount() > 0) {
        Current = Model->index(0);
        Sel->setCurrentIndex(Current, QItemSelectionModel::SelectCurrent);
    }
    // With an empty list the index is invalid and its row is -1, so At has to answer null for that
    // row.
    const TDvcSelInfo *DI = Model->At(Current.row());
    if (DI == nullptr)
        return std::nullopt;
    // Returned as a copy, so the caller's entry survives later changes to the model.
    return *DI;
}

std::optional<TDvcSelInfo> TSelDvcWidget::ConnectingDevice() const
{
    if (State == Idle)
        return std::nullopt;
    return ConnDvc;
}

void TSelDvcWidget::FocusDevices()
{
    List->setFocus(Qt::OtherFocusReason);
}

void TSelDvcWidget::SetConnected()
{
    State = Connected;
    // statusText looks at this flag before the state, so a leftover true would hide "Подключен".
    WrongPwd = false;
    OnUpdateControls();
}

void TSelDvcWidget::ResetConnection()
{
    // A password asked again belongs to the session that ends here.
    State = Idle;
    if (RetryDialog)
        RetryDialog->close();
    if (DvcParamsModel) {
        DvcParamsModel->CloseSession();
        DvcParamsModel->LoadSchema(DvcModel::None);
    }
    State = Idle;
    ConnDvc = TDvcSelInfo();
    emit SignClearDvcConnect();
    if (!WrongPwd)
        Model->DemoteFoundDevices();
    List->reset();
    OnUpdateControls();
}

void TSelDvcWidget::OnSelectionChanged(const QItemSelection &, const QItemSelection &)
{
    OnUpdateControls();
}

bool TSelDvcWidget::disconnectPending(const std::optional<TDvcSelInfo> &D) const
{
    return D && D->Link == DvcLinkBT && Hub.BluetoothDisconnectPending();
}

void TSelDvcWidget::OnUpdateControls()
{
    DvcTypeLabel->setText(filterLink("DvcType", typeFilterName(typeFilter())));
    DvcLinkLabel->setText(filterLink("DvcLink", LinkName(linkFilter())));

    const std::optional<TDvcSelInfo> D = SelectedDevice();
    const bool Busy = disconnectPending(D);
    const QString Text = State == Idle ? QStringLiteral("Подключиться") : QStringLiteral("Отмена");
    Button->setText(Text);
    Button->setAccessibleName(Text);
    Button->setEnabled(State == Idle ? D.has_value() && !Busy : !Busy);
    List->setEnabled(State == Idle);
    NewConfigButton->setEnabled(State == Idle);
    OpenFileButton->setEnabled(State == Idle);
    ReturnButton->setVisible(!OpenFileTitle.isEmpty());
    ReturnButton->setEnabled(State == Idle);
    Sites->setEnabled(State == Idle);
    StatusLabel->setText(statusText());
    updateWaitIndicator();
}

// A refused password outranks the state. It stays shown while the page is Idle again, until the
// next button press, startConnect or SetConnected clears the flag.
QString TSelDvcWidget::statusText() const
{
    if (WrongPwd)
        return QStringLiteral("Неверный пароль");
    switch (State) {
    case Connecting:
        return QStringLiteral("Подключение...");
    case NotAllowed:
        return QStringLiteral("Не разрешено...");
    case Preparing:
        return QStringLiteral("Подготовка...");
    case Connected:
        return QStringLiteral("Подключен");
    default:
        return discoverySummary();
    }
}

QString TSelDvcWidget::discoverySummary() const
{
    const int Link = linkFilter();
    const int Bt = Link != DvcLinkUSB ? Hub.BluetoothSupport() : 0;
    const int Usb = Link != DvcLinkBT ? Hub.UsbSupport() : 0;
    QStringList Searching;
    QStringList Unavailable;
    const auto sort = [&](int S, const QString &Name) {
        if (S == 1)
            Searching << Name;
        else if (S == 2)
            Unavailable << Name;
    };
    sort(Bt, QStringLiteral("Bluetooth"));
    sort(Usb, QStringLiteral("USB"));

    QString Text;
    if (!Searching.isEmpty())
        Text = QStringLiteral("Поиск устройств ") + Searching.join(QStringLiteral(", ")) + QStringLiteral(" ...");
    if (!Unavailable.isEmpty())
        Text += QStringLiteral("<BR>") + Unavailable.join(QStringLiteral(", "))
            + (Unavailable.size() > 1 ? QStringLiteral(" недоступны") : QStringLiteral(" недоступен"));
    // A port that exists but would not open is why its device is not listed.
    if (Link != DvcLinkBT) {
        for (const TPortFault &F : PortFaults)
            Text += QStringLiteral("<BR><FONT COLOR=%1>").arg(QLatin1String(kFaultColour)) +
                    PortFaultText(F).toHtmlEscaped() + QStringLiteral("</FONT>");
    }
    return Text;
}

void TSelDvcWidget::updateWaitIndicator()
{
    const bool Quiet = (State == Idle || State == Connected) && Model->HasFound();
    const bool Running = WaitLabel->IsWanted();
    if (Quiet && Running) {
        WaitLabel->Stop();
        WaitLabel->hide();
    } else if (!Quiet && !Running) {
        WaitLabel->show();
        WaitLabel->Start();
    }
}

void TSelDvcWidget::OnSelLinkActivated(const QString &link)
{
    // While a choice is open, it keeps its own meaning: its answer is not taken for another.
    if (SelectDialog != nullptr)
        return;
    if (link == QLatin1String("DvcType"))
        SelMode = SelDvcType;
    else if (link == QLatin1String("DvcLink"))
        SelMode = SelDvcLink;
    else
        return;

    PlaySound(TSound::Switch);
    ShowScreenShadow(this);
    QStringList Items;
    QString Title;
    int Current;
    if (SelMode == SelDvcType) {
        Items << QStringLiteral("Все");
        for (const int Type : kModels)
            Items << DeviceFullName(unsigned(Type));
        Title = QStringLiteral("Выбор типа устройств");
        Current = typeFilter();
    } else {
        Items << LinkName(DvcLinkAuto) << LinkName(DvcLinkBT) << LinkName(DvcLinkUSB);
        Title = QStringLiteral("Выбор интерфейса");
        Current = linkFilter();
    }
    auto *Dialog = new TSelectDialog(this, Items, Title);
    SelectDialog = Dialog;
    Dialog->SelectIndex(Current);
    connect(Dialog, &TSelectDialog::SignFinish, this, &TSelDvcWidget::OnSelectFinish);
    Dialog->show();
}

void TSelDvcWidget::OnSelectFinish(bool ok, int val)
{
    HideScreenShadow();
    PlaySound(TSound::Switch);
    if (SelMode == SelNewConfig) {
        SelMode = SelNone;
        if (ok && val >= 0 && val < int(std::size(kModels)))
            emit SignNewConfig(kModels[val]);
        return;
    }
    if (ok && SelMode != SelNone && AppParams) {
        if (SelMode == SelDvcType)
            AppParams->SetDvcType(val);
        else
            AppParams->SetDvcLink(val);
        Model->Clear();
        Model->LoadSavedDevices();
        // The links forget what they announced and look again under the new filters.
        emit SignClearDvcConnect();
        OnUpdateControls();
    }
    SelMode = SelNone;
}

// One button starts and cancels, depending on State. WrongPwd is dropped first, so any press takes
// the refusal message away.
void TSelDvcWidget::OnConnectClick()
{
    WrongPwd = false;
    if (State != Idle) {
        // The clock runs from the connect click: a second press after 1000 ms is swallowed, one
        // after 1600 ms cancels.
        if (!Clock.hasExpired(kCancelGuardMs))
            return;
        // State is left alone here; it returns to Idle through ResetConnection.
        emit SignDisconnectCmd();
        OnUpdateControls();
        return;
    }

    PlaySound(TSound::Switch);
    if (const std::optional<TDvcSelInfo> D = SelectedDevice()) {
        if (!NeedsPassword(D->DvcType)) {
            startConnect(*D, QString());
        } else {
            // A remembered password is used without asking. If the device refuses it,
            // OnDvcStateChanged clears the stored one, so the next press leads to askPassword.
            const QString Stored = AppParams ? AppParams->GetPassword(PasswordKey(*D)) : QString();
            if (!Stored.isEmpty())
                startConnect(*D, Stored);
            else
                askPassword(*D);
        }
        Clock.restart();
    }
    OnUpdateControls();
}

void TSelDvcWidget::askPassword(const TDvcSelInfo &D)
{
    if (PwdDialog != nullptr)
        return;
    // The device is copied because the list can change while the dialog is open; OnPwdFinish looks
    // it up again.
    PwdDvc = D;
    ShowScreenShadow(this);
    const int Mode = D.DvcType == DvcModel::NembaIII ? TPwdDialog::TextPwdMode : TPwdDialog::DigitsPwdMode;
    auto *Dialog = new TPwdDialog(this, Mode);
    PwdDialog = Dialog;
    connect(Dialog, &TPwdDialog::SignFinish, this, &TSelDvcWidget::OnPwdFinish);
    Dialog->show();
}

void TSelDvcWidget::askPasswordAgain()
{
    if (DvcParamsModel)
        DvcParamsModel->TakeKeyRefusal();
    if (PwdDialog != nullptr)
        return;
    // This screen is hidden under the device panel: the dialog and its shadow lie over the
    // whole window.
    QWidget *Win = window();
    ShowScreenShadow(Win);
    const int Mode = ConnDvc.DvcType == DvcModel::NembaIII ? TPwdDialog::TextPwdMode : TPwdDialog::DigitsPwdMode;
    auto *Dialog = new TPwdDialog(Win, Mode, QStringLiteral("Неверный пароль. Введите пароль ещё раз"));
    PwdDialog = Dialog;
    RetryDialog = Dialog;
    connect(Dialog, &TPwdDialog::SignFinish, this, &TSelDvcWidget::OnRetryPwdFinish);
    Dialog->show();
}

void TSelDvcWidget::OnRetryPwdFinish(bool ok, const QString &R, bool Save)
{
    HideScreenShadow();
    if (State != Connected || !DvcParamsModel)
        return;
    TDvcSelInfo DI = ConnDvc;
    if (!ok || R.isEmpty()) {
        // No new key: the edits stay shown as not written, and the session goes on under
        // the old one, so that values can still be read.
        emit SignNewKey(DI);
        DvcParamsModel->KeepUnwritten();
        return;
    }
    if (Save && AppParams)
        AppParams->SetPassword(PasswordKey(ConnDvc), R);
    DI.Password = R;
    // Queued to the links ahead of the writes sent again.
    emit SignNewKey(DI);
    DvcParamsModel->ResendUnwritten();
}

void TSelDvcWidget::OnPwdFinish(bool ok, const QString &R, bool Save)
{
    // Comes before the early returns, so the shadow is lifted after a cancel or an empty password
    // as well.
    HideScreenShadow();
    if (!ok || R.isEmpty() || State != Idle)
        return;
    // The password belongs to the device it was asked for; if that one has gone from the
    // list meanwhile, it is not handed to whichever device is current now.
    const int Row = Model->Find(PwdDvc);
    if (Row < 0)
        return;
    // Taken from the list rather than from PwdDvc, so the connection uses the entry as it stands
    // now.
    const TDvcSelInfo D = *Model->At(Row);
    // Without "Запомнить" the password serves this connection only.
    if (Save && AppParams)
        AppParams->SetPassword(PasswordKey(D), R);
    startConnect(D, R);
}

void TSelDvcWidget::startConnect(const TDvcSelInfo &D, const QString &Password)
{
    TDvcSelInfo C = D;
    C.Password = Password;
    WrongPwd = false;
    if (DvcParamsModel)
        DvcParamsModel->LoadSchema(C.DvcType, C.Link);
    State = Connecting;
    ConnDvc = D;
    ConnDvc.Password.clear();
    LinkTookSession = false;
    if (C.Link == DvcLinkBT && AppParams)
        AppParams->AddBTDevice(C);
    OnUpdateControls();
    emit SignSetDvcConnect(C);
    // The links keep the password for the session and wipe it as it ends.
    WipeText(C.Password);
}

void TSelDvcWidget::OnDvcStateChanged(int stat)
{
    // A link that has begun this connection says so first (a connect attempt, a command
    // under way or done); what comes before is left over from the previous one.
    if (State != Idle && (stat == DvcStat::Connecting || stat == DvcStat::Busy || stat == DvcStat::Ok))
        LinkTookSession = true;

    switch (stat) {
    case DvcStat::Connecting:
        if (State != Idle)
            State = Connecting;
        break;
    case DvcStat::Denied:
        if (State != Idle)
            State = NotAllowed;
        break;
    case kPreparingStat:
        if (State != Idle)
            State = Preparing;
        break;
    case DvcStat::WrongPwd:
        // Only a connection under way can have been refused. A late report after a cancel,
        // or one of the previous session's commands still running, must not forget a
        // password: not the one of whichever device is listed first now, nor the new one.
        if (State == Idle || !LinkTookSession)
            break;
        if (AppParams)
            AppParams->SetPassword(PasswordKey(ConnDvc), QString());
        if (State == Connected) {
            askPasswordAgain();
            break;
        }
        WrongPwd = true;
        State = Idle;
        ResetConnection();
        emit SignWrongPassword();
        return;
    default:
        break;
    }
    OnUpdateControls();
}

void TSelDvcWidget::OnPortFaults(QList<TPortFault> Faults)
{
    PortFaults = Faults;
    OnUpdateControls();
}

void TSelDvcWidget::OnAbout()
{
    if (About)
        return;
    PlaySound(TSound::Switch);
    ShowScreenShadow(this);
    About = new TAboutDialog(this);
    connect(About, &QObject::destroyed, this, [] { HideScreenShadow(); });
    About->show();
}

void TSelDvcWidget::OnDiscoveryState(int S)
{
    // State 1 is the one that brings up the balloon; the icon comes from ScreenParams, hence the
    // null check.
    if (S != 1 || ScreenParams == nullptr)
        return;
    ShowBalloon(ScreenParams->WarningIcon, QString(),
                QStringLiteral("Геопозиционирование отключено, поэтому обнаружение Bluetooth устройств может не работать"),
                Qt::AlignHCenter | Qt::AlignBottom, kBalloonMs, this);
}
