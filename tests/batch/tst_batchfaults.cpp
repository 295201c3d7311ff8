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

/// A whole-device save through the fault proxy: the run, how many replies were faulted,
/// and the file as read back (Loaded false, with the reason in Error, if it does not read).
struct TFaultedSave {
    TProcessRun Run;
    int Faulted = 0;
    TConfigFile Saved;
    bool Loaded = false;
    QString Error;

    TFaultedSave(const std::shared_ptr<TSimDevice> &Device, const QList<TProxyFault> &Faults)
    {
        TPtyServer Server(Device);
        QTemporaryDir Dir;
        if (!Server.Start() || !Dir.isValid())
            return;
        TFaultProxy Proxy(Server.PortName());
        if (!Proxy.Start(&Error))
            return;
        for (const TProxyFault &F : Faults)
            Proxy.AddFault(F);
        const QString File = Dir.filePath(QStringLiteral("pelkan.json"));
        QProcessEnvironment Env = HeadlessEnvironment(false);
        Env.insert(QStringLiteral("KORVISA_PASSWORD"), kPassword);
        Run = RunToEnd(QStringLiteral(KORVISA_DEVICE_PATH),
                       {QStringLiteral("--port"), Proxy.PortName(), QStringLiteral("--save"), File}, kRunMs, Env);
        Faulted = Proxy.Faulted();
        Loaded = TConfigFile::Load(File, Saved, &Error);
    }

    /// The saved rows whose value is not the device's own (a text in quotes in the file,
    /// as it is written back).
    QStringList WrongRows(const TSimDevice &Device) const
    {
        QStringList Wrong;
        for (auto It = Saved.Values.begin(); It != Saved.Values.end(); ++It) {
            if (Unquote(It.value()) != Unquote(Device.Param(It.key())))
                Wrong << It.key() + QLatin1Char('=') + It.value();
        }
        return Wrong;
    }
};

class TBatchFaultsTest : public QObject {
    Q_OBJECT
private slots:
    void saveThroughFaultsKeepsEveryValueOnItsParameter()
    {
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
        Device->SetParam(QStringLiteral("ZNM-1"), QStringLiteral("\"Склад, 1\""));
        Device->SetParam(QStringLiteral("CAB-1"), QStringLiteral("\"*100#\""));
        Device->SetParam(QStringLiteral("LP1"), QStringLiteral("5001"));
        // "#\"Ск", silence, the rest; a reply wholly late; noise before a "#".
        const TFaultedSave S(Device, {TProxyFault::Tear("#R ZNM-1\r", 4, kLostPauseMs),
                                      TProxyFault::Delay("#R CAB-1\r", kLostPauseMs),
                                      TProxyFault::Prefix("#R LP1\r", "\x01zz 9")});
        QVERIFY2(S.Run.Code == 0, S.Run.Err.constData());
        QCOMPARE(S.Faulted, 3);
        QVERIFY2(S.Loaded, qPrintable(S.Error));
        QVERIFY(S.Saved.Values.size() > 1000);
        const QStringList Wrong = S.WrongRows(*Device);
        QVERIFY2(Wrong.isEmpty(), qPrintable(Wrong.join(QLatin1Char(' '))));
        QCOMPARE(S.Saved.Values.value(QStringLiteral("ZNM-1")), QStringLiteral("\"Склад, 1\""));
        QCOMPARE(S.Saved.Values.value(QStringLiteral("CAB-1")), QStringLiteral("\"*100#\""));
        QCOMPARE(Device->Mistakes(), QStringList());
    }

    void replyThatNeverEndsSkipsOnlyItsParameter()
    {
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
        Device->SetParam(QStringLiteral("ZNM-2"), QStringLiteral("\"Офис\""));
        // Every reply to this one read stops before its line end; its tail comes too late.
        const TFaultedSave S(Device, {TProxyFault::Tear("#R ZNM-2\r", 3, kLostPauseMs).Times(-1)});
        QVERIFY2(S.Run.Code == 1, S.Run.Err.constData());
        QVERIFY2(S.Run.Out.contains("ZNM-2"), S.Run.Out.constData());
        QVERIFY2(S.Loaded, qPrintable(S.Error));
        QVERIFY(!S.Saved.Values.contains(QStringLiteral("ZNM-2")));
        const QStringList Wrong = S.WrongRows(*Device);
        QVERIFY2(Wrong.isEmpty(), qPrintable(Wrong.join(QLatin1Char(' '))));
        QVERIFY(S.Saved.Values.contains(QStringLiteral("ZNM-1")));
        QVERIFY(S.Saved.Values.contains(QStringLiteral("ZNM-3")));
    }
};

QTEST_GUILESS_MAIN(TBatchFaultsTest)
#include "tst_batchfaults.moc"
