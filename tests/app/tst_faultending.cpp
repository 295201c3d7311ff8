// Faults while a write saved just before the end of a session goes out: the installer
// disconnects (clear with flush) or closes the program (shutdown).
#include "tests/support/FaultMatrix.h"
#include "tests/support/TempSettings.h"

#include <QtTest>

#include <memory>

using namespace FaultMatrix;

class TestFaultEnding : public QObject {
    Q_OBJECT

    std::unique_ptr<TTempSettings> Settings;

private slots:
    void init()
    {
        Settings = std::make_unique<TTempSettings>();
        QVERIFY(Settings->IsValid());
    }
    void cleanup() { Settings.reset(); }

    void faultAtStage_data()
    {
        AddColumns();
        QTest::newRow("clear with flush, busy twice") << TStage::Flush << TFault::BusyTwice << TOutcome::Kept << int(DvcStat::Reset);
        QTest::newRow("clear with flush, refused") << TStage::Flush << TFault::Refused << TOutcome::Failed << int(DvcStat::Reset);
        QTest::newRow("shutdown, busy twice") << TStage::Shutdown << TFault::BusyTwice << TOutcome::Kept << int(DvcStat::Reset);
        QTest::newRow("shutdown, refused") << TStage::Shutdown << TFault::Refused << TOutcome::Failed << int(DvcStat::Reset);
    }
    void faultAtStage()
    {
        QFETCH(TStage, Stage);
        QFETCH(TFault, Fault);
        QFETCH(TOutcome, Outcome);
        QFETCH(int, Lamp);
        RunCase(Stage, Fault, Outcome, Lamp);
    }
};

QTEST_APPLESS_MAIN(TestFaultEnding)
#include "tst_faultending.moc"
