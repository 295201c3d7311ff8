/*
 * Polls the device's journal and shows it in a list. Starting the polling, and each timer tick
 * after it, sends "J" through the hub; the reply reaches the model, which reloads its rows and
 * reports a changed journal, and the widget passes that report on. The model's Busy flag ties the
 * two sides together: set here before a request, cleared by the reply or when polling stops.
 */
#include "journal/JrnWidget.h"

#include "journal/JrnModel.h"
#include "journal/ProtDelegate.h"
#include "link/LinkHub.h"
#include "ui/KineticScroll.h"
#include "ui/WidgetHelpers.h"

#include <QColor>
#include <QListView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor kBackground(240, 255, 240);

const TKineticScroll kJournalScroll{0.4, 0.003, 1.0, -1, -1, -1, -1, true};

} // namespace

TJrnWidget::TJrnWidget(TLinkHub &Hub, QWidget *Parent)
    : QWidget(Parent), View(new QListView(this)), Model(new TJrnModel(this)), Timer(new QTimer(this))
{
    setObjectName(QStringLiteral("JrnWidget"));
    setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(View);

    View->setModel(Model);
    View->setAutoFillBackground(true);
    auto *Rows = new TProtDelegate(View);
    // The view takes no ownership of a delegate set on it; being its parent is what deletes it.
    View->setItemDelegate(Rows);
    // A tap on a record shows its whole text, another closes it.
    connect(View, &QListView::clicked, Rows, &TProtDelegate::ToggleOpen);
    View->setContentsMargins(0, 0, 0, 0);
    View->setSpacing(0);
    View->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // An opened row can be taller than the view, so scrolling by whole rows could not reach all of
    // its text.
    View->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    View->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    View->setAccessibleName(QStringLiteral("Журнал"));
    kJournalScroll.Apply(View);

    SetBackgroundColour(this, kBackground);
    SetBackgroundColour(View, kBackground);

    Hub.Tie(this, &TJrnWidget::SignSendCmd, Model, &TJrnModel::OnCmdResult);
    connect(Model, &TJrnModel::SignLoaded, this, &TJrnWidget::SignRecordsRead);

    Timer->setInterval(kPollPeriodMs);
    Timer->setSingleShot(false);
    connect(Timer, &QTimer::timeout, this, &TJrnWidget::OnTimer);
}

void TJrnWidget::SetPolling(bool On)
{
    if (!On) {
        Timer->stop();
        // The outstanding reply may not come any more; a flag left set would make OnTimer skip the
        // requests of the next polling.
        Model->Busy = false;
        return;
    }
    OnTimer();
    Timer->start();
}

void TJrnWidget::ResetJournal()
{
    Model->ClearJournal();
    Timer->stop();
    Model->Busy = false;
}

bool TJrnWidget::IsPolling() const
{
    return Timer->isActive();
}

void TJrnWidget::OnTimer()
{
    if (Model->Busy)
        return;
    // Set before the signal goes out, so a reply cannot clear the flag before it is set.
    Model->Busy = true;
    emit SignSendCmd(TCmdData(QStringLiteral("J")));
}

const QAbstractItemModel *TJrnWidget::JournalModel() const
{
    return Model;
}
