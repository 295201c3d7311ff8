/*
 * Switches between two pages in one stacked layout: a searchable list of the register's devices
 * and the page of the one opened. The search text drives the list: each change clears the rows and
 * fills them from a new register query, and every row carries its device's id, by which it is
 * opened and later found again. Coming back from a device repeats the query, so edits made there
 * show up. The register is a global that may be absent or closed, and the list then stays empty
 * with the reason shown above it.
 */
#include "sites/SitesWidget.h"

#include "link/DeviceNames.h"
#include "register/Register.h"
#include "sites/SiteListDelegate.h"
#include "sites/SitePage.h"
#include "sites/SiteScreens.h"
#include "ui/KeyFocus.h"
#include "ui/ScreenParams.h"
#include "ui/Sound.h"
#include "ui/WidgetHelpers.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

enum TPage : int { ListPage = 0, DevicePageIndex = 1 };

// The model name, with the serial number after it only when one is known, so a device without a
// number leaves no dangling sign.
QString listed(const TRegisterDevice &D)
{
    QString Device = DeviceFullName(unsigned(D.DvcType));
    if (!D.Serial.isEmpty())
        Device += QStringLiteral(" № ") + D.Serial;
    return Device;
}

} // namespace

TSitesWidget::TSitesWidget(TDvcParamsModel *Model, QWidget *Parent)
    : QWidget(Parent)
{
    setObjectName(QStringLiteral("SitesWidget"));
    SetBackgroundColour(this, Qt::white);
    Pages = new QStackedLayout(this);
    Pages->setContentsMargins(0, 0, 0, 0);

    auto *ListScreen = new QWidget(this);
    auto *Layout = new QVBoxLayout(ListScreen);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(CreateScreenHeader(ListScreen, &Back, &Title));
    Title->setText(QStringLiteral("<b>Объекты</b>"));
    connect(Back, &QToolButton::clicked, this, &TSitesWidget::back);
    // Escape and Alt+Left on the list; the device's page has its own.
    connect(AddBackKeys(ListScreen), &QAction::triggered, this, &TSitesWidget::back);

    const int m = ScreenParams ? ScreenParams->Gap() * 2 : 4;
    auto *Body = new QVBoxLayout;
    Body->setContentsMargins(m, m, m, m);
    Body->setSpacing(m);
    Notice = new QLabel(ListScreen);
    Notice->setWordWrap(true);
    Notice->setTextFormat(Qt::PlainText);
    Notice->setObjectName(QStringLiteral("Notice"));
    Notice->setStyleSheet(QStringLiteral("color: #A00000;"));
    Notice->hide();
    Body->addWidget(Notice);
    Search = new QLineEdit(ListScreen);
    Search->setAccessibleName(QStringLiteral("Поиск объектов"));
    Search->setPlaceholderText(QStringLiteral("Номер, модель, объект, адрес…"));
    Body->addWidget(Search);
    Count = new QLabel(ListScreen);
    Count->setStyleSheet(QStringLiteral("color: #606060;"));
    Body->addWidget(Count);
    Rows = new QListWidget(ListScreen);
    Rows->setAccessibleName(QStringLiteral("Известные устройства"));
    Rows->setItemDelegate(new TSiteListDelegate(Rows));
    Rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Rows->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    Body->addWidget(Rows, 1);
    Layout->addLayout(Body, 1);
    Pages->addWidget(ListScreen);

    DevicePage = new TSitePage(Model, this);
    Pages->addWidget(DevicePage);
    connect(DevicePage, &TSitePage::SignBack, this, &TSitesWidget::showList);
    // Passed on signal to signal: this widget opens no file itself, its owner does.
    connect(DevicePage, &TSitePage::SignOpenAsFile, this, &TSitesWidget::SignOpenAsFile);

    connect(Search, &QLineEdit::textChanged, this, &TSitesWidget::OnSearch);
    // Down from the search goes into the list; a row opens by a tap, Return or a double click.
    connect(Search, &QLineEdit::returnPressed, this, [this] {
        // Rows are put in with an id, so an id of 0 means there is no device to go to; with no
        // rows the keyboard stays in the search field.
        if (Rows->count() > 0 && Rows->item(0)->data(kIdRole).toLongLong() != 0) {
            Rows->setFocus();
            Rows->setCurrentRow(0);
        }
    });
    // Shared by the tap and the activation signals, so both ways open a device alike. A missing
    // item or an id of 0 is ignored, without the sound.
    const auto open = [this](QListWidgetItem *Item) {
        const qint64 Id = Item ? Item->data(kIdRole).toLongLong() : 0;
        if (Id != 0) {
            PlaySound(TSound::Switch);
            OpenDevice(Id);
        }
    };
    connect(Rows, &QListWidget::itemClicked, this, open);
    connect(Rows, &QListWidget::itemActivated, this, open);
    setTabOrder(Back, Search);
    setTabOrder(Search, Rows);
}

