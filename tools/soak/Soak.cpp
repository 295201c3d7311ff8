/*
 * Works a simulated device through a TUSBThread with a random mix of commands and faults, paced by
 * a timer. Run connects the signals and enters the event loop; OnStep sends at most one piece of
 * work per tick, and OnCmdResult takes the answers, lowers Outstanding and records what each write
 * came to. When the time is up, finished drains the open commands and sends a last "S" before the
 * loop ends. The link is then destroyed and report compares the records with the device.
 */
#include "tools/soak/Soak.h"

#include "link/LinkTypes.h"
#include "link/MetaTypes.h"
#include "link/USBThread.h"
#include "tools/devsim/SimDevice.h"
#include "tools/devsim/SimPorts.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

const QString kSerial = QStringLiteral("00042");
const QString kPassword = QStringLiteral("1234");
constexpr int kParams = 8;        ///< ZPR-1 .. ZPR-8, numbers 0 to 8
constexpr int kMaxValue = 8;
constexpr int kStepMs = 5;
// New reads, writes and faults wait while this many commands are unanswered, so the queue to the
// link stays short.
constexpr int kMaxOutstanding = 4;
constexpr int kBusyPauseMs = 20;
/// A command not answered in this long means the link hangs.
constexpr int kStallMs = 30000;
/// How long a fault stays switched on before the device is put right again.
constexpr int kFaultMs = 400;
/// Share of the run before the resident size is taken as the level to stay at.
constexpr int kWarmUpPercent = 25;
// Successful polls after which a monitoring session is stopped.
constexpr int kMonitorPolls = 6;
/// A monitoring session ends after this long even when polls were lost to faults.
constexpr int kMonitorMs = 5000;

QString param(int I)
{
    return QStringLiteral("ZPR-%1").arg(I);
}

/// A figure of /proc/self/status in kB: "VmRSS" now, "VmHWM" the most it has been, as the
/// kernel keeps it (samples between steps would miss a peak, and the end may come after one).
qint64 statusKb(const char *Key)
{
    QFile F(QStringLiteral("/proc/self/status"));
    // With no such file the figures are 0; WarmRssKb then stays 0 and report skips the growth
    // check.
    if (!F.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmRSS:   5120 kB" loses its key, is trimmed to "5120 kB" and gives 5120.
    for (const QByteArray &Line : F.readAll().split('\n'))
        if (Line.startsWith(Key))
            return Line.mid(int(qstrlen(Key))).trimmed().split(' ').first().toLongLong();
    return 0;
}

qint64 residentKb()
{
    return statusKb("VmRSS:");
}

} // namespace

TSoak::TSoak(const TOptions &Options)
    : Opt(Options), Rng(Options.Seed)
{
    // Queued signals store copies of their arguments, which Qt can do only for types its meta-type
    // system knows.
    RegisterMetaTypes();
}

TSoak::~TSoak() = default;

int TSoak::Run()
{
    QHash<QString, QString> Store;
    for (int I = 1; I <= kParams; ++I)
        Store.insert(param(I), QStringLiteral("0"));
    Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword, Store);
    auto Dvc = Device;
    // The factory holds a shared reference of its own, so its ports work on the very device that
    // report reads afterwards.
    Link = std::make_unique<TUSBThread>(nullptr, [Dvc] {
        auto Ports = std::make_unique<TSimPorts>();
        Ports->AddDevice(Dvc);
        return Ports;
    });
    Link->SetBusyPauseMs(kBusyPauseMs);
    // Both slots run from the event loop of the thread TSoak lives in, so the counters they share
    // with OnStep need no lock.
    connect(Link.get(), &TUSBThread::SignCmdResult, this, &TSoak::OnCmdResult, Qt::QueuedConnection);
    connect(Link.get(), &TUSBThread::SignAddDevice, this, &TSoak::OnAddDevice, Qt::QueuedConnection);
    connect(this, &TSoak::SignSendCmd, Link.get(), &TUSBThread::OnSendCmd, Qt::QueuedConnection);
    connect(this, &TSoak::SignSetDvcConnect, Link.get(), &TUSBThread::OnSetDvcConnect, Qt::QueuedConnection);

    Step = new QTimer(this);
    connect(Step, &QTimer::timeout, this, &TSoak::OnStep);
    Clock.start();
    // Started before any command goes out, because the stall check in OnStep measures from it even
    // when no result has come yet.
    LastResult.start();
    Link->start();
    Step->start(kStepMs);
    QCoreApplication::exec();
    // The link must be gone before the report, so that the values compared are those left after
    // its closing exchange.
    Link.reset();
    return report();
}

void TSoak::OnAddDevice(TDvcSelInfo DI)
{
    // The first device found is taken and later announcements are ignored; until then OnStep sends
    // nothing.
    if (Selected || DI.State != DvcPresence::Found)
        return;
    DI.Password = kPassword;
    Selected = true;
    ++Outstanding; // the "V" the selection queues
    emit SignSetDvcConnect(DI);
}

