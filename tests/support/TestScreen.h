#pragma once

#include "ui/AppStyle.h"
#include "ui/ScreenParams.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QListWidget>
#include <QRect>
#include <QSizeF>
#include <QStringList>
#include <QWidget>
#include <QtTest>

/// Lets the deferred deletion of closed dialogs run.
inline void FlushDeletions()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// Gives the application the font the program sets at its start, for a test that measures
/// text as the installer sees it: the platform's own default differs between Qt 5 and Qt 6.
inline void UseProgramFont(const TScreenParams &Screen)
{
    QApplication::setFont(AppFont(Screen, QApplication::font()));
}

/// Types text of any script, one key press per character (QTest::keyClicks takes Latin only).
inline void TypeText(QWidget *W, const QString &Text)
{
    for (const QChar Ch : Text)
        QTest::sendKeyEvent(QTest::Click, W, Qt::Key_unknown, QString(Ch), Qt::NoModifier);
}

/// Clicks a row of a list widget in its middle, scrolled into view first.
inline void ClickListItem(QListWidget *L, int Row)
{
    L->scrollToItem(L->item(Row));
    QTest::mouseClick(L->viewport(), Qt::LeftButton, {}, L->visualItemRect(L->item(Row)).center());
}

/// The rows of a list as shown, the first column's texts in order.
inline QStringList ShownRows(const QAbstractItemModel *M)
{
    QStringList Rows;
    for (int Row = 0; Row < M->rowCount(); ++Row)
        Rows << M->index(Row, 0).data().toString();
    return Rows;
}

/// Facts of a Windows desktop monitor; the default available height gives a 540 x 880 window
/// with `Unit` 79.
inline TScreenFacts DesktopScreenFacts(int AvailHeight = 1040, double Dpr = 1.0)
{
    TScreenFacts F;
    F.Platform = QStringLiteral("windows");
    F.HasScreen = true;
    F.AvailableGeometry = QRect(0, 0, 1920, AvailHeight);
    F.PhysicalSizeMm = QSizeF(520, 290);
    F.Dpr = Dpr;
    return F;
}

/// The desktop metrics and a shown page the size of their window, for the cards that stand
/// inside their parent's window. The page goes before the metrics it was laid out by.
struct TTestPage
{
    TScreenParams Params{DesktopScreenFacts()};
    QWidget Page;

    TTestPage()
    {
        Page.resize(Params.WinSize);
        Page.show();
    }
};
