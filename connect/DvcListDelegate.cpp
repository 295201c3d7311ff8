/*
 * Paints and measures the rows of the device list. All that is drawn comes from the index, through
 * the display text and two roles of TDvcListModel, so the delegate keeps no state of its own.
 * Layers go on in a fixed order: background, focus ring, link name on the right, then the device
 * text, split into two lines when it carries a "№". Sizes are taken from ScreenParams at each
 * call, which therefore must exist before the list is shown.
 */
#include "connect/DvcListDelegate.h"

#include "connect/DvcListModel.h"
#include "link/LinkTypes.h"
#include "ui/KeyFocus.h"
#include "ui/ScreenParams.h"

#include <QPainter>

namespace {

const QColor kSelectedBack(149, 220, 238);
const QColor kSelectedDisabledBack(230, 230, 230);
const QColor kLinkColour(120, 0, 0);
const QColor kLinkGreyColour(155, 100, 100);
const QColor kNameGreyColour(128, 128, 128);
const QColor kNumberColour(0, 120, 0);
const QColor kNumberGreyColour(100, 155, 100);
constexpr double kRowShare = 1.5;
// Measured in RowPx, like kRowShare: the name takes 0.9 of the 1.5 row heights and leaves about
// 0.6 for the number.
constexpr double kNameBandShare = 0.9;

} // namespace

QSize TDvcListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), TScreenParams::Scaled(ScreenParams->RowPx(), kRowShare));
}

void TDvcListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    const int s = ScreenParams->Gap();
    const int h = ScreenParams->RowPx();
    const QRect Rect = option.rect;
    const bool Enabled = option.state & QStyle::State_Enabled;
    const bool Selected = option.state & QStyle::State_Selected;
    // A found device is still greyed when the list itself is disabled.
    const bool Available = index.data(TDvcListModel::StateRole).toInt() == DvcPresence::Found && Enabled;

    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(!Selected ? QColor(Qt::white) : Enabled ? kSelectedBack : kSelectedDisabledBack);
    painter->drawRect(Rect);
    if (option.state & QStyle::State_HasFocus) {
        QPen Ring(FocusColour());
        Ring.setWidth(2);
        painter->setPen(Ring);
        painter->setBrush(Qt::NoBrush);
        // The ring is drawn one pixel inside the row, so that its two-pixel pen does not spill
        // over the neighbouring rows.
        painter->drawRect(Rect.adjusted(1, 1, -1, -1));
    }

    painter->setPen(Available ? kLinkColour : kLinkGreyColour);
    painter->drawText(Rect.adjusted(0, 0, -2 * s, 0), Qt::AlignRight | Qt::AlignVCenter,
                      index.data(TDvcListModel::LinkNameRole).toString());

    const QString Text = index.data(Qt::DisplayRole).toString();
    const QRect TextRect = Rect.adjusted(2 * s, 0, 0, 0);
    // The sign stays with the number: for "AB №12" At is 3, the upper line gets "AB " and the
    // lower one "№12".
    const int At = Text.indexOf(QStringLiteral("№"));
    painter->setPen(Available ? QColor(Qt::black) : kNameGreyColour);
    if (At < 0) {
        painter->drawText(TextRect, Qt::AlignLeft | Qt::AlignVCenter, Text);
        // This early return needs its own restore() to match the save() above.
        painter->restore();
        return;
    }
    const int b = TScreenParams::Scaled(h, kNameBandShare);
    QRect NameBand = TextRect;
    NameBand.setHeight(b + 1);
    painter->drawText(NameBand, Qt::AlignLeft | Qt::AlignVCenter, Text.left(At));

    QRect NumberBand = TextRect;
    NumberBand.setTop(Rect.top() + b);
    QFont Small = painter->font();
    Small.setPixelSize(ScreenParams->SmallFontPx());
    painter->setFont(Small);
    painter->setPen(Available ? kNumberColour : kNumberGreyColour);
    painter->drawText(NumberBand, Qt::AlignLeft | Qt::AlignVCenter, Text.mid(At));
    painter->restore();
}
