/*
 * Paints a list row as three lines of text and reports the height those lines need. Both sizeHint
 * and paint work out the row from the bold and the reduced form of the option's font, so a change
 * of lines or padding in one has to be made in the other. The texts come from the model through
 * the item roles, and nothing is kept between calls.
 */
#include "sites/SiteListDelegate.h"

#include <QApplication>
#include <QPainter>

namespace {

const QColor kSelected(149, 220, 238);
const QColor kFocusLine(0, 90, 160);
const QColor kDeviceColour(0, 110, 0);
const QColor kNoCardColour(128, 128, 128);
const QColor kSeparator(225, 225, 225);
const QColor kSeenColour(96, 96, 96);

// Gives 85 % of the size, rounded down for pixels: 20 becomes 17. A font set in points reports a
// pixel size of -1 and takes the second branch. The floor of 1 is there because Qt refuses a pixel
// size of zero.
QFont smaller(QFont F)
{
    // The program's font is set in pixels.
    if (F.pixelSize() > 0)
        F.setPixelSize(qMax(1, F.pixelSize() * 85 / 100));
    else
        F.setPointSizeF(F.pointSizeF() * 0.85);
    return F;
}

QFont bold(QFont F)
{
    F.setWeight(QFont::DemiBold);
    return F;
}

} // namespace

TSiteListDelegate::TSiteListDelegate(QObject *Parent)
    : QStyledItemDelegate(Parent)
{
}

QSize TSiteListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(index)
    const QFontMetrics Big(bold(option.font));
    const QFontMetrics Small(smaller(option.font));
    const int Pad = Big.height() / 3;
    // With a bold height of 21 and a small one of 15, Pad is 7 and the row is 2 * 21 + 15 + 2 * 7
    // = 71 high.
    return QSize(option.rect.width(), 2 * Big.height() + Small.height() + 2 * Pad);
}

void TSiteListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    painter->save();
    const QRect R = option.rect;
    const bool Selected = option.state & QStyle::State_Selected;
    painter->fillRect(R, Selected ? kSelected : Qt::white);
    painter->setPen(kSeparator);
    painter->drawLine(R.bottomLeft(), R.bottomRight());
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(kFocusLine, 2));
        // Drawn one pixel inside the row, so that the two-pixel pen does not spill over the
        // neighbouring rows.
        painter->drawRect(R.adjusted(1, 1, -1, -1));
    }

    const QFont NameFont = bold(option.font);
    const QFontMetrics Big(NameFont);
    const int Pad = Big.height() / 3;
    const QRect Text = R.adjusted(Pad, Pad, -Pad, -Pad);
    const int W = Text.width();
    // The last connection at the end of the first line, the site's name before it.
    const QFont SmallFont = smaller(option.font);
    const QFontMetrics Small(SmallFont);
    const QString Seen = index.data(kSeenRole).toString();
    // The room kept free for the time includes a gap of Pad; without a time the name gets the
    // whole line.
    const int SeenW = Seen.isEmpty() ? 0 : Small.horizontalAdvance(Seen) + Pad;
    painter->setFont(SmallFont);
    painter->setPen(kSeenColour);
    painter->drawText(QRect(Text.left(), Text.top(), W, Big.height()), Qt::AlignRight | Qt::AlignVCenter, Seen);
    QString Name = index.data(kNameRole).toString();
    const bool HasCard = !Name.isEmpty();
    if (!HasCard)
        Name = QStringLiteral("Объект не указан");
    painter->setFont(HasCard ? NameFont : option.font);
    painter->setPen(HasCard ? option.palette.color(QPalette::Text) : kNoCardColour);
    painter->drawText(QRect(Text.left(), Text.top(), W - SeenW, Big.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      Big.elidedText(Name, Qt::ElideRight, W - SeenW));

    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Text));
    const QFontMetrics Plain(option.font);
    painter->drawText(QRect(Text.left(), Text.top() + Big.height(), W, Big.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      Plain.elidedText(index.data(kAddressRole).toString(), Qt::ElideRight, W));

    painter->setFont(SmallFont);
    painter->setPen(kDeviceColour);
    painter->drawText(QRect(Text.left(), Text.top() + 2 * Big.height(), W, Small.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      Small.elidedText(index.data(kDeviceRole).toString(), Qt::ElideRight, W));
    painter->restore();
}
