/*
 * Sizes and paints journal rows from the six-value list the model gives for the display role.
 * Closed rows share one fixed height; ToggleOpen changes which row is open and announces the new
 * sizes, upon which the view asks sizeHint again and paint wraps the text instead of eliding it.
 * The margin and the band height enter both sizeHint and paint, so they must change together or an
 * opened text runs into the small print.
 */
#include "journal/ProtDelegate.h"

#include "ui/ScreenParams.h"

#include <QAbstractItemView>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QToolTip>
#include <QVariantList>

namespace {

// The six values of a journal row, in model order.
enum TRowField : int { FieldText, FieldTime, FieldMain, FieldAdd, FieldSms, FieldTag, FieldCount };

const QColor kRowColour(240, 255, 240);
const QColor kFocusStartColour(180, 200, 220);
const QColor kFocusEndColour(220, 230, 250);
const QColor kFocusOutlineColour(205, 205, 230);
const QColor kSeparatorColour(170, 170, 170);
const QColor kTextColour(0, 0, 0);
const QColor kDateColour(0, 0, 190);
const QColor kTagColour(0, 128, 0);
const QColor kChannelColour(110, 0, 0);

constexpr double kRowFontFactor = 1.7;  ///< row height: this many small-text sizes plus a row unit
constexpr double kBandFactor = 2.3;     ///< lower band: this many small-text sizes
constexpr double kColumnStep = 0.39;    ///< of the text area width, between the channel columns
constexpr int kMarginDivisor = 80;      ///< the text margin is this part of the row width

// 0 while there are no screen metrics; callers must cope with that.
int smallTextPx()
{
    return ScreenParams ? ScreenParams->SmallFontPx() : 0;
}

int bandHeight()
{
    return TScreenParams::Scaled(smallTextPx(), kBandFactor);
}

// Empty also for a row without exactly six values, which paint leaves blank.
QString eventText(const QModelIndex &Index)
{
    const QVariantList V = Index.data(Qt::DisplayRole).toList();
    return V.size() == FieldCount ? V.at(FieldText).toString() : QString();
}

void paintBackground(QPainter *P, const QRect &R, bool HasFocus)
{
    if (HasFocus) {
        QLinearGradient Fill(R.bottomLeft(), R.topRight());
        Fill.setColorAt(0, kFocusStartColour);
        Fill.setColorAt(1, kFocusEndColour);
        P->setBrush(Fill);
        P->setPen(kFocusOutlineColour);
    } else {
        P->setBrush(kRowColour);
        P->setPen(kRowColour);
    }
    P->drawRect(R);
    // Drawn after the fill, which would otherwise cover it.
    P->setPen(kSeparatorColour);
    P->drawLine(R.bottomLeft(), R.bottomRight());
}

/// The small-print band: date and tag on top, channels and SMS phones at the bottom.
void paintBand(QPainter *P, QRect B, const QVariantList &V)
{
    P->setPen(kDateColour);
    P->drawText(B, Qt::AlignLeft | Qt::AlignTop, TProtDelegate::DateText(V.at(FieldTime).toDateTime()));
    P->setPen(kTagColour);
    P->drawText(B, Qt::AlignRight | Qt::AlignTop, V.at(FieldTag).toString());

    // In a band 1000 wide the additional channel starts near 390 and the SMS field near 780. Only
    // the left edge of B, a copy, moves, so the SMS text still aligns to the band's right end.
    const int Step = TScreenParams::Scaled(B.width(), kColumnStep);
    P->setPen(kChannelColour);
    P->drawText(B, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Пульт: ") + V.at(FieldMain).toString());
    B.setLeft(B.left() + Step);
    P->drawText(B, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Доп: ") + V.at(FieldAdd).toString());
    B.setLeft(B.left() + Step);
    P->drawText(B, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("SMS: ") + V.at(FieldSms).toString());
}

} // namespace

TProtDelegate::TProtDelegate(QAbstractItemView *View)
    : QStyledItemDelegate(View), View(View)
{
}

// Must match the width paint gives the text: a viewport 1000 wide has margins of 1000 / 80 = 12,
// leaving 976. Without a view it is 0.
int TProtDelegate::textWidth() const
{
    const int W = View ? View->viewport()->width() : 0;
    return W - 2 * (W / kMarginDivisor);
}

void TProtDelegate::ToggleOpen(const QModelIndex &Index)
{
    // A copy, as Open is overwritten next while the row that closes still has to be announced.
    // Open is set before either signal because sizeHint, asked again in response, reads it through
    // IsOpen. Being a persistent index, Open turns invalid when the model resets, so a newly
    // loaded journal starts with no row open.
    const QModelIndex Was = Open;
    Open = Index == Was ? QPersistentModelIndex() : QPersistentModelIndex(Index);
    if (Was.isValid())
        emit sizeHintChanged(Was);
    if (Open.isValid())
        emit sizeHintChanged(Open);
}

bool TProtDelegate::IsOpen(const QModelIndex &Index) const
{
    // Without the validity check an invalid index would count as open whenever no row is.
    return Open.isValid() && Open == Index;
}

bool TProtDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                              const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // Only a text the row cuts short needs telling again.
    const QString Text = eventText(index);
    if (Text.isEmpty() || QFontMetrics(option.font).horizontalAdvance(Text) <= textWidth()) {
        // Takes down a tip still showing for another row.
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    QToolTip::showText(event->globalPos(), Text, view);
    return true;
}

QString TProtDelegate::DateText(const QDateTime &Time, const QDate &Today)
{
    if (!Time.isValid())
        return QString();
    // The day is judged in local time: 22:30 UTC is already 01:30 of the next day at UTC+3.
    const QDateTime Local = Time.toLocalTime();
    const QString Clock = Local.toString(QStringLiteral("HH:mm:ss"));
    if (Local.date() == Today)
        return Clock + QStringLiteral(" сегодня");
    // Adding a day to the date carries over month and year ends. An event dated after Today
    // matches neither test and gets its full date.
    if (Local.date().addDays(1) == Today)
        return Clock + QStringLiteral(" вчера");
    // The program speaks Russian, so its months do too.
    return QLocale(QLocale::Russian, QLocale::Russia).toString(Local, QStringLiteral("HH:mm:ss d MMM yyyy"));
}

// With small text of 10 px and a row unit of 40 this is 17 + 40 = 57; a fraction is cut off.
int TProtDelegate::RowHeight()
{
    const int U = ScreenParams ? ScreenParams->RowPx() : 0;
    return static_cast<int>(kRowFontFactor * smallTextPx() + U);
}

QSize TProtDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!IsOpen(index))
        return QSize(option.rect.width(), RowHeight());
    // The open row is as tall as its wrapped text over the small-print band.
    const int Width = textWidth();
    // The height of 1 << 20 is merely more than a text needs, so it does not limit the wrapping;
    // the width is kept at 1 or more for a missing or very narrow view.
    const QRect Text = QFontMetrics(option.font).boundingRect(QRect(0, 0, qMax(1, Width), 1 << 20),
                                                              Qt::AlignLeft | Qt::TextWordWrap, eventText(index));
    const int Margin = View ? View->viewport()->width() / kMarginDivisor : 0;
    // A short text keeps the closed height. With a closed height of 57, a wrapped text of 120, a
    // band of 23 and a margin of 10 give 153.
    return QSize(option.rect.width(), qMax(RowHeight(), Text.height() + bandHeight() + Margin));
}

void TProtDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    const QVariantList V = index.data(Qt::DisplayRole).toList();
    // The fields are read below with at(), which needs all six to be there.
    if (V.size() != FieldCount)
        return;

    // The view paints its other rows with the same painter, so pen, brush and font are put back at
    // the end; a return added in between would have to restore them too.
    painter->save();
    const QRect R = option.rect;
    paintBackground(painter, R, option.state.testFlag(QStyle::State_HasFocus));

    const int Margin = R.width() / kMarginDivisor;
    const QRect A = R.adjusted(Margin, 0, -Margin, -Margin);
    painter->setFont(option.font);
    painter->setPen(kTextColour);
    if (IsOpen(index)) {
        painter->drawText(A, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, V.at(FieldText).toString());
    } else {
        // A text wider than the row ends in an ellipsis rather than in half a letter.
        const QString Text = painter->fontMetrics().elidedText(V.at(FieldText).toString(), Qt::ElideRight, A.width());
        painter->drawText(A, Qt::AlignLeft | Qt::AlignTop, Text);
    }

    QFont Small = option.font;
    const int S = smallTextPx();
    // QFont does not accept a pixel size of 0; without metrics the band keeps the row's font.
    if (S > 0)
        Small.setPixelSize(S);
    painter->setFont(Small);
    const int BandHeight = bandHeight();
    paintBand(painter, QRect(A.left(), A.bottom() + 1 - BandHeight, A.width(), BandHeight), V);
    painter->restore();
}
