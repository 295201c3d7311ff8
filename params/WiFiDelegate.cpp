/*
 * Paints a row of the network list from the list of values the model gives for the display role,
 * taken by position: name, security, level, connected. The row height comes from sizeHint, and
 * paint places the marks, the name and the bar in multiples of that height, counted from the left
 * and right edges, so they keep their proportions on any screen. The marks are loaded once in the
 * constructor, and one that did not load is left out.
 */
#include "params/WiFiDelegate.h"

#include "ui/ScreenParams.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVariantList>

#include <algorithm>

namespace {
constexpr int kEmptyBarLevel = -92;
constexpr int kBarRangeDb = 54;
constexpr double kRowFactor = 0.57;
constexpr double kInsetShare = 0.1;
constexpr double kLevelFontShare = 0.022;
constexpr double kBarPenShare = 1.0 / 40;
const QColor kBar(0x00, 0x8C, 0x1E);
const QColor kLevelText(0x00, 0x00, 0xBE);
// The same colour as the page background in TWiFiWidget, so a row without focus blends into the
// page.
const QColor kPlain(0xFF, 0xF4, 0xFF);
} // namespace

TWiFiDelegate::TWiFiDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    Lock.load(QStringLiteral(":/Resource/Images/LockS.png"), "PNG");
    Connected.load(QStringLiteral(":/Resource/Images/Wing.png"), "PNG");
}

QSize TWiFiDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), TScreenParams::Scaled(ScreenParams->Unit, kRowFactor));
}

double TWiFiDelegate::SignalShare(int Level)
{
    // A level of -65 gives (-65 + 92) / 54 = 0.5; -30 would give more than 1 and is held at 1.
    return std::clamp(double(Level - kEmptyBarLevel) / kBarRangeDb, 0.0, 1.0);
}

void TWiFiDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariantList Fields = index.data(Qt::DisplayRole).toList();
    // Leaving here is fine for the painter, as its state has not been saved yet; any return added
    // below save() needs a restore().
    if (Fields.size() < 4)
        return;
    const QString Name = Fields.at(0).toString();
    const int Security = Fields.at(1).toInt();
    const int Level = Fields.at(2).toInt();
    const bool IsConnected = Fields.at(3).toBool();

    const TScreenParams &SP = *ScreenParams;
    const QRect r = option.rect;
    const int h = r.height();
    painter->save();

    // The highlight follows focus, not selection: a selected row in a list without focus is drawn
    // plain.
    if (option.state & QStyle::State_HasFocus) {
        QLinearGradient G(r.bottomLeft(), r.topRight());
        G.setColorAt(0, QColor(0xB4, 0xC8, 0xDC));
        G.setColorAt(1, QColor(0xDC, 0xE6, 0xFA));
        painter->setBrush(G);
        painter->setPen(QColor(0xCD, 0xCD, 0xE6));
    } else {
        painter->setBrush(kPlain);
        painter->setPen(kPlain);
    }
    painter->drawRect(r);
    painter->setPen(QColor(0xAA, 0xAA, 0xAA));
    painter->drawLine(r.bottomLeft(), r.bottomRight());

    // In a row 100 pixels high the inset t is 10, Box is 80 high and a mark is 60 on each side.
    const int t = TScreenParams::Scaled(h, kInsetShare);
    const QRect Box = r.adjusted(0, t, -t, -t);
    const int hh = Box.height();
    const int Side = hh - 2 * t;

    if (IsConnected && !Connected.isNull())
        painter->drawPixmap(QRect(Box.left() + t, Box.top() + t, Side, Side), Connected);

    painter->setFont(option.font);
    painter->setPen(Qt::black);
    // The name ends where the lock's square begins: a long one is cut before the mark.
    const int LockLeft = Box.right() - 3 * hh + t;
    // On a very narrow row the lock would start left of the name; the width is then held at 0
    // instead of going negative.
    const QRect NameBox(Box.left() + hh, Box.top(), qMax(0, LockLeft - (Box.left() + hh)), hh);
    painter->drawText(NameBox, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(Name, Qt::ElideRight, NameBox.width()));

    if (Security != 0 && !Lock.isNull())
        painter->drawPixmap(QRect(LockLeft, Box.top() + t, Side, Side), Lock);

    const int Right = Box.right();
    // In the same 100-pixel row the bar runs from 140 to 20 pixels left of Right and ends 20 below
    // the top of Box, leaving the lower half to the level text.
    QRect Bar(QPoint(Right - 2 * hh + 2 * t, Box.top()), QPoint(Right - 2 * t, Box.top() + hh / 2 - 2 * t));
    QPen BarPen(kBar);
    BarPen.setWidthF(double(SP.Unit) * kBarPenShare);
    painter->setPen(BarPen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(Bar);
    const int Filled = static_cast<int>(Bar.width() * SignalShare(Level));
    if (Filled > 0)
        painter->fillRect(QRect(Bar.left(), Bar.top(), Filled, Bar.height()), kBar);

    QFont LevelFont = option.font;
    // The longer window side is used, so turning the screen does not change the text size.
    const int L = qMax(SP.WinSize.width(), SP.WinSize.height());
    // A font's pixel size must be above zero, hence the lower limit of 1.
    LevelFont.setPixelSize(qMax(1, TScreenParams::Scaled(L, kLevelFontShare)));
    painter->setFont(LevelFont);
    painter->setPen(kLevelText);
    const QRect LevelBox(QPoint(Right - 2 * hh, Box.top() + hh / 2), QPoint(Right, Box.bottom()));
    painter->drawText(LevelBox, Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("%1 дБ").arg(Level));

    painter->restore();
}
