#include "app/MainWin.h"
#include "app/Program.h"
#include "app/MainWin.h"
#include "link/BTThread.h"
#include "link/CmdData.h"
#include "link/LinkHub.h"
#include "link/LinkLog.h"
#include "link/LinkTypes.h"
#include "link/USBThread.h"
#include "model/DvcParamsModel.h"
#include "settings/AppParams.h"
#include "tests/support/ProgramRig.h"
#include "tests/support/TempSettings.h"
#include "tools/devsim/SimBtAir.h"
#include "tools/devsim/SimBtBackend.h"
#include "tools/devsim/SimDevice.h"
#include "tools/devsim/SimPorts.h"
#include "ui/AppStyle.h"
#include "ui/ScreenParams.h"
#include "ui/Sound.h"

#include <QApplication>
#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QPair>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// Qt's object hooks, the ones debugging tools use: called as every QObject is made and as it
// dies. They show in which order the program brings its objects up and down.
extern quintptr qtHookData[];

namespace {

// Indexes into qtHookData, where Qt keeps each hook as the address of a function taking the
// QObject; zero in a slot means no call.
constexpr int kHookAddObject = 3;
constexpr int kHookRemoveObject = 4;

constexpr int kWaitMs = 8000;  ///< longest any awaited event may take here
constexpr int kQuietMs = 1200; ///< how long nothing must happen for a "never" check
const QString kKeyring = QStringLiteral("KorvisaProgramTest");
const QString kPassword = QStringLiteral("1234");
const QString kSerial = QStringLiteral("42");
const QString kBtAddress = QStringLiteral("00:11:22:33:44:55");

/// The process-wide objects, as bits of what is published at a moment.
enum TPublished : int {
    // Each object has its own bit, so a sum names one exact set: all seven give 127, and
    // everything but the two links gives 1 + 2 + 4 + 8 + 64 = 79.
    PubApp = 1,
    PubParams = 2,
    PubSound = 4,
    PubScreen = 8,
    PubBt = 16,
    PubUsb = 32,
    PubModel = 64,
};

// Only tests the global pointers and never follows them, so the hooks can call it while an object
// is half built or half destroyed.
int published()
{
    int Mask = 0;
    if (QCoreApplication::instance())
        Mask |= PubApp;
    if (AppParams)
        Mask |= PubParams;
    if (Sound)
        Mask |= PubSound;
    if (ScreenParams)
        Mask |= PubScreen;
    if (BTThread)
        Mask |= PubBt;
    if (USBThread)
        Mask |= PubUsb;
    if (DvcParamsModel)
        Mask |= PubModel;
    return Mask;
}

/// What was published as each object of the GUI thread was made, and as the tracked ones died.
struct TLifeLog {
    // Taken where the log is constructed, so the log must be made in the thread that will run the
    // program, as init does.
    std::thread::id GuiThread = std::this_thread::get_id();
    // Keyed by address, which may be used again after an object dies; insert then replaces the old
    // mask, so the entry belongs to the latest object made there.
    QHash<const void *, int> BornWith;
    QHash<const void *, int> Tracked; ///< published object -> its bit
    QList<QPair<int, int>> Deaths;    ///< (bit, what was still published), in order
    // Called after the death is logged but still inside the QObject destructor, so it must not use
    // the dying object. Empty means no call.
    std::function<void(int Bit)> OnDeath;
};
// Does not own the log. While it is null both hooks do nothing.
TLifeLog *Life = nullptr;

// Qt calls this from the QObject constructor, before the derived class's constructor body runs.
// Objects made in other threads are passed over, which also keeps the unlocked hashes to one
// thread.
void onObjectAdded(QObject *Object)
{
    if (Life && std::this_thread::get_id() == Life->GuiThread)
        Life->BornWith.insert(Object, published());
}

// Runs in the QObject destructor, when the derived parts are already gone, so Object serves only
// as an address here.
void onObjectRemoved(QObject *Object)
{
    if (!Life || std::this_thread::get_id() != Life->GuiThread)
        return;
    // take gives 0 for an untracked address, and no published object has bit 0. It also removes
    // the entry, so a later object at the same address is not logged as another death.
    const int Bit = Life->Tracked.take(Object);
    if (!Bit)
        return;
    Life->Deaths << qMakePair(Bit, published());
    if (Life->OnDeath)
        Life->OnDeath(Bit);
}

/// Every published QObject by its bit, as they are now.
QHash<const void *, int> publishedObjects()
{
    QHash<const void *, int> Objects;
    Objects.insert(QCoreApplication::instance(), PubApp);
    // The hooks receive QObject pointers, so the casts produce the address they will report.
    // ScreenParams has no entry here; its end shows only in the published masks.
    Objects.insert(static_cast<QObject *>(AppParams), PubParams);
    Objects.insert(static_cast<QObject *>(Sound), PubSound);
    Objects.insert(static_cast<QObject *>(BTThread), PubBt);
    Objects.insert(static_cast<QObject *>(USBThread), PubUsb);
    Objects.insert(static_cast<QObject *>(DvcParamsModel), PubModel);
    return Objects;
}

/// Runs the whole program on the seams, with the lives of the published objects logged.
/// Drive runs once it has started, inside it; the event loop then ends with ExitCode, also
/// when a check in Drive failed.
int runProgram(TProgramSeams Seams, const std::function<void()> &Drive, int ExitCode = 0)
{
    // Seams is a copy, so the caller's own set stays unchanged, but a KeyringService or OnStarted
    // put in it is overwritten.
    Seams.KeyringService = kKeyring;
    Seams.OnStarted = [] {
        if (Life)
            Life->Tracked = publishedObjects();
    };
    return ProgramRig::Run(Seams, Drive, ExitCode);
}

TUSBThread::TPortFactory portsWith(std::shared_ptr<TSimDevice> Device)
{
    return ProgramRig::PortsWith(std::move(Device));
}

TBTThread::TBackendFactory backendOn(std::shared_ptr<TSimBtAir> Air)
{
    return ProgramRig::BackendOn(std::move(Air));
}

QBluetoothDeviceInfo classicInfo(const QString &Address, const QString &Name)
{
    return ProgramRig::ClassicInfo(Address, Name);
}

// Number and Password match those the simulated devices of the linking tests are made with.
TDvcSelInfo selection(TDvcLink Link, const QString &Address)
{
    TDvcSelInfo DI;
    DI.DvcType = DvcModel::Pelkan;
    DI.Link = Link;
    DI.Address = Address;
    DI.Number = kSerial;
    DI.Password = kPassword;
    DI.State = DvcPresence::Found;
    return DI;
}

/// Hands a selection to both links, as the selection screen does.
void selectOnBoth(const TDvcSelInfo &DI)
{
    // The pointers and DI are copied into the lambdas because these run later, possibly after this
    // function has returned, in the thread each link object lives in.
    TBTThread *Bt = BTThread;
    TUSBThread *Usb = USBThread;
    QMetaObject::invokeMethod(Bt, [Bt, DI] { Bt->OnSetDvcConnect(DI); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(Usb, [Usb, DI] { Usb->OnSetDvcConnect(DI); }, Qt::QueuedConnection);
}

/// The results of both links, collected in the GUI thread for as long as this lives.
struct TResults {
    // Declared before Context and so destroyed after it: the connections end while the list they
    // append to still exists.
    QList<TCmdData> All;
    QObject Context;
    // Context lives in the GUI thread, so results emitted in another thread arrive through its
    // event loop and All needs no lock. Call it once, with both links up; a second call would
    // record each result twice.
    void Collect()
    {
        QObject::connect(BTThread, &TBTThread::SignCmdResult, &Context, [this](const TCmdData &C) { All << C; });
        QObject::connect(USBThread, &TUSBThread::SignCmdResult, &Context, [this](const TCmdData &C) { All << C; });
    }
    int Count(const QString &Cmd) const
    {
        return int(std::count_if(All.cbegin(), All.cend(), [&Cmd](const TCmdData &C) { return C.Cmd == Cmd; }));
    }
};

/// Frames the device received for a command code.
int requestsOf(const TSimDevice &Device, const QString &Cmd)
{
    const QStringList Requests = Device.Requests();
    // The space matters: for "R", the frame "R" and frames starting with "R " count, but a longer
    // code that merely begins with R does not.
    return int(std::count_if(Requests.cbegin(), Requests.cend(), [&Cmd](const QString &Frame) {
        return Frame == Cmd || Frame.startsWith(Cmd + QLatin1Char(' '));
    }));
}

/// A parameter both the model's schema and the simulated device have.
QString sharedParam(const TSimDevice &Device)
{
    // Sorting makes each run pick the same name. The model is asked as it stands, so load its
    // schema first; an empty result means no name in common.
    QStringList Names = Device.Params().keys();
    Names.sort();
    for (const QString &Name : qAsConst(Names))
        if (DvcParamsModel->FindByCmd(Name))
            return Name;
    return QString();
}

} // namespace

class TestProgram : public QObject, TSettingsPerTest {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startUpPublishesInOrderAndShutdownClears();
    void commandWithoutSelectionDroppedByBoth();
    void commandReachesSelectedLinkAndResultTheModel_data();
    void commandReachesSelectedLinkAndResultTheModel();
    void quitWaitsForClosingExchangeOfLinkedUsbDevice();
    void resultAfterLinksAreGoneReachesModel();

private:
    std::unique_ptr<TLifeLog> Log;
};

void TestProgram::init()
{
    QVERIFY(FreshSettings());
    Log = std::make_unique<TLifeLog>();
    Life = Log.get();
    qtHookData[kHookAddObject] = reinterpret_cast<quintptr>(&onObjectAdded);
    qtHookData[kHookRemoveObject] = reinterpret_cast<quintptr>(&onObjectRemoved);
}

void TestProgram::cleanup()
{
    qtHookData[kHookAddObject] = 0;
    qtHookData[kHookRemoveObject] = 0;
    Life = nullptr;
    Log.reset();
    DropSettings();
}

void TestProgram::startUpPublishesInOrderAndShutdownClears()
{
    // The production Bluetooth backend: no adapter here, and it says so at once.
    TProgramSeams Seams;
    Seams.MakePort = portsWith(nullptr);

    QHash<int, int> BornWith;
    const int Code = runProgram(Seams, [&] {
        QCOMPARE(published(), PubApp | PubParams | PubSound | PubScreen | PubBt | PubUsb | PubModel);
        for (auto It = Log->Tracked.cbegin(); It != Log->Tracked.cend(); ++It)
            BornWith.insert(It.value(), Log->BornWith.value(It.key(), -1));

        QVERIFY(BTThread->isRunning());
        QVERIFY(USBThread->isRunning());
        QCOMPARE(qApp->styleSheet(), AppStyleSheet(*ScreenParams));
        QVERIFY(!qApp->styleSheet().isEmpty());
        QCOMPARE(QApplication::font().pixelSize(), ScreenParams->FontPx());
        QCOMPARE(AppParams->KeyringService(), kKeyring);
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Korvisa"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("KorvisaDevice"));
        // The window belongs to the desktop entry and carries the program's icon.
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("ru.korvisa.KorvisaDevice"));
        QVERIFY(!MainWin->windowIcon().isNull());
        QVERIFY(MainWin->windowIcon().availableSizes().contains(QSize(256, 256)));
        // Sizes are logical pixels: a screen of twice the density gets twice the pixels
        // (Qt 6 always scales so; Qt 5 once asked).
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling));
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps));
#endif
        QCOMPARE(QGuiApplication::highDpiScaleFactorRoundingPolicy(), Qt::HighDpiScaleFactorRoundingPolicy::Round);
        // Qt's own texts are Russian.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
        // Nothing asked for a link log, so none is kept.
        QCOMPARE(LinkLog, nullptr);
    }, 7);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(Code, 7);
    QCOMPARE(published(), 0);

    // Each came up with exactly those before it in place.
    QCOMPARE(BornWith.value(PubParams), PubApp);
    QCOMPARE(BornWith.value(PubSound), PubApp | PubParams);
    QCOMPARE(BornWith.value(PubBt), PubApp | PubParams | PubSound | PubScreen);
    QCOMPARE(BornWith.value(PubUsb), PubApp | PubParams | PubSound | PubScreen | PubBt);
    QCOMPARE(BornWith.value(PubModel), PubApp | PubParams | PubSound | PubScreen | PubBt | PubUsb);

    // Links first, then the application, then what outlives it; the metrics go last.
    const QList<QPair<int, int>> Expected{
        {PubBt, PubApp | PubParams | PubSound | PubScreen | PubUsb | PubModel},
        {PubUsb, PubApp | PubParams | PubSound | PubScreen | PubModel},
        {PubApp, PubParams | PubSound | PubScreen | PubModel},
        {PubModel, PubParams | PubSound | PubScreen},
        {PubSound, PubParams | PubScreen},
        {PubParams, PubScreen},
    };
    QCOMPARE(Log->Deaths, Expected);
}

