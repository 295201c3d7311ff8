// The thermo sensor binding screen against a simulated Pelkan on the USB link: the "TS"
// list, the chip names, binding through the parameter model, and lists that do not read.
#include "ui/KeyboardUse.h"
#include "forms/TermoWidget.h"
#include "model/Catalogues.h"
#include "model/DvcParamsModel.h"
#include "tests/support/KeyboardDrive.h"
#include "tests/support/SimBench.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
const QString kBind = QStringLiteral("Привязать");
const QString kFound = QStringLiteral("<FONT COLOR=#000070>Обнаруженные датчики:");
const QString kNoneFound = QStringLiteral("<FONT COLOR=#000070>Непривязанных термодатчиков не обнаружено");
const QString kCode = QStringLiteral("6485183495025857064");
} // namespace

class TestTermoWidget : public QObject, public TSimFormTest<TTermoWidget>
{
    Q_OBJECT

    QLabel *message() const { return Form->findChildren<QLabel *>().at(1); }
    QPushButton *bindButton() const { return Form->findChild<QPushButton *>(); }
    QList<QRadioButton *> radios() const { return Form->findChildren<QRadioButton *>(); }
    QStringList radioTexts() const
    {
        QStringList Texts;
        for (QRadioButton *R : radios())
            Texts << R->text();
        return Texts;
    }
    /// Starts the form for the slot and waits for the answer to be shown.
    bool startListed(const QString &Slot)
    {
        Form->Start(Slot);
        return QTest::qWaitFor([&] { return !message()->text().contains(QStringLiteral("Опрос")); }, TSimBench::kWaitMs);
    }
    int Asked = 0;    // "TS" lists the form asked for in this test
    int Answered = 0; // "TS" results the link delivered in this test
    static void tap(QRadioButton *R) { QTest::mouseClick(R, Qt::LeftButton, {}, QPoint(6, R->height() / 2)); }

private slots:
    void initTestCase()
    {
        QVERIFY(OpenBench());
        connect(&Bench->Usb.Hub, &TLinkHub::SignCmdResult, this, [this](const TCmdData &C) {
            if (C.Cmd == QLatin1String("TS"))
                ++Answered;
        });
    }
    void cleanupTestCase() { CloseBench(); }

    void init()
    {
        Bench->Device->ClearThermoSensors();
        Bench->Device->SetThermoReply(QString());
        Bench->Reset();
        Asked = Answered = 0;
        Form = Bench->Place<TTermoWidget>();
        connect(Form, &TTermoWidget::SignSendCmd, this, [this](const TCmdData &C) {
            if (C.Cmd == QLatin1String("TS"))
                ++Asked;
        });
    }
    void cleanup()
    {
        Form->Stop();
        // A list still on its way would be taken by the next test's form as its own answer.
        QVERIFY(QTest::qWaitFor([&] { return Answered >= Asked; }, TSimBench::kWaitMs));
        delete Form;
        Bench->Device->SetRefused(QStringLiteral("TS"), false);
    }

    void listsOnlyUnboundSensors()
    {
        // One sensor free, one already in slot 3.
        Bench->Device->AddThermoSensor(kCode.toULongLong());
        Bench->Device->AddThermoSensor(1234);
        Bench->Device->SetParam(QStringLiteral("TMC-3"), QStringLiteral("1234"));
        Form->Start(QStringLiteral("201"));
        QCOMPARE(Form->findChildren<QLabel *>().at(0)->text(),
                 QStringLiteral("<U><FONT COLOR=#00A000>Привязка термодатчика 201<FONT COLOR=BLACK></U><BR>"));
        QCOMPARE(message()->text(), QStringLiteral("<FONT COLOR=#000070>Опрос подключенных термодатчиков..."));
        QVERIFY(!bindButton()->isEnabled());
        QVERIFY(startListed(QStringLiteral("201")));
        // The first list's answer can end that wait before the second list is even asked for.
        QVERIFY(QTest::qWaitFor([&] { return Answered >= 2; }, TSimBench::kWaitMs));
        QCOMPARE(Bench->Requests(QStringLiteral("TS")), 2);
        QCOMPARE(message()->text(), kFound);
        QCOMPARE(radioTexts(), QStringList{QStringLiteral("DS1820 0000075C3E12")});
        QCOMPARE(radios().first()->accessibleName(), QStringLiteral("DS1820 0000075C3E12"));
        QVERIFY(!bindButton()->isEnabled());
        tap(radios().first());
        QVERIFY(bindButton()->isEnabled());
    }

