// The module state replies of a Tivor-II ("BG", "BE") as the state screen reads them: every
// field in its place, a field that does not read as 0, an error reply as zeros.
#include "model/ModuleState.h"

#include <QtTest>

class TestModuleState : public QObject {
    Q_OBJECT

private slots:
    void gsm_data()
    {
        QTest::addColumn<QString>("Answer");
        QTest::addColumn<uint>("State");
        QTest::addColumn<uint>("Error");
        QTest::addColumn<uint>("Level");
        QTest::addColumn<QString>("Balance");
        QTest::newRow("ready with a balance") << "2,0,17,250.10" << 2u << 0u << 17u << "250.10р";
        QTest::newRow("balance not received") << "2,0,17,N" << 2u << 0u << 17u << "Не получен";
        QTest::newRow("balance error") << "3,4,0,E" << 3u << 4u << 0u << "Ошибка";
        QTest::newRow("no balance field") << "1,0,5" << 1u << 0u << 5u << "Нет";
        QTest::newRow("error reply") << "" << 0u << 0u << 0u << "Нет";
        QTest::newRow("blanks around numbers") << " 2 , 1 ,9, 3" << 2u << 1u << 9u << " 3р";
        QTest::newRow("not numbers") << "x,-1,1e3,7" << 0u << 0u << 0u << "7р";
    }
    void gsm()
    {
        QFETCH(QString, Answer);
        const TGsmState S = ParseGsmState(Answer);
        QTEST(S.State, "State");
        QTEST(S.Error, "Error");
        QTEST(S.Level, "Level");
        QTEST(S.Balance, "Balance");
    }

    void eth_data()
    {
        QTest::addColumn<QString>("Answer");
        QTest::addColumn<uint>("State");
        QTest::addColumn<uint>("Error");
        QTest::addColumn<QString>("Address");
        QTest::newRow("connected") << "2,0,192,168,1,20" << 2u << 0u << "192.168.1.20";
        QTest::newRow("fields past the address") << "1,3,10,0,0,1,99" << 1u << 3u << "10.0.0.1";
        QTest::newRow("cut address") << "3,4,10,0" << 3u << 4u << "10.0";
        QTest::newRow("error reply") << "" << 0u << 0u << "";
        QTest::newRow("device text kept as it is") << "2,0,<b>,1,2,3" << 2u << 0u << "<b>.1.2.3";
    }
    void eth()
    {
        QFETCH(QString, Answer);
        const TEthState S = ParseEthState(Answer);
        QTEST(S.State, "State");
        QTEST(S.Error, "Error");
        QTEST(S.IpAddress, "Address");
    }

    void stateNames()
    {
        QCOMPARE(ModuleStateName(0), QStringLiteral("Выключен"));
        QCOMPARE(ModuleStateName(1), QStringLiteral("Инициализирован"));
        QCOMPARE(ModuleStateName(2), QStringLiteral("Готов"));
        QCOMPARE(ModuleStateName(3), QStringLiteral("Ошибка"));
        QCOMPARE(ModuleStateName(4), QString());
        QCOMPARE(ModuleStateName(4294967295u), QString());
    }
};

QTEST_APPLESS_MAIN(TestModuleState)
#include "tst_modulestate.moc"