void TSoak::OnCmdResult(TCmdData C)
{
    // Any result, a failed one or a poll's included, shows that the link is alive.
    LastResult.restart();
    // "GR" results come from the idle link's own polls, which send never counted, so they must not
    // lower the count.
    if (C.Cmd != QLatin1String("GR"))
        Outstanding = qMax(0, Outstanding - 1);
    const QString Outcome = C.Error == 0 ? QStringLiteral("ok") : QStringLiteral("error %1").arg(C.Error);
    // Keys read like "W ok" or "R error 7"; report looks up "W ok" by this exact form.
    Counts[C.Cmd + QLatin1Char(' ') + Outcome] += 1;
    if (C.Cmd == QLatin1String("W"))
        noteWrite(C);
    if (C.Cmd == QLatin1String("GR") && C.Error == 0)
        ++MonitorPolls;
}

void TSoak::noteWrite(const TCmdData &C)
{
    // A parameter seen for the first time gets an entry with Done false, which report leaves out.
    TWriteSeen &W = LastWrite[C.Prm];
    if (C.Error == 0) {
        // A confirmed write settles the value again. After 5 is confirmed and 7 is lost the
        // parameter is uncertain; once 2 is confirmed it is checked against 2. This relies on
        // results coming in the order of the writes.
        W = TWriteSeen{C.Value, true, false};
        return;
    }
    // A device error answers before the value is taken; a lost exchange may have been taken.
    if (C.Error >= LinkErr::NoReply)
        W.Uncertain = true;
}

void TSoak::OnStep()
{
    const qint64 Ms = Clock.elapsed();
    const qint64 Rss = residentKb();
    // Seconds * 10 * percent is that share of the run in milliseconds: 600 s at 25 percent gives
    // 150000 ms. The reading is taken once, as 0 means not taken yet.
    if (WarmRssKb == 0 && Ms >= qint64(Opt.Seconds) * 10 * kWarmUpPercent)
        WarmRssKb = Rss;
    // This stands ahead of the Ending branch so that a command hanging during the final drain also
    // ends the run.
    if (Outstanding > 0 && LastResult.hasExpired(kStallMs)) {
        Failure = QStringLiteral("no result for %1 ms with %2 commands outstanding").arg(kStallMs).arg(Outstanding);
        QCoreApplication::exit();
        return;
    }
    if (FaultAge.isValid() && FaultAge.hasExpired(kFaultMs))
        clearFaults();
    if (!Ending && Ms >= qint64(Opt.Seconds) * 1000)
        Ending = true;
    // No new random work from here on; finished is asked on every tick until the last commands are
    // answered.
    if (Ending) {
        if (finished())
            QCoreApplication::exit();
        return;
    }
    if (!Selected || Outstanding >= kMaxOutstanding)
        return;
    // While a monitoring form is open the screens send nothing else; the idle link polls.
    if (Monitoring) {
        // At 5 ms a step, one chance in 20 moves the session on about every 100 ms.
        if (Rng.bounded(20) == 0)
            monitor();
        return;
    }
    // Half of the ticks read, 40 in 100 write, 3 open monitoring and 7 switch on a fault, or do
    // nothing while one is still on.
    const int Dice = Rng.bounded(100);
    if (Dice < 50)
        read();
    else if (Dice < 90)
        write();
    else if (Dice < 93)
        monitor();
    else if (!FaultAge.isValid())
        fault();
}

// Every command must go through here: OnCmdResult takes one off for each answer, and an uncounted
// command would let the run end too early.
void TSoak::send(const TCmdData &C)
{
    ++Outstanding;
    emit SignSendCmd(C);
}

void TSoak::read()
{
    send(TCmdData(QStringLiteral("R"), param(1 + Rng.bounded(kParams))));
}

void TSoak::write()
{
    TCmdData C(QStringLiteral("W"), param(1 + Rng.bounded(kParams)));
    // The upper bound is exclusive, so the values run from 0 to kMaxValue itself.
    C.Value = QString::number(Rng.bounded(kMaxValue + 1));
    send(C);
}

// Moves the session one stage per call: the first opens it, later ones queue a key on the device,
// and once enough polls have succeeded or the time is over the next call closes it.
void TSoak::monitor()
{
    if (!Monitoring) {
        TCmdData Start(QStringLiteral("MK"));
        Start.Number = 3;
        Monitoring = true;
        MonitorPolls = 0;
        MonitorAge.start();
        Counts[QStringLiteral("monitoring sessions")] += 1;
        send(Start);
        return;
    }
    if (MonitorPolls < kMonitorPolls && !MonitorAge.hasExpired(kMonitorMs)) {
        // Twelve upper-case hex digits padded with zeros, so 0x1a2b becomes "000000001A2B".
        Device->QueueKey(QStringLiteral("%1").arg(Rng.bounded(1u << 30), 12, 16, QLatin1Char('0')).toUpper());
        return;
    }
    TCmdData Stop(QStringLiteral("MS"));
    Stop.Number = 0;
    Monitoring = false;
    send(Stop);
}