    void bindWritesTheDecimalCode()
    {
        Bench->Device->AddThermoSensor(kCode.toULongLong());
        QVERIFY(startListed(QStringLiteral("202")));
        tap(radios().first());
        QSignalSpy Back(Form, &TTermoWidget::SignBack);
        QTest::mouseClick(bindButton(), Qt::LeftButton);
        QCOMPARE(Back.count(), 1);
        // The model holds the code as soon as the click returns, while the device gets it over the
        // link, hence the wait on the next line.
        QCOMPARE(Bench->Model.FindByCmd(QStringLiteral("TMC-202"))->Value, kCode);
        QVERIFY(QTest::qWaitFor([&] { return Bench->Device->Param(QStringLiteral("TMC-202")) == kCode; }, TSimBench::kWaitMs));
        QVERIFY(Bench->Device->Mistakes().isEmpty());
        // The device now names the slot, so the sensor is no longer offered.
        QVERIFY(startListed(QStringLiteral("203")));
        QCOMPARE(message()->text(), kNoneFound);
        QVERIFY(radios().isEmpty());
    }

    void bindByKeys()
    {
        TKeyboardUse Keys(qApp);
        // Two sensors no earlier case has bound.
        const quint64 First = 0x0000ABCDEF012328ULL;
        const quint64 Second = 0x0000123456789A22ULL;
        Bench->Device->AddThermoSensor(First);
        Bench->Device->AddThermoSensor(Second);
        QVERIFY(QTest::qWaitForWindowActive(Form->window()));
        // The form has the keys while it asks (the parameters screen gives them to it).
        Form->setFocus();
        QVERIFY(startListed(QStringLiteral("204")));
        // Once listed, the keys move on to the first sensor. The sensors are one stop (the
        // arrows go among them), and "Привязать" none until one is chosen.
        QTRY_COMPARE(QApplication::focusWidget(), radios().first());
        QCOMPARE(KeyboardDrive::TabRound(), QStringList{radioTexts().first()});
        QVERIFY(KeyboardDrive::Press(Qt::Key_Space));
        QVERIFY(radios().first()->isChecked());
        QVERIFY(bindButton()->isEnabled());
        // The arrows take the next one.
        QVERIFY(KeyboardDrive::Press(Qt::Key_Down));
        QVERIFY(radios().at(1)->isChecked());
        QCOMPARE(KeyboardDrive::TabRound(), (QStringList{radioTexts().at(1), kBind}));
        QVERIFY(KeyboardDrive::TabTo(kBind));
        QSignalSpy Back(Form, &TTermoWidget::SignBack);
        QVERIFY(KeyboardDrive::Press(Qt::Key_Return));
        QCOMPARE(Back.count(), 1);
        QVERIFY(QTest::qWaitFor([&] { return Bench->Device->Param(QStringLiteral("TMC-204")) == QString::number(Second); },
                                TSimBench::kWaitMs));
    }

