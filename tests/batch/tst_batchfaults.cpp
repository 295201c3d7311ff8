// The batch mode against a line that misbehaves: the real program saves a whole device
// through the byte-level fault proxy, which tears, delays and prefixes single replies on
// their way from the simulator; the file must hold each parameter's own value.

#include "link/LinkTypes.h"
#include "model/ConfigFile.h"
#include "model/ValueCodecs.h"
#include "tests/support/ProcessRun.h"
#include "tools/devsim/FaultProxy.h"
#include "tools/devsim/PtyServer.h"
#include "tools/devsim/SimDevice.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

/// A whole-device save with a few lost replies takes some 20 s under the sanitizers.
constexpr int kRunMs = 120000;
const QString kSerial = QStringLiteral("00042");
const QString kPassword = QStringLiteral("1234");
/// Longer than the link's idle limit for a command's reply (2500 ms).
constexpr int kLostPauseMs = 2700;

} // namespace

class TBatchFaultsTest : public QObject {
    Q_OBJECT
private slots:
    void saveThroughFaultsKeepsEveryValueOnItsParameter()
    {
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
        Device->SetParam(QStringLiteral("ZNM-1"), QStringLiteral("\"Склад, 1\""));
        Device->SetParam(QStringLiteral("CAB-1"), QStringLiteral("\"*100#\""));
        Device->SetParam(QStringLiteral("LP1"), QStringLiteral("5001"));
        TPtyServer Server(Device);
        QVERIFY(Server.Start());
        TFaultProxy Proxy(Server.PortName());
        QString Error;
        QVERIFY2(Proxy.Start(&Error), qPrintable(Error));
        // "#\"Ск", silence, the rest; a reply wholly late; noise before a "#".
        Proxy.AddFault(TProxyFault::Tear("#R ZNM-1\r", 4, kLostPauseMs));
        Proxy.AddFault(TProxyFault::Delay("#R CAB-1\r", kLostPauseMs));
        Proxy.AddFault(TProxyFault::Prefix("#R LP1\r", "\x01zz 9"));

        QTemporaryDir Dir;
        QVERIFY(Dir.isValid());
        const QString File = Dir.filePath(QStringLiteral("pelkan.json"));
        QProcessEnvironment Env = HeadlessEnvironment(false);
        Env.insert(QStringLiteral("KORVISA_PASSWORD"), kPassword);
        const TProcessRun Run = RunToEnd(QStringLiteral(KORVISA_DEVICE_PATH),
                                         {QStringLiteral("--port"), Proxy.PortName(), QStringLiteral("--save"), File},
                                         kRunMs, Env);
        QVERIFY2(Run.Code == 0, Run.Err.constData());
        QCOMPARE(Proxy.Faulted(), 3);

        TConfigFile Saved;
        QVERIFY2(TConfigFile::Load(File, Saved, &Error), qPrintable(Error));
        QVERIFY(Saved.Values.size() > 1000);
        // Row by row: what the file says each parameter holds is what the device holds
        // (a text in quotes in the file, as it is written back).
        QStringList Wrong;
        for (auto It = Saved.Values.begin(); It != Saved.Values.end(); ++It) {
            if (Unquote(It.value()) != Unquote(Device->Param(It.key())))
                Wrong << It.key() + QLatin1Char('=') + It.value();
        }
        QVERIFY2(Wrong.isEmpty(), qPrintable(Wrong.join(QLatin1Char(' '))));
        QCOMPARE(Saved.Values.value(QStringLiteral("ZNM-1")), QStringLiteral("\"Склад, 1\""));
        QCOMPARE(Saved.Values.value(QStringLiteral("CAB-1")), QStringLiteral("\"*100#\""));
        QCOMPARE(Device->Mistakes(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TBatchFaultsTest)
#include "tst_batchfaults.moc"
