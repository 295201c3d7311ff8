// The comparison list on the program's narrow window: each row shows its whole path over the
// device's and the file's values, row heights follow the width, and the tick box still ticks.
#include "model/DvcParamsModel.h"
#include "panel/ConfigDiffDialog.h"
#include "tests/support/AccessibleReadOut.h"
#include "tests/support/TestScreen.h"

#include <QImage>
#include <QTreeWidget>
#include <QtTest>

namespace {

// At this width the long path has to wrap; at kWide it fits on one line. The first test checks the
// wrapping before it relies on it.
constexpr int kNarrow = 540;
constexpr int kWide = 1600;
const QString kLongPath = QStringLiteral("Пользователи › Список пользователей › Пользователь 4 › Имя");

// The first row has a short path and both values, the second a path that wraps and no value in the
// device. The last field is the raw value: "3" is shown as "Круглосуточная", while for text the
// two are the same.
TConfigComparison comparison()
{
    TConfigComparison Diff;
    Diff.Rows << TConfigDiffRow{QStringLiteral("ZBR-2"), QStringLiteral("Датчики › Зона 2 › Рубеж"),
                                QStringLiteral("Выключена"), QStringLiteral("Круглосуточная"), QStringLiteral("3")};
    Diff.Rows << TConfigDiffRow{QStringLiteral("UNM-4"), kLongPath, QString(), QStringLiteral("Ivanov"),
                                QStringLiteral("Ivanov")};
    return Diff;
}

/// Whether the row's lowest line (the file's value) has dark ink.
bool inkInLastLine(const QImage &Image, const QRect &Row, int Line)
{
    // Looks at the lowest text line, in the right two thirds of the row only, so ink at the left
    // edge does not count. A gray level below 80 is taken as text.
    for (int Y = Row.bottom() - Line; Y <= Row.bottom(); ++Y)
        for (int X = Row.left() + Row.width() / 3; X < Row.right(); ++X)
            if (qGray(Image.pixel(X, Y)) < 80)
                return true;
    return false;
}

} // namespace

class TConfigDiffDialogTest : public QObject {
    Q_OBJECT
private:
    // Shared by the tests, which load no schema into it: what the rows show comes from
    // comparison().
    TDvcParamsModel Model;

    // Sized before it is shown, then pending events are run so that the row heights belong to this
    // width. Null means the window did not appear, so callers check it before going on.
    QTreeWidget *list(TConfigDiffDialog &D, int Width)
    {
        D.resize(Width, 880);
        D.show();
        if (!QTest::qWaitForWindowExposed(&D))
            return nullptr;
        auto *List = D.findChild<QTreeWidget *>();
        QCoreApplication::processEvents();
        return List;
    }

private slots:
    void initTestCase()
    {
        // Row heights and wrapping depend on the font, so it is set before any dialog is built.
        UseProgramFont(TScreenParams());
    }

    void rowsShowPathAndBothValues()
    {
        TConfigDiffDialog D(&Model, comparison(), {}, true, nullptr);
        // The dialog lives on the stack; deleting itself on close would free memory it does not
        // own.
        D.setAttribute(Qt::WA_DeleteOnClose, false);
        QTreeWidget *List = list(D, kNarrow);
        QVERIFY(List);
        QCOMPARE(List->accessibleName(), QStringLiteral("Отличия от файла"));
        const int Line = List->fontMetrics().height();
        QVERIFY2(List->fontMetrics().horizontalAdvance(kLongPath) > List->viewport()->width(),
                 "the long path must need wrapping for this test");
        const QRect Short = List->visualItemRect(List->topLevelItem(0));
        const QRect Long = List->visualItemRect(List->topLevelItem(1));
        // Three lines are the path and the two values. The long path takes at least two by itself,
        // which makes four.
        QVERIFY2(Short.height() >= 3 * Line, qPrintable(QString::number(Short.height())));
        QVERIFY2(Long.height() >= 4 * Line, qPrintable(QString::number(Long.height())));
        QVERIFY(Long.top() >= Short.bottom());
        // Grabbed from the viewport, so its pixels have the same coordinates as the item
        // rectangles.
        const QImage Image = List->viewport()->grab().toImage();
        QVERIFY(inkInLastLine(Image, Short, Line));
        QVERIFY(inkInLastLine(Image, Long, Line));

        // Wider, the long path takes one line and its row shrinks.
        D.resize(kWide, 880);
        QCoreApplication::processEvents();
        // The new layout may come some events after the resize, so the height is checked
        // repeatedly until it shrinks.
        QTRY_VERIFY(List->visualItemRect(List->topLevelItem(1)).height() < Long.height());
        QVERIFY(List->visualItemRect(List->topLevelItem(1)).height() >= 3 * Line);
    }

    void readOutWithoutWarnings()
    {
        // Created before the dialog, so warnings from building it are caught as well.
        TQtWarnings Warnings;
        TConfigDiffDialog D(&Model, comparison(), {}, true, nullptr);
        D.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(QAccessible::queryAccessibleInterface(&D)->text(QAccessible::Name), QStringLiteral("Загрузка из файла"));
        // Asked before it is shown and laid out, then shown and worked by keys.
        ReadOut(QAccessible::queryAccessibleInterface(&D));
        QTreeWidget *List = list(D, kNarrow);
        QVERIFY(List);
        const QStringList Names = ReadOut(QAccessible::queryAccessibleInterface(&D));
        // Each row is read out as drawn: its path over both values.
        QVERIFY2(Names.contains(QStringLiteral("Датчики › Зона 2 › Рубеж. В устройстве: Выключена. В файле: Круглосуточная")),
                 qPrintable(Names.join(QLatin1Char('|'))));
        // An empty device value is still announced, as a caption with nothing after it.
        QVERIFY(Names.contains(kLongPath + QStringLiteral(". В устройстве: . В файле: Ivanov")));
        List->setFocus();
        QTest::keyClick(List, Qt::Key_Down);
        // Space toggles the tick of the current row, so the second readout follows both movement
        // and a change of state.
        QTest::keyClick(List, Qt::Key_Space);
        QTest::keyClick(List, Qt::Key_End);
        QTest::keyClick(List, Qt::Key_Home);
        ReadOut(QAccessible::queryAccessibleInterface(&D));
        QCOMPARE(Warnings.Caught().join(QLatin1Char('\n')), QString());
    }

    void tickBoxUnticksARow()
    {
        TConfigDiffDialog D(&Model, comparison(), {}, true, nullptr);
        D.setAttribute(Qt::WA_DeleteOnClose, false);
        QTreeWidget *List = list(D, kNarrow);
        QVERIFY(List);
        // The style works out where the tick box lies from the row's rectangle and features.
        // Without HasCheckIndicator it would leave no room for one, and the click would miss.
        QStyleOptionViewItem Option;
        Option.initFrom(List->viewport());
        Option.rect = List->visualItemRect(List->topLevelItem(1));
        Option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        Option.text = kLongPath;
        const QPoint Tick = List->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &Option, List).center();
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Tick);
        QCOMPARE(D.TickedNames(), QStringList{QStringLiteral("ZBR-2")});
        // Unticking keeps the row in the list; it is just left out of the writing.
        QCOMPARE(D.ListedNames(), (QStringList{QStringLiteral("ZBR-2"), QStringLiteral("UNM-4")}));
    }
};

QTEST_MAIN(TConfigDiffDialogTest)
#include "tst_configdiffdialog.moc"
