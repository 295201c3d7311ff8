/*
 * Fills a simulated device with scripted starting state, then feeds it events from a timer. Each
 * Tick reads the device's mode, brings the counters Ticks and TicksInMode up to date and only then
 * picks what to queue, so the helpers it calls rely on counters already set for this tick. The
 * helpers choose table entries and signal levels from Ticks rather than at random. Detections,
 * sensor statuses and network levels wait until the device has no pending events; journal records
 * and the write confirmation do not.
 */
#include "tools/demo/DemoEvents.h"

#include "link/LinkTypes.h"
#include "tools/devsim/SimScript.h"

#include <QDateTime>
#include <QStringList>

namespace {

// What the device holds when the demo starts, in the simulator's script lines.
const char *const kCommonState[] = {
    "wifi Office 3 -45 office2024",
    "wifi Склад-2 2 -63 sklad",
    "wifi Guest 0 -71",
    "wifi Kafe_Na_Uglu_5GHz_Extender 3 -84 kafe",
    "wps Office",
    "thermo 6485183495025857064",
    "thermo 12322168836459178786",
    "bind K 0000001A2B3C 2",
};
const char *const kTivorState[] = {
    "journal 01-02-23 10:00:00 xphn xnew S1 3 E130 Тревога зона 5",
    "journal 02-02-23 11:30:15 xgpr xskp R401 Снятие пользователь 1",
    "journal 03-02-23 08:00:00 xeth xgsm S    E401 Взятие пользователь 2",
    "journal 04-02-23 09:15:00 xgsm xnew S 2  E130 Тревога зона 1",
    "journal 04-02-23 09:20:40 xeth xeth S12  R130 Восстановление зона 1",
    "journal 05-02-23 18:02:11 xerr xnew E301 Неисправность питания 220В",
    "journal 05-02-23 18:40:05 xgsm xnew E302 Неисправность: нет сети 220В на вводе щита ВРУ-1, прибор работает от резервного аккумулятора",
    "gsm 2 0 21 250.10",
    "eth 2 0 192.168.0.5",
};
// New journal events, in turn: channels, optional SMS block, code and text.
const char *const kJournalEvents[] = {
    "xgsm xnew E130 Тревога зона 3",
    "xeth xskp R130 Восстановление зона 3",
    "xgpr xnew S1   R401 Взятие пользователь 1",
    "xeth xgsm E401 Снятие пользователь 2",
};
// What an installer presents while the binding screen waits.
const char *const kKeys[] = {"0000001F4C2D", "00000A71B309", "0000001A2B3C"};
const char *const kFobs[] = {"5417302", "5417388"};
const quint32 kSensors[] = {7654321, 7650042};
constexpr int kSensorModel = 17;
// Ticks after entering a mode before the first report, and between reports.
constexpr int kFirstReportTick = 2;
// With kTickMs at 1500, detections are 6 s apart and journal records 12 s apart.
constexpr int kReportEveryTicks = 4;
constexpr int kJournalEveryTicks = 8;

// Takes the array by reference, so a plain pointer does not compile. The int result keeps the
// modulo on Turn signed.
template <typename T, size_t N> constexpr int count(const T (&)[N]) { return int(N); }

TSimRadioSensor demoSensor(int Zone)
{
    TSimRadioSensor S;
    S.Type = kSensorModel;
    S.Version = QStringLiteral("1.2");
    S.Signal = -71;
    // The zone makes the serial distinct: zone 4 gives 1234564.
    S.Serial = 1234560 + quint32(Zone);
    S.BatteryMv = 2950;
    S.ModeFlags = TSimRadioSensor::kBindingMode;
    S.Options = {0, 1, 0, 2};
    return S;
}

} // namespace

std::shared_ptr<TSimDevice> TDemoEvents::MakeDevice(int DvcType)
{
    auto Sim = std::make_shared<TSimDevice>(DvcType, kSerial, kPassword);
    for (const char *Line : kCommonState)
        TSimScript::Run(*Sim, QString::fromUtf8(Line));
    // Only this model gets the journal, modules and addresses here, and Tick likewise adds new
    // records for it alone.
    if (DvcType == DvcModel::TivorII)
        for (const char *Line : kTivorState)
            TSimScript::Run(*Sim, QString::fromUtf8(Line));
    Sim->SetRadioSensor(4, demoSensor(4));
    Sim->SetWiFiConnected(QStringLiteral("Office"));
    return Sim;
}

TDemoEvents::TDemoEvents(std::shared_ptr<TSimDevice> Device, QObject *Parent)
    : QObject(Parent), Sim(std::move(Device))
{
    connect(&Timer, &QTimer::timeout, this, &TDemoEvents::Tick);
    Timer.start(kTickMs);
}