// Silence proves something only if the links could have acted. So both must first report a device,
// and after the commands they get time to catch up and then a quiet spell.
void TestProgram::commandWithoutSelectionDroppedByBoth()
{
    auto UsbDevice = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
    auto BtDevice = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
    auto Air = std::make_shared<TSimBtAir>();
    Air->AddClassic(classicInfo(kBtAddress, QStringLiteral("Pelkan") + kSerial), BtDevice);
    TProgramSeams Seams;
    Seams.MakePort = portsWith(UsbDevice);
    Seams.MakeBackend = backendOn(Air);

    runProgram(Seams, [&] {
        TResults Results;
        Results.Collect();
        // The lambdas below write to these by reference, so they are declared before Context,
        // whose end cuts the connections.
        int FoundUsb = 0;
        int FoundBt = 0;
        QObject Context;
        QObject::connect(USBThread, &TUSBThread::SignAddDevice, &Context, [&](const TDvcSelInfo &DI) {
            FoundUsb += DI.State == DvcPresence::Found;
        });
        QObject::connect(BTThread, &TBTThread::SignAddDevice, &Context, [&](const TDvcSelInfo &DI) {
            FoundBt += DI.State == DvcPresence::Found;
        });
        // Both links see a device, so a command taken by either would reach it.
        QTRY_VERIFY_WITH_TIMEOUT(FoundUsb > 0 && FoundBt > 0, kWaitMs);

        DvcParamsModel->LoadSchema(DvcModel::Pelkan);
        const QString Name = sharedParam(*UsbDevice);
        QVERIFY(!Name.isEmpty());
        // Emitted on the model itself, so the commands travel through the connections the program
        // made, not through a direct call to a link.
        emit DvcParamsModel->SignSendCmd(TCmdData(QStringLiteral("R"), Name));
        emit DvcParamsModel->SignSendCmd(TCmdData(QStringLiteral("W"), Name));
        QVERIFY(ProgramRig::LinksCaughtUp());
        QTest::qWait(kQuietMs);

        QCOMPARE(Results.All.size(), 0);
        // Finding the USB device may already have put other frames on it, so only R and W are
        // counted there; the Bluetooth device must have received nothing at all.
        QCOMPARE(requestsOf(*UsbDevice, QStringLiteral("R")), 0);
        QCOMPARE(requestsOf(*UsbDevice, QStringLiteral("W")), 0);
        QCOMPARE(BtDevice->Requests(), QStringList());
        QCOMPARE(DvcParamsModel->FindByCmd(Name)->State, int(NotRead));
    });
}

