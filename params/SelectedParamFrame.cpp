/*
 * Sums up the selected parameter in a panel that acts as a button. UpdateFrame reads the caption,
 * labels, values and notes from the model index and decides through Clickable whether the panel
 * reacts. A mouse press arms Pressed, and the release emits the signal only if the pointer has not
 * left the panel meanwhile; a key emits it directly. paintEvent draws the fill from the same two
 * flags, so each change to them is followed by a repaint or by hiding the panel.
 */
#include "params/SelectedParamFrame.h"

#include "model/DvcParamsModel.h"
#include "model/ValueCodecs.h"
#include "ui/KeyFocus.h"
#include "ui/ScreenParams.h"
#include "ui/Sound.h"
#include "ui/WidgetHelpers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
const QColor kBackground(0xFE, 0xF9, 0xE1);
const QColor kBorder(0x80, 0x80, 0x80);
const QColor kInactiveFill(0xE6, 0xE6, 0xE6);
constexpr QFont::Weight kTitleWeight = QFont::Medium;
// As the marks of the tree: amber for what waits for the device, violet for what it refused.
const QString kWaitingColour = QStringLiteral("<FONT COLOR=#9A5B00>");
const QString kUnwrittenColour = QStringLiteral("<FONT COLOR=#7B1FA2>");

QLabel *panelLabel(QWidget *Parent, int FontPx)
{
    auto *L = new QLabel(Parent);
    // The labels cover the panel, so they let mouse events through; otherwise a press on the text
    // would not land on the frame itself.
    L->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Rich text is forced rather than detected, so device text has to be escaped before it goes
    // into a label.
    L->setTextFormat(Qt::RichText);
    QFont F = L->font();
    F.setPixelSize(FontPx);
    L->setFont(F);
    return L;
}

// The stops are fractions of the height, so the gradient fits a panel of any size. Pressed, it is
// darkest in the middle; released, at the top and bottom edges.
QLinearGradient fillOf(bool Pressed, int Height)
{
    QLinearGradient G(0, 0, 0, Height);
    if (Pressed) {
        G.setColorAt(0, QColor(0xEC, 0xFF, 0xFA));
        G.setColorAt(0.5, QColor(0xC8, 0xFA, 0xF2));
        G.setColorAt(1, QColor(0xEC, 0xFF, 0xFA));
        return G;
    }
    G.setColorAt(0, QColor(0xC8, 0xFA, 0xF2));
    G.setColorAt(0.1, QColor(0xE6, 0xFE, 0xF8));
    G.setColorAt(0.5, QColor(0xEC, 0xFF, 0xFA));
    G.setColorAt(0.9, QColor(0xE6, 0xFE, 0xF8));
    G.setColorAt(1, QColor(0xC8, 0xFA, 0xF2));
    return G;
}
} // namespace

TSelectedParamFrame::TSelectedParamFrame(QWidget *Parent) : QFrame(Parent)
{
    setFrameShape(QFrame::Panel);
    SetBackgroundColour(this, kBackground);
    setAccessibleName(QStringLiteral("Выбранный параметр"));
    // A Tab stop after the tree; a tap goes on to the editor and needs no focus.
    setFocusPolicy(Qt::TabFocus);

    const int m = ScreenParams->Gap();
    const int FontPx = ScreenParams->SmallFontPx();

    Title = panelLabel(this, FontPx);
    QFont F = Title->font();
    F.setWeight(kTitleWeight);
    Title->setFont(F);
    Title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Title->setWordWrap(true);
    Title->setContentsMargins(0, m, 0, 0);
    Labels = panelLabel(this, FontPx);
    Labels->setContentsMargins(m, 0, m, m);
    Values = panelLabel(this, FontPx);
    Values->setContentsMargins(m, 0, m, m);
    Values->setWordWrap(true);

    auto *Columns = new QHBoxLayout;
    Columns->setContentsMargins(0, 0, 0, 0);
    Columns->setSpacing(0);
    Columns->addWidget(Labels);
    // The stretch gives the spare width to the values, which wrap, while the labels keep their own
    // width.
    Columns->addWidget(Values, 1);

    auto *Box = new QVBoxLayout(this);
    Box->setContentsMargins(0, 0, 0, 0);
    Box->setSpacing(0);
    Box->addWidget(Title);
    Box->addLayout(Columns);
}

