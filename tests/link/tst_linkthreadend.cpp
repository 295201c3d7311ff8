// Links made and ended at once, over and over: the stop is asked for from this thread while
// the link's loop may already be ending by itself, and waking it then must not reach the
// event dispatcher Qt deletes once the loop has returned (the sanitizers see it if it does).
#include "link/BTThread.h"
#include "link/MetaTypes.h"
#include "link/USBThread.h"
#include "tools/devsim/SimBtAir.h"
#include "tools/devsim/SimBtBackend.h"
#include "tools/devsim/SimPorts.h"

#include <QtTest>

#include <memory>

class TestLinkThreadEnd : public QObject
{
    Q_OBJECT

    static constexpr int kRounds = 300;

private slots:
    void initTestCase() { RegisterMetaTypes(); }

    void usbLinkEndsAsItStarts()
    {
        for (int I = 0; I < kRounds; ++I) {
            auto Link = std::make_unique<TUSBThread>(nullptr, [] { return std::make_unique<TSimPorts>(); });
            Link->start();
            if (I % 2)
                QThread::usleep(50);
            Link.reset();
            QVERIFY(!USBThread);
        }
    }

    void bluetoothLinkEndsAsItStarts()
    {
        auto Air = std::make_shared<TSimBtAir>();
        for (int I = 0; I < kRounds; ++I) {
            auto Link = std::make_unique<TBTThread>(nullptr, [Air] { return std::make_unique<TSimBtBackend>(Air); });
            Link->start();
            if (I % 2)
                QThread::usleep(50);
            Link.reset();
            QVERIFY(!BTThread);
        }
    }
};

QTEST_GUILESS_MAIN(TestLinkThreadEnd)
#include "tst_linkthreadend.moc"
