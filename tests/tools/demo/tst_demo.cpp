// The demo: its command line, the reports its device makes in each monitoring mode, and the
// whole demo program reaching the device panel.
#include "model/Catalogues.h"
#include "link/BTThread.h"
#include "link/USBThread.h"
#include "register/Register.h"
#include "settings/AppParams.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/TempSettings.h"
#include "tools/demo/Demo.h"
#include "tools/demo/DemoEvents.h"

#include <QtTest>

#include <vector>

namespace {

/// A frame as the link writes it to a Pelkan.
/// A Pelkan frame: the command, a space, then its parameter (none here for most).
QByteArray frame(const char *Text)
{
    QByteArray Body(Text);
    // A bare command still needs the blank: "GR" becomes "#GR \r", while "MP 4" already has one
    // and becomes "#MP 4\r".
    if (!Body.contains(' '))
        Body += ' ';
    return QByteArray("#") + Body + '\r';
}

/// The text of the first event "GR" hands out, or empty.
QString poll(TSimDevice &D)
{
    const QList<TSimReply> R = D.Feed(frame("GR"));
    // Trimming removes the line end and mid(1) the leading character, so callers compare bare
    // report text. Only the first reply is looked at.
    return R.isEmpty() ? QString() : QString::fromUtf8(R.first().Joined()).trimmed().mid(1);
}

} // namespace

class TestDemo : public QObject
{
    Q_OBJECT

