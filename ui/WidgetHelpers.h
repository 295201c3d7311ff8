#pragma once

#include <QString>
#include <QStringList>

class QColor;
class QFont;
class QLayout;
class QWidget;

/// The colour of the header strip of the device panel and the screens that share its look.
QColor HeaderColour();

/// Gives the widget a solid background of the colour in every colour group and has it filled.
void SetBackgroundColour(QWidget *W, const QColor &Colour);

/// Removes every item of the layout, deleting its widgets and nested layouts. Must not be
/// called from a handler of one of the widgets it deletes.
void ClearLayout(QLayout *L);

/// As `ClearLayout`, but the widgets are hidden at once and deleted once control is back in
/// the event loop; for a layout emptied from a handler of one of its own widgets.
void ClearLayoutLater(QLayout *L);

/// The first widget, depth-first through the layout and its nested layouts, whose
/// "PropParamName" property equals the name; null when there is none.
QWidget *FindParamWidget(QLayout *L, const QString &Name);

/// The width of the widest of the texts, each measured as one line in the font.
int WidestText(const QStringList &Texts, const QFont &Font);
