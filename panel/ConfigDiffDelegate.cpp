/*
 * Measures and paints one comparison row: the path on top, then the device's value and the file's
 * value, each beside its caption. sizeHint() and paint() both take the text area from textRect()
 * and the positions from layoutRow(), so a change to the layout belongs there, or rows would be
 * cut or leave gaps. The values come from sibling columns of the same model row. When the path
 * column changes width, the constructor's connection makes the view ask for the heights again.
 */
#include "panel/ConfigDiffDelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QTreeView>

namespace {

const QColor kCaptionColour(110, 110, 110);
constexpr int kPathFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
// A value is data, not prose: a long one breaks anywhere rather than runs off the row.
constexpr int kValueFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;
// Height offered when measuring wrapped text; only the width is meant to limit it.
constexpr int kTallest = 100000;

QString deviceCaption()
{
    return QStringLiteral("В устройстве: ");
}

QString fileCaption()
{
    return QStringLiteral("В файле: ");
}

/// Where the parts of a row go, relative to the top left corner of its text area.
struct TRowLayout {
    QRect Path;
    QRect DeviceCaption;
    QRect DeviceValue;
    QRect FileCaption;
    QRect FileValue;
    // From the top of the path to the bottom of the file's value, without the padding.
    int Height = 0;
};

// At least one line high, so an empty value still leaves room for the caption beside it.
int wrappedHeight(const QFontMetrics &Fm, int Width, int Flags, const QString &Text)
{
    return qMax(Fm.height(), Fm.boundingRect(QRect(0, 0, Width, kTallest), Flags, Text).height());
}

// With a 16 px line, a width of 300, captions of 90 and 60, and a device value of two lines: the
// values start at x 90 and are 210 wide, the path takes 0 to 15, the device's value 16 to 47, the
// file's starts at 48, and Height is 64.
TRowLayout layoutRow(const QFontMetrics &Fm, int Width, const QString &Path, const QString &Device,
                     const QString &File)
{
    TRowLayout L;
    const int Line = Fm.height();
    // A very narrow column would otherwise give empty or negative rectangles.
    Width = qMax(Width, Line);
    L.Path = QRect(0, 0, Width, wrappedHeight(Fm, Width, kPathFlags, Path));
    // QRect::bottom() is the last row inside the rectangle, so the next block starts one below it.
    const int Top = L.Path.bottom() + 1;
    const int DeviceCaptionWidth = Fm.horizontalAdvance(deviceCaption());
    const int FileCaptionWidth = Fm.horizontalAdvance(fileCaption());
    // One under the other, the values lined up after the wider caption.
    const int Captions = qMin(qMax(DeviceCaptionWidth, FileCaptionWidth), Width / 2);
    // At least half the width, since the captions are capped at the other half.
    const int ValueWidth = Width - Captions;
    const int DeviceHeight = wrappedHeight(Fm, ValueWidth, kValueFlags, Device);
    L.DeviceCaption = QRect(0, Top, Captions, Line);
    L.DeviceValue = QRect(Captions, Top, ValueWidth, DeviceHeight);
    const int FileTop = Top + DeviceHeight;
    L.FileCaption = QRect(0, FileTop, Captions, Line);
    L.FileValue = QRect(Captions, FileTop, ValueWidth, wrappedHeight(Fm, ValueWidth, kValueFlags, File));
    L.Height = L.FileValue.bottom() + 1;
    return L;
}

// A hidden column is still in the model, so its text can be read through the sibling index.
QString columnText(const QModelIndex &Index, int Column)
{
    return Index.sibling(Index.row(), Column).data(Qt::DisplayRole).toString();
}

int padding(const QFontMetrics &Fm)
{
    return Fm.height() / 4;
}

} // namespace

