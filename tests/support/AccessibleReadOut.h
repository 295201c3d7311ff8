#pragma once

// What assistive tools see of a widget: its accessible tree read out as they read it, and
// the warnings Qt prints on the way.

#include <QAccessible>
#include <QString>
#include <QStringList>
#include <QtGlobal>

/// Every warning Qt prints while it is in force.
struct TQtWarnings {
    static QStringList &Caught()
    {
        static QStringList List;
        return List;
    }
    QtMessageHandler Before;
    TQtWarnings() : Before(qInstallMessageHandler(&TQtWarnings::Handle)) { Caught().clear(); }
    ~TQtWarnings() { qInstallMessageHandler(Before); }
    static void Handle(QtMsgType Type, const QMessageLogContext &, const QString &Text)
    {
        // The offscreen platform's note on size hints is about the platform, not the widget.
        if (Type != QtDebugMsg && Type != QtInfoMsg && !Text.contains(QStringLiteral("propagateSizeHints")))
            Caught() << Text;
    }
};

/// Asks the whole accessible tree under an interface what assistive tools ask: names,
/// descriptions, roles, states, places, and the table's cells. The names found, depth first.
inline QStringList ReadOut(QAccessibleInterface *I, int Depth = 0)
{
    QStringList Names;
    if (!I || Depth > 6)
        return Names;
    Names << I->text(QAccessible::Name);
    I->text(QAccessible::Description);
    I->role();
    I->state();
    I->rect();
    if (QAccessibleTableInterface *T = I->tableInterface()) {
        for (int Row = 0; Row < T->rowCount(); ++Row)
            for (int Column = 0; Column < T->columnCount(); ++Column)
                if (QAccessibleInterface *Cell = T->cellAt(Row, Column))
                    Cell->state();
        T->selectedCells();
    }
    for (int C = 0; C < I->childCount(); ++C) {
        QAccessibleInterface *Child = I->child(C);
        if (Child && Child->parent())
            Child->parent()->indexOfChild(Child);
        Names << ReadOut(Child, Depth + 1);
    }
    return Names;
}