void TestProgram::commandReachesSelectedLinkAndResultTheModel_data()
{
    QTest::addColumn<int>("Link");
    QTest::newRow("USB") << int(DvcLinkUSB);
    QTest::newRow("Bluetooth") << int(DvcLinkBT);
}

void TestProgram::commandReachesSelectedLinkAndResultTheModel()
{
    QFETCH(int, Link);
    auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
    auto Air = std::make_shared<TSimBtAir>();
    TProgramSeams Seams;
    Seams.MakeBackend = backendOn(Air);
    // Only the selected link gets a device; the other one has an empty air or no simulated port
    // device.
    if (Link == DvcLinkUSB) {
        Seams.MakePort = portsWith(Device);
    } else {
        Seams.MakePort = portsWith(nullptr);
        Air->AddClassic(classicInfo(kBtAddress, QStringLiteral("Pelkan") + kSerial), Device);
    }

    runProgram(Seams, [&] {
        TResults Results;
        Results.Collect();
        DvcParamsModel->LoadSchema(DvcModel::Pelkan);
        const QString Name = sharedParam(*Device);
        QVERIFY(!Name.isEmpty());

        const bool Usb = Link == DvcLinkUSB;
        selectOnBoth(selection(TDvcLink(Link), Usb ? QStringLiteral("Pelkan") : kBtAddress));
        // The "V" result shows that the link is up, and the read is sent only after it.
        QTRY_VERIFY_WITH_TIMEOUT(Results.Count(QStringLiteral("V")) > 0, kWaitMs);

        // Created after linking, so refreshes before this point do not count.
        QSignalSpy Refreshed(DvcParamsModel, &TDvcParamsModel::SignRefreshData);
        emit DvcParamsModel->SignSendCmd(TCmdData(QStringLiteral("R"), Name));
        QTRY_COMPARE_WITH_TIMEOUT(DvcParamsModel->FindByCmd(Name)->State, int(Valid), kWaitMs);
        QVERIFY(Refreshed.count() > 0);
        // One frame means the read was not repeated. The next count covers both links together, so
        // a second link reacting, even with an error, would make it 2.
        QCOMPARE(requestsOf(*Device, QStringLiteral("R")), 1);
        // Only the selected link ran it.
        QCOMPARE(Results.Count(QStringLiteral("R")), 1);
    });
}