    void chipNames_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("names");
        // The four codes share the middle bytes 0123456789AB and differ in the low byte: 01 is
        // DS1990, 22 is DS1822, 28 is DS1820, and 26 gets the unknown label.
        QTest::newRow("families") << "12322168836459178753 N,12322168836459178786 N,12322168836459178792 N,12322168836459178790 N"
            << QStringList{"DS1990 0123456789AB", "DS1822 0123456789AB", "DS1820 0123456789AB", "Неизв. 0123456789AB"};
        QTest::newRow("empty entry skipped") << "12322168836459178753 N,,12322168836459178792 N"
            << QStringList{"DS1990 0123456789AB", "DS1820 0123456789AB"};
        QTest::newRow("no sensor") << "NO" << QStringList();
        // A slot number in place of N marks a bound sensor, so both entries drop out and the
        // message is the same as for NO.
        QTest::newRow("only bound") << "12322168836459178753 1,12322168836459178792 4" << QStringList();
    }
    void chipNames()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, names);
        Bench->Device->SetThermoReply(reply);
        QVERIFY(startListed(QStringLiteral("201")));
        QCOMPARE(radioTexts(), names);
        QCOMPARE(message()->text(), names.isEmpty() ? kNoneFound : kFound);
    }

    void entriesThatDoNotReadAreSkipped_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("listed");
        QTest::newRow("only commas") << ",,," << 0;
        QTest::newRow("status missing") << "12345" << 0;
        QTest::newRow("extra field") << "12345 N 7" << 0;
        // A bad entry costs only itself: 12AB is dropped and 77 is still listed.
        QTest::newRow("code not a number") << "12AB N,77 N" << 1;
        QTest::newRow("negative code") << "-5 N" << 0;
        QTest::newRow("signed code") << "+5 N" << 0;
        // The first code is 2 to the power 64, one too many for an unsigned 64-bit value; the
        // second is the highest that fits, so one is listed.
        QTest::newRow("code past 64 bits") << "18446744073709551616 N,18446744073709551615 N" << 1;
        QTest::newRow("blanks around") << "  77   N ,  78 N  " << 2;
        QString Long;
        for (int I = 0; I < 100; ++I)
            Long += QStringLiteral("%1 N,").arg(1000 + I);
        // A hundred good entries, 1000 to 1099, and an empty one after the last comma; the list
        // stops at 64.
        QTest::newRow("more than a line carries") << Long << 64;
    }
    void entriesThatDoNotReadAreSkipped()
    {
        QFETCH(QString, reply);
        QFETCH(int, listed);
        Bench->Device->SetThermoReply(reply);
        QVERIFY(startListed(QStringLiteral("204")));
        QCOMPARE(radios().size(), listed);
        // Whatever is listed binds its plain decimal code.
        if (listed == 0)
            return;
        tap(radios().last());
        QTest::mouseClick(bindButton(), Qt::LeftButton);
        const QString Bound = Bench->Model.FindByCmd(QStringLiteral("TMC-204"))->Value;
        // Catches raw field text, such as the blanks around 78, getting into the parameter along
        // with the code.
        QVERIFY2(!Bound.isEmpty() && std::all_of(Bound.begin(), Bound.end(), [](QChar C) { return C.isDigit(); }),
                 qPrintable(Bound));
    }

    void errorIsShownAndNothingBinds()
    {
        Bench->Device->SetRefused(QStringLiteral("TS"), true);
        QVERIFY(startListed(QStringLiteral("201")));
        QCOMPARE(message()->text(), QStringLiteral("<FONT COLOR=#C00000>") + ErrorText(20));
        QVERIFY(radios().isEmpty());
        QVERIFY(!bindButton()->isEnabled());
        QSignalSpy Back(Form, &TTermoWidget::SignBack);
        // A disabled button swallows clicks, so the handler is called directly to show that it
        // does nothing without a selection.
        Form->OnSaveClick();
        QCOMPARE(Back.count(), 0);
    }

    void lateReplyAfterStopIsIgnored()
    {
        Form->Start(QStringLiteral("201"));
        // The cleanup slot calls Stop once more, so a second Stop on the same form has to work.
        Form->Stop();
        TCmdData Late(QStringLiteral("TS"));
        // The entry is well formed and unbound, so only the stopped state can keep it off the
        // list.
        Late.Answer = kCode + QStringLiteral(" N");
        Form->OnCmdResult(Late);
        QVERIFY(radios().isEmpty());
        QVERIFY(message()->text().isEmpty());
    }
};

QTEST_MAIN(TestTermoWidget)
#include "tst_termowidget.moc"
