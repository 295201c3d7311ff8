#include "params/ParamDelegate.h"

#include "model/DvcParamsModel.h"
#include "ui/ScreenParams.h"
#include "ui/Sound.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTreeView>

namespace {
const QColor kCurrentFill(0xB6, 0xC8, 0xF2);
const QColor kRowFill(0xFE, 0xF9, 0xE1);
const QColor kRuleColour(0xAA, 0xAA, 0xAA);
const QColor kTextColour(0x00, 0x00, 0x64);
constexpr QFont::Weight kTopLevelWeight = QFont::Medium;
constexpr double kArrowInsetShare = 0.25; // of the row height, around the arrow
constexpr int kTextIndentSteps = 2;       // in gaps of the screen metrics
const QColor kWrittenColour(0x2E, 0x9E, 0x3E);
const QColor kFailedColour(0xC6, 0x28, 0x28);
constexpr int kMinMarkPx = 3;

bool isReady(const QModelIndex &Index)
{
    return Index.data(ReadyRole).toBool();
}
} // namespace

TParamDelegate::TParamDelegate(QTreeView *View, QObject *Parent)
    : QStyledItemDelegate(Parent), View(View), Arrow(QStringLiteral(":/Resource/Images/Collapsed.png"))
{
}

QRect TParamDelegate::ExpandArea(const QRect &Row)
{
    return QRect(Row.left(), Row.top(), Row.height() / 2, Row.height());
}

QRect TParamDelegate::OpenArea(const QRect &Row)
{
    const int h = Row.height();
    return QRect(Row.left() + Row.width() - h, Row.top(), h, h);
}

void TParamDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    const QRect r = option.rect;
    const int h = r.height();
    painter->save();

    painter->setPen(Qt::NoPen);
    painter->setBrush(View && index == View->currentIndex() ? kCurrentFill : kRowFill);
    painter->drawRect(r);

    QPen Rule(kRuleColour);
    Rule.setWidthF(ScreenParams->InvDpr());
    painter->setPen(Rule);
    painter->drawLine(QPointF(r.left(), r.bottom()), QPointF(r.right(), r.bottom()));

    paintWriteMark(painter, r, index.data(WriteMarkRole).toInt());

    if (isReady(index)) {
        const int a = static_cast<int>(h * kArrowInsetShare);
        const int Side = h - 2 * a;
        painter->drawImage(QRect(r.left() + r.width() - a - Side, r.top() + a, Side, Side), Arrow);
    }

    QFont Font = option.font;
    if (index.data(FlagsRole).toUInt() & TopLevel)
        Font.setWeight(kTopLevelWeight);
    painter->setFont(Font);
    painter->setPen(kTextColour);
    const int Step = ScreenParams->Gap();
    const QRect TextRect(QPoint(r.left() + kTextIndentSteps * Step, r.top()), r.bottomRight());
    painter->drawText(TextRect, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());

    painter->restore();
}

void TParamDelegate::paintWriteMark(QPainter *P, const QRect &Row, int Mark)
{
    if (Mark != WrittenMark && Mark != FailedMark)
        return;
    const int Step = ScreenParams ? ScreenParams->Gap() : 2;
    const int Width = qMax(kMinMarkPx, Step + Step / 2);
    P->setPen(Qt::NoPen);
    P->setBrush(Mark == WrittenMark ? kWrittenColour : kFailedColour);
    P->drawRect(QRect(Row.left(), Row.top(), Width, Row.height() - 1));
}

QSize TParamDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), ScreenParams->RowPx());
}

bool TParamDelegate::TookPress(const QModelIndex &Index)
{
    const bool Taken = PressTaken.isValid() && PressTaken == Index;
    PressTaken = QPersistentModelIndex();
    return Taken;
}

bool TParamDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonPress)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    PressTaken = QPersistentModelIndex();

    const QPoint p = static_cast<QMouseEvent *>(event)->pos();
    if (ExpandArea(option.rect).contains(p, true)) {
        PressTaken = index;
        emit SignExpandCollapse(index);
        return true;
    }
    if (!OpenArea(option.rect).contains(p, true) || !isReady(index))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    PressTaken = index;
    emit SignSetCurrentIndex(index);
    PlaySound(TSound::Switch);
    emit SignSelectFrameClick();
    return true;
}
