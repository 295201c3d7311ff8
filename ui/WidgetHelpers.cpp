/*
 * Helpers for colouring widgets, emptying layouts, finding a widget by property and measuring
 * text. Both public clearing functions share one recursive routine and differ only in when the
 * widgets die.
 */
#include "ui/WidgetHelpers.h"

#include <QColor>
#include <QFontMetrics>
#include <QLayout>
#include <QPalette>
#include <QVariant>
#include <QWidget>

QColor HeaderColour()
{
    return QColor(200, 230, 250);
}

void SetBackgroundColour(QWidget *W, const QColor &Colour)
{
    if (W == nullptr)
        return;
    // Starting from the current palette keeps the roles not set below, such as the text colour.
    QPalette P = W->palette();
    const QBrush Solid(Colour, Qt::SolidPattern);
    for (const QPalette::ColorGroup G : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        P.setBrush(G, QPalette::Window, Solid);
        P.setBrush(G, QPalette::Base, Solid);
    }
    W->setPalette(P);
    W->setAutoFillBackground(true);
}

namespace {
void clearLayout(QLayout *L, bool Later)
{
    if (L == nullptr)
        return;
    // Taking an item shifts the rest down, so index 0 is right until null ends the loop.
    while (QLayoutItem *Item = L->takeAt(0)) {
        if (QLayout *Nested = Item->layout()) {
            clearLayout(Nested, Later);
            // A nested layout is its own item: deleting it is deleting the item.
            delete Nested;
            continue;
        }
        QWidget *W = Item->widget();
        if (W != nullptr && Later) {
            // The widget outlives its layout item until the event loop runs, and would stay
            // visible meanwhile.
            W->hide();
            W->deleteLater();
        } else {
            // A spacer item has no widget, and deleting null does nothing.
            delete W;
        }
        delete Item;
    }
}
} // namespace

void ClearLayout(QLayout *L)
{
    clearLayout(L, false);
}

void ClearLayoutLater(QLayout *L)
{
    clearLayout(L, true);
}

QWidget *FindParamWidget(QLayout *L, const QString &Name)
{
    if (L == nullptr)
        return nullptr;
    for (int I = 0; I < L->count(); ++I) {
        QLayoutItem *Item = L->itemAt(I);
        if (QWidget *W = Item->widget()) {
            const QVariant Prop = W->property("PropParamName");
            // An unset property reads as an empty string, so without the validity check an empty
            // name would match unmarked widgets.
            if (Prop.isValid() && Prop.toString() == Name)
                return W;
        }
        // Items that are not layouts pass null here, which the check at the top turns into no
        // match.
        if (QWidget *Found = FindParamWidget(Item->layout(), Name))
            return Found;
    }
    return nullptr;
}

int WidestText(const QStringList &Texts, const QFont &Font)
{
    const QFontMetrics FM(Font);
    int Widest = 0;
    for (const QString &T : Texts)
        Widest = qMax(Widest, FM.horizontalAdvance(T));
    return Widest;
}