TConfigDiffDelegate::TConfigDiffDelegate(QTreeView *View) : QStyledItemDelegate(View), View(View)
{
    // Row heights follow the width: a narrower list wraps more.
    connect(View->header(), &QHeaderView::sectionResized, this, [this](int Logical, int OldSize, int NewSize) {
        // The view answers sizeHintChanged by laying out its items again; heights depend on no
        // other column's width.
        if (Logical == kPathColumn && OldSize != NewSize)
            emit sizeHintChanged(QModelIndex());
    });
}

QRect TConfigDiffDelegate::textRect(const QStyleOptionViewItem &Opt, int Width) const
{
    // A copy, so the caller's option keeps its own rectangle.
    QStyleOptionViewItem Probe = Opt;
    Probe.rect.setWidth(Width);
    const QStyle *Style = Opt.widget ? Opt.widget->style() : QApplication::style();
    const int Pad = padding(Opt.fontMetrics);
    return Style->subElementRect(QStyle::SE_ItemViewItemText, &Probe, Opt.widget).adjusted(Pad, Pad, -Pad, -Pad);
}

QSize TConfigDiffDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem Opt = option;
    initStyleOption(&Opt, index);
    // The width the text wraps to is the column's, not that of the option passed in.
    const int Width = View->columnWidth(kPathColumn);
    Opt.rect = QRect(0, 0, Width, Opt.fontMetrics.height());
    const QRect Text = textRect(Opt, Width);
    const TRowLayout L = layoutRow(Opt.fontMetrics, Text.width(), Opt.text, columnText(index, kDeviceColumn),
                                   columnText(index, kFileColumn));
    const int Pad = padding(Opt.fontMetrics);
    const QSize Plain = QStyledItemDelegate::sizeHint(option, index);
    // Never lower than an ordinary row, which also has to hold the tick box. With the 16 px line
    // the padding is 4, so a layout of 64 asks for 72.
    return QSize(Width, qMax(Plain.height(), L.Height + 2 * Pad));
}

void TConfigDiffDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem Opt = option;
    initStyleOption(&Opt, index);
    const QString Path = Opt.text;
    // Cleared once Path has its copy, or the style would draw the path a second time under ours.
    Opt.text.clear();
    // Background, selection, focus and tick box as any row has them; the text is ours.
    const QStyle *Style = Opt.widget ? Opt.widget->style() : QApplication::style();
    Style->drawControl(QStyle::CE_ItemViewItem, &Opt, painter, Opt.widget);

    const QRect Text = textRect(Opt, Opt.rect.width());
    const TRowLayout L = layoutRow(Opt.fontMetrics, Text.width(), Path, columnText(index, kDeviceColumn),
                                   columnText(index, kFileColumn));
    const QPalette::ColorGroup Group = !(Opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (Opt.state & QStyle::State_Active)  ? QPalette::Normal
                                                                             : QPalette::Inactive;
    const bool Selected = Opt.state & QStyle::State_Selected;
    // initStyleOption() puts an item's own foreground into the palette's text colour, so rows the
    // dialog marks as failed come out in that colour here.
    const QColor Ink = Opt.palette.color(Group, Selected ? QPalette::HighlightedText : QPalette::Text);
    // The grey is kept for plain rows; on a highlight or a disabled row the captions follow the
    // ink.
    const QColor Caption = Selected || Group == QPalette::Disabled ? Ink : kCaptionColour;

    painter->save();
    // Set before translate(), because Opt.rect is in the view's coordinates while the layout's
    // rectangles are relative to the text area.
    painter->setClipRect(Opt.rect);
    painter->setFont(Opt.font);
    painter->translate(Text.topLeft());
    painter->setPen(Ink);
    painter->drawText(L.Path, kPathFlags, Path);
    painter->drawText(L.DeviceValue, kValueFlags, columnText(index, kDeviceColumn));
    painter->drawText(L.FileValue, kValueFlags, columnText(index, kFileColumn));
    painter->setPen(Caption);
    painter->drawText(L.DeviceCaption, Qt::AlignLeft | Qt::AlignTop, deviceCaption());
    painter->drawText(L.FileCaption, Qt::AlignLeft | Qt::AlignTop, fileCaption());
    painter->restore();
}