void TDemoEvents::Tick()
{
    ++Ticks;
    const int Mode = Sim->Mode();
    // Zero on the tick that first sees a mode, then one more for each further tick in it.
    TicksInMode = Mode == LastMode ? TicksInMode + 1 : 0;
    LastMode = Mode;

    if (Sim->DvcType() == DvcModel::TivorII && Ticks % kJournalEveryTicks == 0)
        addJournalRecord();

    switch (Mode) {
    case TSimDevice::ModeKey:
    case TSimDevice::ModeFob:
    case TSimDevice::ModeRadioSensor:
        reportDetection(Mode);
        break;
    case TSimDevice::ModeSensorStatus:
        // A sensor in the zone keeps reporting while its screen is open.
        if (!Sim->HasRadioSensor(Sim->ModeZone()))
            Sim->SetRadioSensor(Sim->ModeZone(), demoSensor(Sim->ModeZone()));
        // Acts on odd ticks in the mode, so every 3 s at most, and skips a turn while earlier
        // events are unread, which keeps the queue from growing.
        if (Sim->PendingEvents() == 0 && TicksInMode % 2 == 1) {
            TSimRadioSensor S = Sim->RadioSensor(Sim->ModeZone());
            // Ranges from -68 to -72 as Ticks advances.
            S.Signal = -68 - (Ticks % 5);
            Sim->SetRadioSensor(Sim->ModeZone(), S);
            Sim->QueueSensorStatus(Sim->ModeZone());
        }
        break;
    case TSimDevice::ModeSensorWrite:
        // One confirmation per stay in the mode, on the tick that first sees it.
        if (TicksInMode == 0)
            Sim->QueueDone();
        break;
    case TSimDevice::ModeWiFi:
        reportWiFiLevels();
        break;
    default:
        break;
    }
}

void TDemoEvents::reportDetection(int Mode)
{
    // Due at TicksInMode 2, 6, 10 and so on. A turn that finds events pending is dropped, and the
    // next chance comes four ticks later.
    if (TicksInMode < kFirstReportTick || (TicksInMode - kFirstReportTick) % kReportEveryTicks != 0
        || Sim->PendingEvents() > 0)
        return;
    // Due turns are four ticks apart, so consecutive ones step through the table: with three keys,
    // Ticks 10 gives entry 2 and Ticks 14 gives 3 % 3, entry 0.
    const int Turn = Ticks / kReportEveryTicks;
    if (Mode == TSimDevice::ModeKey)
        Sim->QueueKey(QString::fromLatin1(kKeys[Turn % count(kKeys)]));
    else if (Mode == TSimDevice::ModeFob)
        Sim->QueueFob(QString::fromLatin1(kFobs[Turn % count(kFobs)]));
    else
        Sim->QueueSensor(kSensors[Turn % count(kSensors)], kSensorModel);
}

void TDemoEvents::reportWiFiLevels()
{
    if (Sim->PendingEvents() > 0)
        return;
    // The levels drift a little, as a scan a moment later finds them.
    const struct {
        const char *Name;
        int Security;
        int Level;
    } Seen[] = {{"Office", 3, -45}, {"Склад-2", 2, -63}, {"Guest", 0, -71}};
    // Empty unless the state is 2, so no network is then marked OK.
    const QString Joined = Sim->WiFiState() == 2 ? Sim->WiFiConnected() : QString();
    for (const auto &N : Seen) {
        const QString Name = QString::fromUtf8(N.Name);
        // Lowers the base level by 0 to 3, out of step between names of different length. At Ticks
        // 10, Office (6 characters) stays at -45 while Guest (5) drops by 3 to -74.
        const int Level = N.Level - (Ticks + int(Name.size())) % 4;
        Sim->QueueRaw(QStringLiteral("N \"%1\",%2,%3,%4")
                          .arg(Name).arg(N.Security).arg(Level)
                          .arg(Name == Joined ? QStringLiteral("OK") : QStringLiteral("NO")),
                      TSimDevice::ModeWiFi);
    }
}

void TDemoEvents::addJournalRecord()
{
    static_assert(count(kJournalEvents) > 0, "events to log");
    const QString When = QDateTime::currentDateTimeUtc().toString(QStringLiteral("dd-MM-yy HH:mm:ss"));
    const int Turn = Ticks / kJournalEveryTicks;
    // The same layout as the text after "journal" in kTivorState: time, space, event. The first
    // record comes at Ticks 8, where Turn is 1, so the table's first entry is reached only at
    // Ticks 32.
    Sim->AddJournalRecord(When + QLatin1Char(' ') + QString::fromUtf8(kJournalEvents[Turn % count(kJournalEvents)]));
}