    char Name[20] = "korvisa-device-demo";
    // QCoreApplication keeps a reference to argc and expects argv to stay valid as long as it
    // lives, so these are members, and the name is a writable array of exactly 19 characters plus
    // the terminator.
    char *Argv[2] = {Name, nullptr};
    int Argc = 1;

private slots:
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<bool>("bluetooth");
        QTest::newRow("none") << QStringList{} << int(DvcModel::Pelkan) << QStringList{} << false;
        QTest::newRow("model") << QStringList{"--model", "Tivor-II"} << int(DvcModel::TivorII) << QStringList{}
                               << false;
        QTest::newRow("joined") << QStringList{"--model=Ramsel", "--port", "/dev/null"} << int(DvcModel::Ramsel)
                                << QStringList{"--port", "/dev/null"} << false;
        QTest::newRow("among others") << QStringList{"-platform", "offscreen", "--model", "Nemba-III"}
                                      << int(DvcModel::NembaIII) << QStringList{"-platform", "offscreen"} << false;
        QTest::newRow("not a model") << QStringList{"--model", "pelkan"} << 0 << QStringList{} << false;
        // Without a value it is the program's to refuse.
        QTest::newRow("no value") << QStringList{"--model"} << int(DvcModel::Pelkan) << QStringList{"--model"}
                                  << false;
        QTest::newRow("bluetooth") << QStringList{"--bluetooth", "--port", "/dev/null"} << int(DvcModel::Pelkan)
                                   << QStringList{"--port", "/dev/null"} << true;
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, type);
        QFETCH(QStringList, left);
        QFETCH(bool, bluetooth);
        std::vector<QByteArray> Bytes{QByteArray("korvisa-device-demo")};
        for (const QString &A : args)
            Bytes.push_back(A.toUtf8());
        std::vector<char *> Argv;
        for (QByteArray &B : Bytes)
            Argv.push_back(B.data());
        Argv.push_back(nullptr);
        int Argc = int(Bytes.size());
        const TDemoArgs Taken = TDemoArgs::Take(Argc, Argv.data());
        QCOMPARE(Taken.DvcType, type);
        QCOMPARE(Taken.Bluetooth, bluetooth);
        QStringList Left;
        for (int i = 1; i < Argc; ++i)
            Left << QString::fromUtf8(Argv[size_t(i)]);
        QCOMPARE(Left, left);
        QCOMPARE(Argv[size_t(Argc)], nullptr);
    }

    void reportsWhileWatched_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("atOnce"); ///< reported at the first look
        QTest::newRow("key") << QByteArray("MK") << "D " << false;
        QTest::newRow("fob") << QByteArray("MT") << "T " << false;
        QTest::newRow("radio sensor") << QByteArray("MR") << "S " << false;
        QTest::newRow("sensor status") << QByteArray("MP 4") << "P 4," << false;
        // Signal levels drift while the list is open.
        QTest::newRow("WiFi") << QByteArray("MW") << "N \"" << true;
    }
    void reportsWhileWatched()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, report);
        QFETCH(bool, atOnce);
        QCoreApplication App(Argc, Argv);
        const std::shared_ptr<TSimDevice> D = TDemoEvents::MakeDevice(DvcModel::Pelkan);
        TDemoEvents Events(D);
        D->Feed(frame(mode.constData()));
        // Drops whatever is queued by now, so that the reports seen below come from the ticks.
        D->ClearEvents();
        // A detection waits until the device has been watched a moment.
        Events.Tick();
        QStringList Seen;
        const QString First = poll(*D);
        QCOMPARE(First.isEmpty(), !atOnce);
        if (atOnce)
            Seen << First;
        // Polling after each tick picks up a report soon after it is queued; six rounds leave room
        // for the delay before a detection.
        for (int i = 0; i < 6; ++i) {
            Events.Tick();
            const QString R = poll(*D);
            if (!R.isEmpty())
                Seen << R;
        }
        QVERIFY2(!Seen.isEmpty(), qPrintable(mode));
        // Only the first report has to match; the joined list is there to explain a failure.
        QVERIFY2(Seen.first().startsWith(report), qPrintable(Seen.join(QLatin1Char('|'))));
        // Out of the mode the device is quiet again.
        D->Feed(frame("MS"));
        // Clears reports left over from the mode, so the count below shows only what the idle
        // ticks add.
        D->ClearEvents();
        for (int i = 0; i < 6; ++i)
            Events.Tick();
        QCOMPARE(D->PendingEvents(), 0);
    }

    void journalGrowsOnTivor()
    {
        QCoreApplication App(Argc, Argv);
        const std::shared_ptr<TSimDevice> D = TDemoEvents::MakeDevice(DvcModel::TivorII);
        // Measures the journal by the '|' characters in the first reply to "J"; the test relies on
        // there being one reply at least.
        const auto records = [&] {
            const QList<TSimReply> R = D->Feed(frame("J"));
            return QString::fromUtf8(R.first().Joined()).count(QLatin1Char('|'));
        };
        const int Before = records();
        QVERIFY(Before > 0);
        TDemoEvents Events(D);
        for (int i = 0; i < 16; ++i)
            Events.Tick();
        // Sixteen ticks must add exactly two records, so a change to the pace of the demo's events
        // has to be matched here.
        QCOMPARE(records(), Before + 2);
    }

    void saysOfBluetoothWhatTheProgramSays()
    {
        TTempSettings Settings;
        // What the selection screen says once both links have looked at their hardware.
        auto settledStatus = [] {
            const ProgramRig::TWindowDriver Ui;
            const bool Checked = QTest::qWaitFor(
                [] { return BTThread->ModuleState() != TBTThread::kAdapterUnchecked
                            && USBThread->ModuleState != TUSBThread::kModuleUnchecked; },
                10000);
            QTest::qWait(300);
            return Checked ? Ui.Status() : QString();
        };
        QString Program;
        QString Demo;
        // The program itself, with this computer's Bluetooth and the demo's device on USB.
        TProgramSeams Seams;
        Seams.MakePort = ProgramRig::PortsWith(TDemoEvents::MakeDevice(DvcModel::Pelkan));
        Seams.KeyringService = QStringLiteral("KorvisaDemoTest");
        ProgramRig::Run(Seams, [&] { Program = settledStatus(); });
        RunDemo(Argc, Argv, TDemoEvents::MakeDevice(DvcModel::Pelkan), [&] {
            Demo = settledStatus();
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        });
        // On a computer without Bluetooth both say it is not there.
        QVERIFY(!Program.isEmpty());
        QCOMPARE(Demo, Program);

        // Asked to, the demo has its simulated adapter even here, and searches with it.
        int Adapter = TBTThread::kAdapterUnchecked;
        RunDemo(Argc, Argv, TDemoEvents::MakeDevice(DvcModel::Pelkan), [&] {
            if (QTest::qWaitFor([] { return BTThread->ModuleState() != TBTThread::kAdapterUnchecked; }, 10000))
                Adapter = BTThread->ModuleState();
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        }, true);
        QCOMPARE(Adapter, TBTThread::kAdapterPresent);
    }

    void demoReachesThePanel_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("Pelkan") << int(DvcModel::Pelkan);
        QTest::newRow("Ramsel") << int(DvcModel::Ramsel);
        QTest::newRow("Tivor-II") << int(DvcModel::TivorII);
        QTest::newRow("Nemba-III") << int(DvcModel::NembaIII);
    }
    void demoReachesThePanel()
    {
        QFETCH(int, type);
        // Has to exist before RunDemo, so that settings the program opens go to the temporary
        // folder.
        TTempSettings Settings;
        bool Reached = false;
        QStringList Listed;
        QString Header;
        // The callback only gathers results into locals; they are checked after RunDemo returns,
        // because a failing QVERIFY inside the lambda would leave just the lambda and not the
        // test.
        const int Code = RunDemo(Argc, Argv, TDemoEvents::MakeDevice(type), [&] {
            MainWin->show();
            const ProgramRig::TWindowDriver Ui;
            Reached = ConnectListedDevice(TDemoEvents::kPassword, 15000) != nullptr;
            Listed = Ui.Listed();
            Header = Ui.Header();
            // Queued, because exit does nothing while no event loop is running; the posted call
            // waits for the loop and ends it with the code 0 compared below.
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        });
        QCOMPARE(Code, 0);
        QVERIFY(Reached);
        // The panel names the model the demo was started with.
        QVERIFY2(Header.startsWith(DeviceFullName(unsigned(type))), qPrintable(Header));
        QCOMPARE(Listed.size(), 1);
    }

    void keepsItsOwnSettingsAndHistory()
    {
        TTempSettings Settings;
        QString Store;
        QString History;
        const int Code = RunDemo(Argc, Argv, TDemoEvents::MakeDevice(DvcModel::Pelkan), [&] {
            // A filter chosen in the demo is written to the demo's own store.
            AppParams->SetDvcLink(DvcLinkUSB);
            Store = AppParams->StorePath();
            History = Register ? Register->FilePath() : QString();
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        });
        QCOMPARE(Code, 0);
        QCOMPARE(Store, TTempSettings::FileName(QStringLiteral("Korvisa"), QStringLiteral("KorvisaDeviceDemoSettings")));
        QVERIFY(QFile::exists(Store));
        // The real program's settings are not touched, nor its register used.
        QVERIFY(!QFile::exists(TTempSettings::FileName(QStringLiteral("Korvisa"), QStringLiteral("KorvisaDeviceSettings"))));
        QVERIFY2(History.endsWith(QStringLiteral("/Korvisa/KorvisaDeviceDemo/register.sqlite")), qPrintable(History));
    }
};

// No application object is made here: tests that need one construct their own, and Qt allows only
// one at a time.
QTEST_APPLESS_MAIN(TestDemo)
#include "tst_demo.moc"
