// Faults while a write saved just before the end of a session goes out: the installer
// disconnects (clear with flush) or closes the program (shutdown).
#include "tests/support/FaultMatrix.h"

#include <QtTest>

using namespace FaultMatrix;

class TestFaultEnding : public QObject {
    Q_OBJECT

private slots:
    void faultAtStage_data()
    {
        AddColumns();
        QTest::newRow("clear with flush, busy twice") << TStage::Flush << TFault::BusyTwice << TOutcome::Kept << int(DvcStat::Reset);
        QTest::newRow("clear with flush, refused") << TStage::Flush << TFault::Refused << TOutcome::Failed << int(DvcStat::Reset);
        QTest::newRow("shutdown, busy twice") << TStage::Shutdown << TFault::BusyTwice << TOutcome::Kept << int(DvcStat::Reset);
        QTest::newRow("shutdown, refused") << TStage::Shutdown << TFault::Refused << TOutcome::Failed << int(DvcStat::Reset);
    }
    void faultAtStage() { RunFetchedCase(); }
};

QTEST_APPLESS_MAIN(TestFaultEnding)
#include "tst_faultending.moc"
