/*
 * Draws the rows of the parameter tree and turns mouse presses on them into signals. The areas for
 * expanding and opening are computed from the row rectangle by the same functions for every press,
 * so their size follows the row height that sizeHint sets. Painting goes from the background to
 * the write mark, focus ring, arrow and note, and the caption comes last in the space left over. A
 * press handled here is remembered in PressTaken until TookPress is asked or the next press
 * arrives.
 */
#include "params/ParamDelegate.h"

#include "model/DvcParamsModel.h"
#include "ui/KeyFocus.h"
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
const QColor kWaitingColour(0xE8, 0xA2, 0x00);
const QColor kUnwrittenColour(0x8E, 0x24, 0xAA);
constexpr int kMinMarkPx = 3;

/// The bar colour of a mark; invalid for none.
QColor markColour(int Mark)
{
    switch (Mark) {
    case WrittenMark:
        return kWrittenColour;
    case FailedMark:
        return kFailedColour;
    case WaitingMark:
        return kWaitingColour;
    case UnwrittenMark:
        return kUnwrittenColour;
    default:
        return QColor();
    }
}

/// What a row owes the device, told in words at its right end: the first note of its values.
QString rowNote(const QModelIndex &Index)
{
    for (const QString &Note : Index.data(ValueNotesRole).toStringList())
        if (!Note.isEmpty())
            return Note;
    return QString();
}

bool isReady(const QModelIndex &Index)
{
    return Index.data(ReadyRole).toBool();
}
} // namespace

TParamDelegate::TParamDelegate(QTreeView *View, QObject *Parent)
    : QStyledItemDelegate(Parent), View(View), Arrow(QStringLiteral(":/Resource/Images/Collapsed.png"))
{
}

// A strip at the left edge, half as wide as the row is high: 20 px for a 40 px row.
QRect TParamDelegate::ExpandArea(const QRect &Row)
{
    return QRect(Row.left(), Row.top(), Row.height() / 2, Row.height());
}

// A square at the right edge with the row's height as its side. In a row 300 px wide and 40 px
// high that starts at 0, it begins at x = 260.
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

    const int Mark = index.data(WriteMarkRole).toInt();
    paintWriteMark(painter, r, Mark);

    // The current row of a tree that holds the keyboard focus has its caption ringed; the
    // write mark at its left and the arrow at its right stay as they are.
    if (option.state & QStyle::State_HasFocus) {
        const int Step = qMax(2, ScreenParams->Gap());
        // Left of the caption's text, which starts two steps in, and clear of the mark.
        const QRect Caption(QPoint(r.left() + markWidth() - 1, r.top() + 2 * Step),
                            QPoint(OpenArea(r).left() - Step, r.bottom() - 2 * Step));
        QPen Ring(FocusColour());
        Ring.setWidth(2);
        painter->setPen(Ring);
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(Caption, Step, Step);
    }

    // For a row 40 px high the inset is 10 and the side 20, which centres the arrow in the square
    // of OpenArea.
    const int a = static_cast<int>(h * kArrowInsetShare);
    const int Side = h - 2 * a;
    if (isReady(index))
        painter->drawImage(QRect(r.left() + r.width() - a - Side, r.top() + a, Side, Side), Arrow);

    const int Step = ScreenParams->Gap();
    QRect TextRect(QPoint(r.left() + kTextIndentSteps * Step, r.top()), r.bottomRight());
    const QString Note = rowNote(index);
    if (!Note.isEmpty()) {
        QFont Small = option.font;
        Small.setPixelSize(ScreenParams->SmallFontPx());
        painter->setFont(Small);
        painter->setPen(markColour(Mark).isValid() ? markColour(Mark).darker(130) : kTextColour);
        // The arrow's place is kept free even when the row is not ready, so notes end at the same
        // distance from the right edge in all rows of one height.
        const QRect NoteRect(TextRect.left(), r.top(), r.right() - a - Side - a - TextRect.left(), h);
        painter->drawText(NoteRect, Qt::AlignRight | Qt::AlignVCenter, Note);
        // The note's width has to be measured while the small font is still set on the painter.
        // The caption then gets what remains, less two gaps, and is elided to fit.
        TextRect.setRight(NoteRect.right() - painter->fontMetrics().horizontalAdvance(Note) - 2 * Step);
    }

    QFont Font = option.font;
    if (index.data(FlagsRole).toUInt() & TopLevel)
        Font.setWeight(kTopLevelWeight);
    painter->setFont(Font);
    painter->setPen(kTextColour);
    const QString Caption =
        painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, TextRect.width());
    painter->drawText(TextRect, Qt::AlignLeft | Qt::AlignVCenter, Caption);

    painter->restore();
}

// One and a half gaps, but at least 3 px: a gap of 4 gives 6, and the fallback gap of 2 gives 3.
// The focus ring uses the same width to stay clear of the mark.
int TParamDelegate::markWidth()
{
    const int Step = ScreenParams ? ScreenParams->Gap() : 2;
    return qMax(kMinMarkPx, Step + Step / 2);
}

void TParamDelegate::paintWriteMark(QPainter *P, const QRect &Row, int Mark)
{
    const QColor Colour = markColour(Mark);
    if (!Colour.isValid())
        return;
    const int Width = markWidth();
    P->setPen(Qt::NoPen);
    P->setBrush(Colour);
    // One pixel shorter than the row, which leaves the rule along its bottom edge visible.
    P->drawRect(QRect(Row.left(), Row.top(), Width, Row.height() - 1));
}

QSize TParamDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), ScreenParams->RowPx());
}

// Tells whether the last press on this row was already handled here. The answer can be had only
// once, since asking clears the record, even when asked for another row.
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
    // Forgets the previous press first, so that one passed on to the base class cannot be reported
    // as taken.
    PressTaken = QPersistentModelIndex();

    const QPoint p = static_cast<QMouseEvent *>(event)->pos();
    // The second argument of contains leaves out the edge pixels, so a strip 20 px wide reacts on
    // its inner 18 columns.
    if (ExpandArea(option.rect).contains(p, true)) {
        // Recorded before the signal goes out, so that directly connected slots already find the
        // press marked as taken.
        PressTaken = index;
        emit SignExpandCollapse(index);
        return true;
    }
    // A row that is not ready has no active open area; a press there is treated like one on the
    // caption and goes to the base class.
    if (!OpenArea(option.rect).contains(p, true) || !isReady(index))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    PressTaken = index;
    OpenEditor(index);
    return true;
}

void TParamDelegate::OpenEditor(const QModelIndex &Index)
{
    if (!isReady(Index))
        return;
    // The row is made current first because SignSelectFrameClick carries no index of its own.
    emit SignSetCurrentIndex(Index);
    PlaySound(TSound::Switch);
    emit SignSelectFrameClick();
}
