// Faults during a parameter read through the whole program: lost exchanges are retried
// once the device is back; what the device refuses is never shown as a value.
#include "tests/support/FaultMatrix.h"

#include <QtTest>

using namespace FaultMatrix;

class TestFaultRead : public QObject {
    Q_OBJECT

private slots:
    void faultAtStage_data()
    {
        AddColumns();
        QTest::newRow("hang-up mid-reply") << TStage::Read << TFault::HangUp << TOutcome::Kept << int(DvcStat::Ok);
        QTest::newRow("busy twice") << TStage::Read << TFault::BusyTwice << TOutcome::Kept << int(DvcStat::Ok);
        QTest::newRow("busy storm") << TStage::Read << TFault::BusyStorm << TOutcome::Failed << int(DvcStat::NoLink);
        QTest::newRow("silent once") << TStage::Read << TFault::SilentOnce << TOutcome::Kept << int(DvcStat::Ok);
        QTest::newRow("oversize") << TStage::Read << TFault::Oversize << TOutcome::Kept << int(DvcStat::Ok);
        QTest::newRow("refused") << TStage::Read << TFault::Refused << TOutcome::Failed << int(DvcStat::Denied);
    }
    void faultAtStage() { RunFetchedCase(); }
};

QTEST_APPLESS_MAIN(TestFaultRead)
#include "tst_faultread.moc"