// Switches on one of eight faults. The busy, refused and silence cases act on the device at once;
// the others only fill F, which is handed over at the end.
void TSoak::fault()
{
    const QString Cmd = Rng.bounded(2) ? QStringLiteral("W") : QStringLiteral("R");
    TSimByteFault F;
    F.Cmd = Cmd;
    F.Replies = 1;
    switch (Rng.bounded(8)) {
    case 0:
        F.NoEnd = true;
        F.HangUp = true;
        Counts[QStringLiteral("fault hang-up")] += 1;
        break;
    case 1:
        Device->SetBusy(Cmd, 1 + Rng.bounded(3));
        Counts[QStringLiteral("fault busy")] += 1;
        break;
    case 2:
        Device->SetBusy(QStringLiteral("W"), 12);
        Counts[QStringLiteral("fault busy storm")] += 1;
        break;
    case 3:
        Device->SetRefused(Cmd, true);
        Counts[QStringLiteral("fault refused")] += 1;
        break;
    case 4:
        Device->SetNoAnswer(1);
        Counts[QStringLiteral("fault silence")] += 1;
        break;
    case 5:
        F.Cmd = QStringLiteral("W");
        F.Before = QByteArray("\x01~", 2);
        Counts[QStringLiteral("fault garbage")] += 1;
        break;
    case 6:
        F.Pieces = 2 + Rng.bounded(5);
        F.PieceDelayMs = Rng.bounded(300);
        Counts[QStringLiteral("fault split")] += 1;
        break;
    default:
        // One character over the limit, and with no end mark.
        F.OversizeTo = TSimPorts::kMaxReplyChars + 1;
        F.NoEnd = true;
        Counts[QStringLiteral("fault oversize")] += 1;
        break;
    }
    // True just for the cases that filled F; the rest left only its command and reply count set.
    if (F.HangUp || F.Pieces > 0 || !F.Before.isEmpty() || F.OversizeTo > 0)
        Device->SetByteFault(F);
    // A running FaultAge is also the mark that a fault is on: OnStep starts no second one until
    // clearFaults invalidates it.
    FaultAge.start();
}

void TSoak::clearFaults()
{
    // The installer plugs a pulled-out device back in.
    Device->ClearFaults();
    FaultAge.invalidate();
}

// Called repeatedly until it returns true. Each pass does what is still open: clear the fault,
// stop monitoring, wait for the answers, send "S" once and wait for its answer too.
bool TSoak::finished()
{
    // Faults go first, or the closing commands could be lost to them.
    if (FaultAge.isValid())
        clearFaults();
    if (Monitoring) {
        TCmdData Stop(QStringLiteral("MS"));
        Stop.Number = 0;
        Monitoring = false;
        send(Stop);
    }
    if (Outstanding > 0)
        return false;
    // As the program ends a session with writes: the device keeps them, and the link's
    // closing "D" must not take them back.
    if (!Saved) {
        Saved = true;
        send(TCmdData(QStringLiteral("S")));
        return false;
    }
    return true;
}

// Failure keeps the first cause found, so a stall noted by OnStep is not overwritten by the checks
// here.
int TSoak::report()
{
    for (auto It = Counts.constBegin(); It != Counts.constEnd(); ++It)
        std::printf("%-22s %d\n", qPrintable(It.key()), It.value());
    int Checked = 0;
    for (auto It = LastWrite.constBegin(); It != LastWrite.constEnd(); ++It) {
        // Only parameters whose last known value is certain can be compared.
        if (!It->Done || It->Uncertain)
            continue;
        ++Checked;
        if (Device->Param(It.key()) != It->Value && Failure.isEmpty())
            Failure = QStringLiteral("%1 was written as %2 but the device holds %3")
                          .arg(It.key(), It->Value, Device->Param(It.key()));
    }
    const qint64 EndRssKb = residentKb();
    const qint64 PeakRssKb = statusKb("VmHWM:");
    std::printf("writes checked         %d\n", Checked);
    std::printf("resident kB            warm %lld, end %lld, peak %lld\n", WarmRssKb, EndRssKb, PeakRssKb);
    if (Failure.isEmpty() && PeakRssKb < EndRssKb)
        Failure = QStringLiteral("the peak of resident memory reads below its end");
    // With 50000 kB warm, 83000 kB at the end and a limit of 32768, the growth of 33000 fails the
    // run.
    if (Failure.isEmpty() && WarmRssKb > 0 && EndRssKb - WarmRssKb > Opt.MaxGrowthKb)
        Failure = QStringLiteral("resident memory grew by %1 kB after the warm-up").arg(EndRssKb - WarmRssKb);
    // Without this a run in which every write failed would have nothing to compare and would pass.
    if (Failure.isEmpty() && Counts.value(QStringLiteral("W ok")) == 0)
        Failure = QStringLiteral("no write succeeded");
    if (!Failure.isEmpty()) {
        std::printf("FAILED: %s\n", qPrintable(Failure));
        return 1;
    }
    std::printf("soak passed\n");
    return 0;
}