void TSelectedParamFrame::UpdateFrame(const QModelIndex &Index)
{
    // No row (the tree was emptied): nothing to sum up.
    if (!Index.isValid()) {
        // Dropping Pressed as well means that a press under way when the row vanishes emits
        // nothing on release.
        Clickable = Pressed = false;
        hide();
        return;
    }
    Clickable = Index.data(ReadyRole).toBool();
    // A row that stops being ready cancels a press in progress. One that stays ready keeps it, so
    // a refresh between press and release does not lose the tap.
    if (!Clickable)
        Pressed = false;
    update();

    const QString Caption = Index.data(Qt::DisplayRole).toString();
    Title->setText(Caption.toHtmlEscaped());
    setAccessibleName(Caption);

    const QStringList LabelLines = Index.data(LabelsRole).toStringList();
    if (LabelLines.isEmpty()) {
        // Without labels the values have the panel to themselves and are centred; with labels they
        // line up on the left beside them.
        Labels->hide();
        Values->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    } else {
        Labels->setText(QStringLiteral("<FONT COLOR=maroon>") + LabelLines.join(QStringLiteral("<BR>")));
        Labels->setAlignment(Qt::AlignRight | Qt::AlignTop);
        Labels->show();
        Values->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    // Values are the device's texts (zone names and the like): shown as typed, never as markup.
    QStringList ValueLines = Index.data(ValueTextsRole).toStringList();
    const QStringList Notes = Index.data(ValueNotesRole).toStringList();
    for (int I = 0; I < ValueLines.size(); ++I) {
        // Escaping comes before the note's markup is added; done afterwards, it would show the
        // FONT tags as text.
        ValueLines[I] = ValueLines.at(I).toHtmlEscaped();
        // A value not on the device yet says so beside it.
        const QString Note = Notes.value(I);
        // value(I) gives an empty string past the end of Notes, so a shorter list of notes is
        // fine. An unwritten value gets the violet note, any other note the amber one.
        if (!Note.isEmpty())
            ValueLines[I] += (Note == ValueText::Unwritten ? kUnwrittenColour : kWaitingColour) + QStringLiteral(" (")
                + Note + QStringLiteral(")</FONT>");
    }
    Values->setText(QStringLiteral("<FONT COLOR=navy>") + ValueLines.join(QStringLiteral("<BR>")));
    show();
}

void TSelectedParamFrame::mousePressEvent(QMouseEvent *E)
{
    // Accepted even when the panel is inactive, so the press does not go on to the parent widget.
    E->accept();
    if (!Clickable)
        return;
    Pressed = true;
    update();
    PlaySound(TSound::Switch);
}

void TSelectedParamFrame::mouseReleaseEvent(QMouseEvent *E)
{
    E->accept();
    if (!Pressed)
        return;
    // Cleared before the signal, so whatever the slot does already finds the panel released.
    Pressed = false;
    emit SignSelectFrameClick();
    update();
}

void TSelectedParamFrame::mouseMoveEvent(QMouseEvent *E)
{
    E->accept();
    // The second argument leaves out the edge, so a pointer on the outermost pixels already counts
    // as outside. Coming back in does not arm the press again.
    if (!Pressed || rect().contains(E->pos(), true))
        return;
    Pressed = false;
    update();
}

void TSelectedParamFrame::keyPressEvent(QKeyEvent *E)
{
    if (!IsActivateKey(E)) {
        QFrame::keyPressEvent(E);
        return;
    }
    E->accept();
    // The key has been accepted by now, so on an inactive panel it is used up without effect.
    if (!Clickable)
        return;
    PlaySound(TSound::Switch);
    emit SignSelectFrameClick();
}

void TSelectedParamFrame::paintEvent(QPaintEvent *)
{
    QPainter P(this);
    P.setRenderHint(QPainter::Antialiasing);
    // Focus shows as a thicker outline in its own colour, so a keyboard user can tell when the
    // panel will take the key.
    QPen Pen(hasFocus() ? FocusColour() : kBorder);
    if (hasFocus())
        Pen.setWidth(2);
    else
        Pen.setWidthF(ScreenParams->InvDpr());
    P.setPen(Pen);
    if (!Clickable)
        P.setBrush(kInactiveFill);
    else
        P.setBrush(fillOf(Pressed, height()));
    const int Radius = ScreenParams->Radius();
    // The half-pixel inset keeps the outline inside the widget: at a width of 100 it runs from 0.5
    // to 99.5, so a one-pixel pen is not clipped.
    P.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius, Radius);
}