void TSitesWidget::Open()
{
    // The register's notices come first and its current problem last, one per line. A missing
    // register counts as a problem too, and with nothing to tell the label is hidden and takes no
    // room.
    QStringList Lines = Register ? Register->Notices() : QStringList();
    const QString Trouble = Register ? Register->Problem() : QStringLiteral("Реестр недоступен: устройства не записываются.");
    if (!Trouble.isEmpty())
        Lines << Trouble;
    Notice->setText(Lines.join(QLatin1Char('\n')));
    Notice->setVisible(!Lines.isEmpty());
    Pages->setCurrentIndex(ListPage);
    // Called directly because the search text has not changed, so its signal would not come; the
    // old text is kept and selected, ready to be typed over.
    OnSearch();
    Search->setFocus();
    Search->selectAll();
}

void TSitesWidget::OnSearch()
{
    // Cleared before the register is checked, so that no rows of an earlier query remain when it
    // is unavailable.
    Rows->clear();
    if (!Register || !Register->IsOpen()) {
        Count->setText(QStringLiteral("Реестр недоступен"));
        return;
    }
    const QString Query = Search->text();
    const QList<TRegisterDevice> Found = Register->Search(Query, kListed);
    for (const TRegisterDevice &D : Found) {
        auto *Item = new QListWidgetItem(Rows);
        Item->setData(kIdRole, D.Id);
        Item->setData(TSiteListDelegate::kNameRole, D.Card.Name);
        Item->setData(TSiteListDelegate::kAddressRole, D.Card.Address);
        // A device with no valid time of last connection gets an empty text here rather than a
        // made-up date.
        const QString Seen = D.LastSeen.isValid() ? D.LastSeen.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
        Item->setData(TSiteListDelegate::kDeviceRole, listed(D));
        Item->setData(TSiteListDelegate::kSeenRole, Seen);
        // What a screen reader says of the row: all of it.
        Item->setText(QStringList{D.Card.Name, D.Card.Address, listed(D), Seen}.join(QStringLiteral(", ")));
    }
    // Fewer rows than the limit means all were fetched, so their number is the total and no second
    // query is needed. At the limit the register has to count: 200 rows of 350 found read as the
    // newest 200 of 350, while exactly 200 found read as a plain total.
    const int All = Found.size() < kListed ? Found.size() : Register->CountFound(Query);
    if (All == 0)
        Count->setText(Query.trimmed().isEmpty() ? QStringLiteral("Реестр пуст: устройства появятся здесь после первого подключения")
                                                 : QStringLiteral("Ничего не найдено"));
    else if (All > Found.size())
        Count->setText(QStringLiteral("Показаны %1 самых новых из %2").arg(Found.size()).arg(All));
    else
        Count->setText(QStringLiteral("Найдено: %1").arg(All));
}

void TSitesWidget::OpenDevice(qint64 Id)
{
    // A device opened from the list is shown as not connected, which rules out comparing snapshots
    // and putting sessions back. Set before the device is shown, so the page fills in with the
    // right state.
    DevicePage->SetConnected(false);
    DevicePage->ShowDevice(Id);
    Pages->setCurrentIndex(DevicePageIndex);
    DevicePage->Tabs()->setFocus();
}

bool TSitesWidget::IsShowingDevice() const
{
    return Pages->currentIndex() == DevicePageIndex;
}

QString TSitesWidget::CountText() const
{
    return Count->text();
}

QString TSitesWidget::NoticeText() const
{
    // A label counts as visible only while its parents are, so this is also empty while the device
    // page covers the list.
    return Notice->isVisible() ? Notice->text() : QString();
}

void TSitesWidget::showList()
{
    // Rebuilding the list drops the current row, so the device is found again by id. If an edited
    // card no longer matches the search text, no row is made current.
    const qint64 Was = DevicePage->DeviceId();
    Pages->setCurrentIndex(ListPage);
    // The card may have changed: the list shows it, the device it came from still current.
    OnSearch();
    for (int Row = 0; Row < Rows->count(); ++Row)
        if (Rows->item(Row)->data(kIdRole).toLongLong() == Was)
            Rows->setCurrentRow(Row);
    Rows->setFocus();
}

void TSitesWidget::back()
{
    PlaySound(TSound::Switch);
    emit SignBack();
}

void TSitesWidget::keyPressEvent(QKeyEvent *E)
{
    // A one-line field has no use for Down and lets it through to its parents, which is how the
    // key arrives here. Other keys, and Down with an empty list, go on to the base class.
    if (E->key() == Qt::Key_Down && Search->hasFocus() && Rows->count() > 0) {
        Rows->setFocus();
        Rows->setCurrentRow(0);
        return;
    }
    QWidget::keyPressEvent(E);
}
