// Faults during an encrypted write through the whole program: a write reported as saved
// is in the device, a refused one shows as failed and the device keeps its old value.
#include "tests/support/FaultMatrix.h"

#include <QtTest>

using namespace FaultMatrix;

class TestFaultWrite : public QObject {
    Q_OBJECT

private slots:
    void faultAtStage_data()
    {
        AddColumns();
        QTest::newRow("hang-up mid-reply") << TStage::Write << TFault::HangUp << TOutcome::Kept << int(DvcStat::Ok);
        QTest::newRow("busy twice") << TStage::Write << TFault::BusyTwice << TOutcome::Kept << int(DvcStat::Ok);
        QTest::newRow("busy storm") << TStage::Write << TFault::BusyStorm << TOutcome::Failed << int(DvcStat::NoLink);
        QTest::newRow("silent once") << TStage::Write << TFault::SilentOnce << TOutcome::Kept << int(DvcStat::Ok);
        QTest::newRow("garbage ahead") << TStage::Write << TFault::Garbage << TOutcome::Kept << int(DvcStat::Ok);
        QTest::newRow("oversize") << TStage::Write << TFault::Oversize << TOutcome::Kept << int(DvcStat::Ok);
        QTest::newRow("wrong password") << TStage::Write << TFault::WrongKey << TOutcome::PwdRefused << int(DvcStat::WrongPwd);
        QTest::newRow("refused") << TStage::Write << TFault::Refused << TOutcome::Failed << int(DvcStat::Denied);
    }
    void faultAtStage() { RunFetchedCase(); }
};

QTEST_APPLESS_MAIN(TestFaultWrite)
#include "tst_faultwrite.moc"
