/*
 * Fills a register with generated devices, one at a time. Each device is recorded first, because
 * the Id this returns keys its site card, its history and its snapshot. Models are taken in turn,
 * while names, addresses and values come from one seeded generator. A failed connection, history
 * or snapshot call ends the fill with the register's Problem text in Why.
 */
#include "bench/RegisterFill.h"

#include "link/LinkTypes.h"
#include "model/SchemaLoader.h"
#include "register/Register.h"

#include <QHash>
#include <QStringList>

#include <cstdio>
#include <random>

namespace {

const char *const kStreets[] = {"Ленина",  "Садовая", "Мира",     "Гагарина", "Советская", "Лесная",
                                "Школьная", "Новая",   "Заводская", "Полевая",  "Набережная", "Молодёжная",
                                "Пушкина",  "Кирова",  "Победы",   "Чехова",   "Южная",     "Северная",
                                "Зелёная",  "Строителей"};
const char *const kKinds[] = {"Магазин", "Аптека", "Склад", "Кафе", "Офис", "Гараж", "Школа", "Салон", "Банк", "Квартира"};
const char *const kNames[] = {"Ромашка", "Север", "Вектор", "Лето", "Здоровье", "Уют", "Маяк", "Радуга", "Берёзка", "Старт"};
const int kModels[] = {DvcModel::Pelkan, DvcModel::Ramsel, DvcModel::TivorII, DvcModel::NembaIII};
constexpr int kSessionRows = 10;

void progress(const char *What, int Done, int Total)
{
    // Reports about every tenth of the work: each 1000 of 10000. A Total below 10 would give a
    // step of 0, so 1 is used instead of dividing by zero.
    if (Done % (Total / 10 > 0 ? Total / 10 : 1) == 0 || Done == Total)
        std::fprintf(stderr, "fill: %s %d/%d\n", What, Done, Total);
}

} // namespace

QString FillStreet(int Index)
{
    // The index wraps round the twenty names, so 23 gives the same street as 3; it must not be
    // negative.
    return QString::fromUtf8(kStreets[Index % int(std::size(kStreets))]);
}

bool FillRegister(TRegister &Register, const TFillSize &Size, QString *Why)
{
    // The fixed seed gives the same sequence of numbers on each run; the dates still move with the
    // clock.
    std::mt19937 Random(31);
    // Yields 0 to N - 1; N must be above zero, hence the checks for empty Names below.
    const auto pick = [&Random](int N) { return int(Random() % unsigned(N)); };
    QHash<int, QHash<QString, QString>> Defaults;
    for (const int Type : kModels)
        Defaults.insert(Type, SchemaDefaults(Type));

    // Whole division drops the remainder: 1000000 rows over 10000 devices are 100 each, but 25
    // over 10 are 2 each, 20 in all.
    const int RowsPerDevice = Size.Devices > 0 ? Size.HistoryRows / Size.Devices : 0;
    const QDateTime Start = QDateTime::currentDateTimeUtc().addDays(-3 * 365);
    for (int D = 0; D < Size.Devices; ++D) {
        const int Type = kModels[D % int(std::size(kModels))];
        const QString Serial = QStringLiteral("%1").arg(D + 1, 5, 10, QLatin1Char('0'));
        const qint64 Id = Register.RecordConnection(Type, Serial, QStringLiteral("1.%1").arg(pick(10)), DvcLinkUSB);
        if (Id == 0) {
            *Why = Register.Problem();
            return false;
        }
        const TSiteCard Card{
            QStringLiteral("%1 «%2»").arg(QString::fromUtf8(kKinds[pick(int(std::size(kKinds)))]),
                                          QString::fromUtf8(kNames[pick(int(std::size(kNames)))])),
            QStringLiteral("ул. %1, д. %2").arg(FillStreet(pick(int(std::size(kStreets))))).arg(1 + pick(120)),
            QStringLiteral("+7 9%1").arg(pick(1000000000), 9, 10, QLatin1Char('0')),
            D % 3 == 0 ? QStringLiteral("Ключ у охраны, сирена над входом") : QString()};
        Register.SetSiteCard(Id, Card);

        // The history: sessions of ten writes on the device's own parameters.
        const QStringList Names = Defaults.value(Type).keys();
        QList<THistorySession> Sessions;
        for (int R = 0; R < RowsPerDevice; ++R) {
            // Every tenth row opens a session. Rows count as hours and devices as ten minutes, so
            // the second session of device 1 starts 10 h 10 min after Start.
            if (R % kSessionRows == 0)
                Sessions << THistorySession{Start.addSecs(qint64(D) * 600 + R * 3600).toString(Qt::ISODateWithMs), {}};
            THistoryEntry E;
            // Entries of a session are one second apart: row 13 falls three seconds after its
            // session's start.
            E.Time = Sessions.last().Start().addSecs(R % kSessionRows);
            E.Cmd = Names.isEmpty() ? QStringLiteral("ZBR-1") : Names.at(pick(Names.size()));
            E.OldKnown = true;
            E.OldValue = QString::number(pick(4));
            E.NewValue = QString::number(pick(4));
            E.Check = TWriteCheck::Verified;
            Sessions.last().Entries << E;
        }
        if (!Sessions.isEmpty() && !Register.AddChanges(Id, Sessions)) {
            *Why = Register.Problem();
            return false;
        }

        // A snapshot: the factory configuration with a few values of its own.
        if (D < Size.Snapshots) {
            TConfigFile F;
            F.DvcType = Type;
            F.Serial = Serial;
            F.Firmware = QStringLiteral("1.00");
            F.Saved = Start.addDays(pick(3 * 365));
            for (auto It = Defaults.value(Type).cbegin(); It != Defaults.value(Type).cend(); ++It)
                F.Values.insert(It.key(), It.value());
            // The same name may be picked twice, and a later insert replaces the earlier, so at
            // most five values differ from the defaults.
            for (int K = 0; K < 5 && !Names.isEmpty(); ++K)
                F.Values.insert(Names.at(pick(Names.size())), QString::number(pick(4)));
            if (!Register.AddSnapshot(Id, SnapshotReason::ReadAll, F)) {
                *Why = Register.Problem();
                return false;
            }
        }
        progress("devices", D + 1, Size.Devices);
    }
    return true;
}
