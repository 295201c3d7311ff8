// What a device reports about WiFi: network lines of the networks screen and the "BW" state
// of the polling screen. A line that does not read is refused whole and changes nothing.
#include "model/WiFiReplies.h"

#include <QtTest>

class TestWiFiReplies : public QObject {
    Q_OBJECT

private slots:
    void networkLines_data()
    {
        QTest::addColumn<QString>("Answer");
        QTest::addColumn<bool>("Reads");
        QTest::addColumn<QString>("Name");
        QTest::addColumn<int>("Security");
        QTest::addColumn<int>("Level");
        QTest::addColumn<bool>("Connected");
        QTest::newRow("open network") << "N Office,0,-48,-" << true << "Office" << 0 << -48 << false;
        QTest::newRow("secured, connected") << "N \"Home\",3,-61,OK" << true << "Home" << 3 << -61 << true;
        QTest::newRow("comma inside a quoted name") << "N \"Cafe, 2nd floor\",2,-70,-" << true << "Cafe, 2nd floor"
                                                    << 2 << -70 << false;
        QTest::newRow("blanks around") << "  N  Lab ,1, -55 ,OK " << true << "Lab" << 1 << -55 << true;
        QTest::newRow("another reply") << "BW 0,0,0" << false << "" << 0 << 0 << false;
        QTest::newRow("cut line") << "N Office,0,-48" << false << "" << 0 << 0 << false;
        QTest::newRow("security not a number") << "N Office,x,-48,-" << false << "" << 0 << 0 << false;
        QTest::newRow("level not a number") << "N Office,0,loud,-" << false << "" << 0 << 0 << false;
        QTest::newRow("empty name") << "N \"\",0,-48,-" << false << "" << 0 << 0 << false;
        QTest::newRow("no word") << "Office,0,-48,-" << false << "" << 0 << 0 << false;
        QTest::newRow("empty") << "" << false << "" << 0 << 0 << false;
    }
    void networkLines()
    {
        QFETCH(QString, Answer);
        QFETCH(bool, Reads);
        TWiFiNetwork Net;
        Net.Name = QStringLiteral("untouched");
        QCOMPARE(ParseNetworkLine(Answer, Net), Reads);
        if (!Reads) {
            QCOMPARE(Net.Name, QStringLiteral("untouched"));
            return;
        }
        QTEST(Net.Name, "Name");
        QTEST(int(Net.Security), "Security");
        QTEST(int(Net.Level), "Level");
        QTEST(Net.Connected, "Connected");
    }

    void connectionState_data()
    {
        QTest::addColumn<QString>("Answer");
        QTest::addColumn<uint>("State");
        QTest::addColumn<QString>("Name");
        QTest::newRow("connected") << "1,0,2,\"Office\"" << 2u << "Office";
        QTest::newRow("connecting, comma in the name") << "1,0,1,\"A, B\"" << 1u << "A, B";
        QTest::newRow("not connected, no name") << "0,0,0" << 0u << "";
        QTest::newRow("state not a number") << "1,0,x,Office" << 0u << "Office";
        QTest::newRow("cut") << "1,0" << 0u << "";
        QTest::newRow("empty") << "" << 0u << "";
    }
    void connectionState()
    {
        QFETCH(QString, Answer);
        const TWiFiState S = ParseWiFiState(Answer);
        QTEST(S.State, "State");
        QTEST(S.Name, "Name");
    }
};

QTEST_APPLESS_MAIN(TestWiFiReplies)
#include "tst_wifireplies.moc"
