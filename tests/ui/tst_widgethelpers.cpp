/*
 * Checks four small helpers on widgets and layouts: filling a background, emptying a layout tree,
 * finding a widget by its PropParamName property, and measuring the widest of several texts. The
 * tests are independent and keep no shared state. The layout tests nest layouts inside each other,
 * since both helpers have to descend into them.
 */
#include "ui/WidgetHelpers.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

class TestWidgetHelpers : public QObject
{
    Q_OBJECT

private slots:
    void backgroundColourInEveryGroup()
    {
        QWidget W;
        // The colour is translucent, and comparing colours includes alpha, so a helper that
        // dropped the 140 would fail.
        const QColor C(12, 34, 56, 140);
        SetBackgroundColour(&W, C);
        QVERIFY(W.autoFillBackground());
        // A colour set for one group only would change when the window loses focus or the widget
        // is disabled.
        for (const QPalette::ColorGroup G : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (const QPalette::ColorRole R : {QPalette::Window, QPalette::Base}) {
                const QBrush B = W.palette().brush(G, R);
                QCOMPARE(B.style(), Qt::SolidPattern);
                QCOMPARE(B.color(), C);
            }
        }
    }

    void clearLayoutDeletesNestedWidgets()
    {
        QWidget Host;
        auto *Top = new QVBoxLayout(&Host);
        QPointer<QLabel> A = new QLabel(QStringLiteral("a"));
        Top->addWidget(A);
        auto *Nested = new QHBoxLayout;
        QPointer<QLabel> B = new QLabel(QStringLiteral("b"));
        Nested->addWidget(B);
        auto *Deeper = new QVBoxLayout;
        QPointer<QLabel> C = new QLabel(QStringLiteral("c"));
        Deeper->addWidget(C);
        Nested->addLayout(Deeper);
        Top->addLayout(Nested);
        Top->addStretch();

        ClearLayout(Top);
        QCOMPARE(Top->count(), 0);
        // The labels are gone as soon as the call returns, with no event loop run in between, so a
        // deferred deletion would not pass.
        QVERIFY(A.isNull());
        QVERIFY(B.isNull());
        QVERIFY(C.isNull());
        // The search is recursive, so the one layout left is Top itself: the nested ones are
        // deleted, while the layout passed in stays on its widget for reuse.
        QVERIFY(Host.findChildren<QLayout *>().size() == 1);

        // An empty layout and none at all are harmless.
        ClearLayout(Top);
        ClearLayout(nullptr);
    }

    void findParamWidgetDepthFirst()
    {
        QWidget Host;
        auto *Top = new QVBoxLayout(&Host);
        auto *Plain = new QLabel;
        Top->addWidget(Plain);
        auto *Nested = new QHBoxLayout;
        auto *Inner = new QLabel;
        Inner->setProperty("PropParamName", QStringLiteral("ZBR-5"));
        Nested->addWidget(Inner);
        Top->addLayout(Nested);
        // Carries the same name as Inner but sits directly in Top, after the nested layout. A
        // search that tried a level's own widgets first would return this one.
        auto *Later = new QLabel;
        Later->setProperty("PropParamName", QStringLiteral("ZBR-5"));
        Top->addWidget(Later);
        auto *Other = new QLabel;
        Other->setProperty("PropParamName", QStringLiteral("Пароль"));
        Top->addWidget(Other);
        // A widget's own children are not searched, only the layouts.
        auto *Child = new QLabel(Plain);
        Child->setProperty("PropParamName", QStringLiteral("Hidden"));

        QCOMPARE(FindParamWidget(Top, QStringLiteral("ZBR-5")), Inner);
        QCOMPARE(FindParamWidget(Top, QStringLiteral("Пароль")), Other);
        QVERIFY(FindParamWidget(Top, QStringLiteral("Hidden")) == nullptr);
        // Names have to match whole; a leading part such as "ZBR" finds nothing.
        QVERIFY(FindParamWidget(Top, QStringLiteral("ZBR")) == nullptr);
        QVERIFY(FindParamWidget(Top, QString()) == nullptr);
        QVERIFY(FindParamWidget(nullptr, QStringLiteral("ZBR-5")) == nullptr);
    }

    void widestText()
    {
        QFont F(QStringLiteral("DejaVu Sans"));
        F.setPixelSize(20);
        const QFontMetrics FM(F);
        const QStringList Texts = {QStringLiteral("Да"), QStringLiteral("Подключиться"), QStringLiteral("Нет")};
        QCOMPARE(WidestText(Texts, F), FM.horizontalAdvance(QStringLiteral("Подключиться")));
        QVERIFY(WidestText(Texts, F) > FM.horizontalAdvance(QStringLiteral("Да")));
        QCOMPARE(WidestText({}, F), 0);
        // FM still measures at 20 pixels, since metrics keep the font they were built from. The
        // same texts at 40 must come out wider, which shows that the font passed in is the one
        // used.
        F.setPixelSize(40);
        QVERIFY(WidestText(Texts, F) > FM.horizontalAdvance(QStringLiteral("Подключиться")));
    }
};

QTEST_MAIN(TestWidgetHelpers)
#include "tst_widgethelpers.moc"
