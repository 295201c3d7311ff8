#include "tests/support/MessageBoxes.h"
#include "tests/support/TestScreen.h"
#include "ui/DesktopIntegration.h"
#include "ui/MessageBox.h"
#include "ui/ScreenParams.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QWidget>
#include <QtTest>

#include <memory>

class TestMessageBox : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTestPage> Screen;

private slots:
    void initTestCase()
    {
        // The yes and the no are Qt's own buttons, in Russian as the program has them.
        QVERIFY(!InstallQtTranslations(qApp).isEmpty());
    }

    void init()
    {
        Screen = std::make_unique<TTestPage>();
    }

    void cleanup()
    {
        Screen.reset();
    }

    void buttonsAndResult_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<int>("result");
        const QStringList YesNo{QStringLiteral("Да"), QStringLiteral("Нет")};
        QTest::newRow("warning, yes") << 2 << QStringLiteral("Предупреждение") << YesNo << QStringLiteral("Да") << 0x4000;
        QTest::newRow("warning, no") << 2 << QStringLiteral("Предупреждение") << YesNo << QStringLiteral("Нет") << 0x10000;
        QTest::newRow("question, yes") << 4 << QString() << YesNo << QStringLiteral("Да") << 0x4000;
        QTest::newRow("question, no") << 4 << QString() << YesNo << QStringLiteral("Нет") << 0x10000;
        QTest::newRow("error") << 3 << QStringLiteral("Ошибка") << QStringList() << QString() << 0x400;
        QTest::newRow("information") << 1 << QString() << QStringList() << QString() << 0x400;
    }
    void buttonsAndResult()
    {
        QFETCH(int, icon);
        QFETCH(QString, title);
        QFETCH(QStringList, buttons);
        QFETCH(QString, pressed);
        bool Seen = false;
        // Checked apart from the press, so that a failed check still lets the box close.
        const auto Inspect = [&](QMessageBox *Box) {
            QCOMPARE(Box->parentWidget(), &Screen->Page);
            QCOMPARE(int(Box->icon()), icon);
            QCOMPARE(Box->windowTitle(), title);
            QCOMPARE(Box->text(), QStringLiteral("Удалить ключ?"));
            // Named by its title, or by what it asks when it has none.
            QCOMPARE(Box->accessibleName(), title.isEmpty() ? QStringLiteral("Удалить ключ?") : title);
            const QList<QAbstractButton *> All = Box->buttons();
            if (buttons.isEmpty()) {
                QCOMPARE(All.size(), 1);
                QCOMPARE(Box->standardButton(All.first()), QMessageBox::Ok);
            } else {
                QCOMPARE(All.size(), buttons.size());
                for (const QString &T : buttons)
                    QVERIFY2(MessageBoxButton(Box, T), qPrintable(T));
            }
            for (QAbstractButton *B : All) {
                QCOMPARE(B->height(), Screen->Params.ControlPx());
                QCOMPARE(B->minimumWidth(), int(int(540 * 0.85) * 0.3));
                QCOMPARE(B->contentsMargins(), QMargins(30, 0, 30, 0));
            }
        };
        WhenMessageBoxShown([&](QMessageBox *Box) {
            Seen = true;
            Inspect(Box);
            QAbstractButton *Press = pressed.isEmpty() ? Box->buttons().value(0) : MessageBoxButton(Box, pressed);
            if (Press)
                QTest::mouseClick(Press, Qt::LeftButton);
            else
                Box->done(0);
        });
        const int Result = ShowMessageBox(&Screen->Page, icon, QStringLiteral("Удалить ключ?"));
        QVERIFY(Seen);
        QTEST(Result, "result");
        // The box is gone once it has answered.
        QVERIFY(Screen->Page.findChildren<QMessageBox *>().isEmpty());
    }

    void parentGoesAwayWhileOpen()
    {
        // The page the box stands on is torn down while the box waits for an answer.
        auto *Holder = new QWidget(&Screen->Page);
        Holder->show();
        bool Seen = false;
        WhenMessageBoxShown([&](QMessageBox *) {
            Seen = true;
            delete Holder;
        });
        const int Result = ShowMessageBox(Holder, 2, QStringLiteral("Удалить ключ?"));
        QVERIFY(Seen);
        // No button was pressed, so neither a yes nor an ok is reported.
        QCOMPARE(Result, int(QMessageBox::NoButton));
    }

    void namedByWhatItShows_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        // A device's text shown as it stands is read out as it stands too.
        QTest::newRow("plain") << int(Qt::PlainText) << QStringLiteral("Зона <b>Склад</b>?");
        QTest::newRow("rich") << int(Qt::RichText) << QStringLiteral("Зона Склад?");
    }
    void namedByWhatItShows()
    {
        QFETCH(int, format);
        QString Name;
        WhenMessageBoxShown([&](QMessageBox *Box) {
            Name = Box->accessibleName();
            Box->done(0);
        });
        ShowMessageBox(&Screen->Page, QMessageBox::Question, QStringLiteral("Зона <b>Склад</b>?"), Qt::TextFormat(format));
        QTEST(Name, "name");
    }
};

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