void TestProgram::quitWaitsForClosingExchangeOfLinkedUsbDevice()
{
    auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
    TProgramSeams Seams;
    Seams.MakePort = portsWith(Device);
    Seams.MakeBackend = backendOn(std::make_shared<TSimBtAir>());

    runProgram(Seams, [&] {
        TResults Results;
        Results.Collect();
        selectOnBoth(selection(DvcLinkUSB, QStringLiteral("Pelkan")));
        QTRY_VERIFY_WITH_TIMEOUT(Results.Count(QStringLiteral("V")) > 0, kWaitMs);
        // Still 0 while linked, so the single close counted after runProgram belongs to the
        // shutdown.
        QCOMPARE(Device->CloseCount(), 0);
    });
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(Device->CloseCount(), 1);
    // trimmed drops a space that may follow the code.
    QCOMPARE(Device->Requests().last().trimmed(), QStringLiteral("D"));
    QCOMPARE(Device->Mistakes(), QStringList());
}

void TestProgram::resultAfterLinksAreGoneReachesModel()
{
    TProgramSeams Seams;
    Seams.MakePort = portsWith(nullptr);
    Seams.MakeBackend = backendOn(std::make_shared<TSimBtAir>());
    const TSimDevice Device(DvcModel::Pelkan, kSerial, kPassword);

    QList<int> RefreshedWith;
    int StateOnRefresh = -1;
    QString Name;
    runProgram(Seams, [&] {
        DvcParamsModel->LoadSchema(DvcModel::Pelkan);
        Name = sharedParam(Device);
        QVERIFY(!Name.isEmpty());
        QObject::connect(DvcParamsModel, &TDvcParamsModel::SignRefreshData, [&] {
            RefreshedWith << published();
            StateOnRefresh = DvcParamsModel->FindByCmd(Name)->State;
        });
        // The moment the second link is gone, a result is queued to the hub as a link
        // thread's signal would queue it.
        TLinkHub *Hub = &MainWin->LinkHub();
        Log->OnDeath = [&, Hub](int Bit) {
            if (Bit != PubUsb)
                return;
            TCmdData C(QStringLiteral("R"), Name);
            C.Answer = Device.Param(Name);
            QMetaObject::invokeMethod(Hub, [Hub, C] { emit Hub->SignCmdResult(C); }, Qt::QueuedConnection);
        };
    });
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(RefreshedWith, QList<int>{PubApp | PubParams | PubSound | PubScreen | PubModel});
    QCOMPARE(StateOnRefresh, int(Valid));
    QCOMPARE(published(), 0);
}

// This main makes no application object, since the program creates its own and Qt allows only one
// at a time.
QTEST_APPLESS_MAIN(TestProgram)
#include "tst_program.moc"
