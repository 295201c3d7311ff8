// The monitoring replies the binding, sensor and thermo screens read: detections of keys,
// cards, fobs and radio sensors, a bound sensor's status message and the "TS" list of thermo
// sensors. A reply that does not read in full is refused whole.
#include "model/MonitoringReplies.h"

#include <QtTest>

class TestMonitoringReplies : public QObject {
    Q_OBJECT

private slots:
    void detections_data()
    {
        QTest::addColumn<QString>("Answer");
        QTest::addColumn<bool>("Reads");
        QTest::addColumn<QString>("Kind");
        QTest::addColumn<QString>("Id");
        QTest::addColumn<QString>("Owner");
        QTest::addColumn<uint>("SensorType");
        QTest::newRow("free key") << "D 0000012A3F5C N" << true << "D" << "0000012A3F5C" << "N" << 0u;
        QTest::newRow("card of user 5") << "W 00AB12 005" << true << "W" << "00AB12" << "005" << 0u;
        QTest::newRow("fob") << "T A1B2 N" << true << "T" << "A1B2" << "N" << 0u;
        QTest::newRow("radio sensor") << "S 1234567 N 17" << true << "S" << "1234567" << "N" << 17u;
        QTest::newRow("unknown kind") << "X 1234 N" << false << "" << "" << "" << 0u;
        QTest::newRow("owner neither N nor a number") << "D 1234 Z" << false << "" << "" << "" << 0u;
        QTest::newRow("extra field") << "D 1234 N 7" << false << "" << "" << "" << 0u;
        QTest::newRow("missing owner") << "D 1234" << false << "" << "" << "" << 0u;
        QTest::newRow("sensor without model") << "S 1234567 N" << false << "" << "" << "" << 0u;
        QTest::newRow("sensor serial not a number") << "S 12x4567 N 17" << false << "" << "" << "" << 0u;
        QTest::newRow("sensor model not a number") << "S 1234567 N x" << false << "" << "" << "" << 0u;
        QTest::newRow("vertical tab for a code") << "D \v N" << false << "" << "" << "" << 0u;
        QTest::newRow("empty") << "" << false << "" << "" << "" << 0u;
    }
    void detections()
    {
        QFETCH(QString, Answer);
        QFETCH(bool, Reads);
        TDetection D;
        D.Kind = QStringLiteral("untouched");
        QCOMPARE(ParseDetection(Answer, D), Reads);
        if (!Reads) {
            QCOMPARE(D.Kind, QStringLiteral("untouched"));
            return;
        }
        QTEST(D.Kind, "Kind");
        QTEST(D.Id, "Id");
        QTEST(D.Owner, "Owner");
        QTEST(D.SensorType, "SensorType");
    }

    void otherHolders()
    {
        QVERIFY(!IsOtherHolder(QStringLiteral("N"), QStringLiteral("5")));
        QVERIFY(!IsOtherHolder(QString(), QStringLiteral("5")));
        QVERIFY(!IsOtherHolder(QStringLiteral("005"), QStringLiteral("5")));
        QVERIFY(IsOtherHolder(QStringLiteral("6"), QStringLiteral("5")));
    }

    void sensorStatus()
    {
        TSensorStatus S;
        QVERIFY(ParseSensorStatus(QStringLiteral("P 3,17,2.1,-60,1230045,2,3000,1,4,0,255"), S));
        QCOMPARE(S.Zone, 3u);
        QCOMPARE(S.Type, 17u);
        QCOMPARE(S.Version, QStringLiteral("2.1"));
        QCOMPARE(S.Signal, -60);
        QCOMPARE(S.Serial, 1230045u);
        QCOMPARE(S.Status, 2u);
        QCOMPARE(S.BatteryMv, 3000u);
        QCOMPARE(S.ModeFlags, 1u);
        QCOMPARE(S.Options, (QList<int>{4, 0, 255}));
        QVERIFY(ParseSensorStatus(QStringLiteral("P 1,2,v,0,1,0,0,0"), S));
        QVERIFY(S.Options.isEmpty());
    }

    void sensorStatusRefused_data()
    {
        QTest::addColumn<QString>("Answer");
        QTest::newRow("another reply") << "S 1234567 N 17";
        QTest::newRow("seven elements") << "P 3,17,2.1,-60,1230045,2,3000";
        QTest::newRow("zone not a number") << "P x,17,2.1,-60,1230045,2,3000,1";
        QTest::newRow("option above a byte") << "P 3,17,2.1,-60,1230045,2,3000,1,256";
        QTest::newRow("two words of elements") << "P 3,17,2.1 -60,1230045,2,3000,1";
        QString TooMany = QStringLiteral("P 3,17,2.1,-60,1230045,2,3000,1");
        for (int I = 0; I <= kMaxSensorOptions; ++I)
            TooMany += QStringLiteral(",1");
        QTest::newRow("more options than a sensor has") << TooMany;
    }
    void sensorStatusRefused()
    {
        QFETCH(QString, Answer);
        TSensorStatus S;
        S.Zone = 99;
        QVERIFY(!ParseSensorStatus(Answer, S));
        QCOMPARE(S.Zone, 99u);
    }

    void thermoCodes_data()
    {
        QTest::addColumn<QString>("Answer");
        QTest::addColumn<QStringList>("Codes");
        QTest::newRow("unbound ones only") << "1234 N,5678 2,9012 N" << QStringList{"1234", "9012"};
        QTest::newRow("none") << "NO" << QStringList();
        QTest::newRow("entries that do not read are skipped")
            << "12x4 N,5678,N,18446744073709551616 N,42 N" << QStringList{"42"};
        QTest::newRow("empty") << "" << QStringList();
    }
    void thermoCodes()
    {
        QFETCH(QString, Answer);
        QTEST(UnboundThermoCodes(Answer), "Codes");
    }

    void thermoListCapped()
    {
        QStringList Entries;
        for (int I = 0; I < kMaxThermoSensors + 10; ++I)
            Entries << QStringLiteral("%1 N").arg(I + 1);
        const QStringList Codes = UnboundThermoCodes(Entries.join(QLatin1Char(',')));
        QCOMPARE(Codes.size(), kMaxThermoSensors);
        QCOMPARE(Codes.last(), QString::number(kMaxThermoSensors));
    }
};

QTEST_APPLESS_MAIN(TestMonitoringReplies)
#include "tst_monitoringreplies.moc"
