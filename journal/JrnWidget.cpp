#include "journal/JrnWidget.h"

#include "app/WidgetHelpers.h"
#include "journal/JrnModel.h"
#include "journal/ProtDelegate.h"
#include "link/LinkWiring.h"

#include <QColor>
#include <QListView>
#include <QScroller>
#include <QScrollerProperties>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor kBackground(240, 255, 240);

void setKineticScrolling(QListView *View)
{
    QScroller::grabGesture(View, QScroller::TouchGesture);
    QScroller *S = QScroller::scroller(View);
    QScrollerProperties P = S->scrollerProperties();
    P.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                      QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    P.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0.4);
    P.setScrollMetric(QScrollerProperties::DragStartDistance, 0.003);
    P.setScrollMetric(QScrollerProperties::AxisLockThreshold, 1);
    S->setScrollerProperties(P);
}

} // namespace

TJrnWidget::TJrnWidget(QWidget *Parent)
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
    View->setItemDelegate(new TProtDelegate(View));
    View->setContentsMargins(0, 0, 0, 0);
    View->setSpacing(0);
    View->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    View->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    View->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    View->setAccessibleName(QStringLiteral("Журнал"));
    setKineticScrolling(View);

    SetBackgroundColour(this, kBackground);
    SetBackgroundColour(View, kBackground);

    WireToLinks(this, &TJrnWidget::SignSendCmd, Model, &TJrnModel::OnCmdResult);

    Timer->setInterval(kPollPeriodMs);
    Timer->setSingleShot(false);
    connect(Timer, &QTimer::timeout, this, &TJrnWidget::OnTimer);
}

void TJrnWidget::SetPolling(bool On)
{
    if (!On) {
        Timer->stop();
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
    Model->Busy = true;
    emit SignSendCmd(TCmdData(QStringLiteral("J")));
}

const QAbstractItemModel *TJrnWidget::JournalModel() const
{
    return Model;
}
