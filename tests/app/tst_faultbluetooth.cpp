// The faults of the matrix on classic Bluetooth: the same Pelkan reached over the serial-port
// profile: a read and an encrypted write, and a write saved just before disconnecting.
#include "tests/support/FaultMatrix.h"

#include <QtTest>

using namespace FaultMatrix;

class TestFaultBluetooth : public QObject {
    Q_OBJECT

private slots:
    void faultAtStage_data()
    {
        AddColumns();
        QTest::newRow("read, out of range mid-reply") << TStage::Read << TFault::HangUp << TOutcome::Kept << int(DvcStat::Ok);
        QTest::newRow("write, out of range mid-reply") << TStage::Write << TFault::HangUp << TOutcome::Kept << int(DvcStat::Ok);
        QTest::newRow("write, busy storm") << TStage::Write << TFault::BusyStorm << TOutcome::Failed << int(DvcStat::NoLink);
        QTest::newRow("write, wrong password") << TStage::Write << TFault::WrongKey << TOutcome::PwdRefused << int(DvcStat::WrongPwd);
        QTest::newRow("clear with flush, busy twice") << TStage::Flush << TFault::BusyTwice << TOutcome::Kept << int(DvcStat::Reset);
    }
    void faultAtStage() { RunFetchedCase(true); }
};

QTEST_APPLESS_MAIN(TestFaultBluetooth)
#include "tst_faultbluetooth.moc"
