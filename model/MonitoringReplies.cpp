/*
 * Reads monitoring replies by splitting them into fields and checking each field's count and form
 * before handing anything back. The detection and status parsers fill a local result and copy it
 * out only once the whole reply has passed, so a caller's struct keeps its old contents when they
 * return false. The thermo list is more lenient: it drops single entries that do not read and
 * keeps the rest.
 */
#include "model/MonitoringReplies.h"

#include "model/ValueCodecs.h"

namespace {
const QString kNoOwner = QStringLiteral("N");
const QString kSensorKind = QStringLiteral("S");
const QString kStatusWord = QStringLiteral("P");
const QString kNoSensors = QStringLiteral("NO");
constexpr int kStatusElements = 8;
constexpr uint kMaxByte = 255;

bool isKnownKind(const QString &Kind)
{
    return Kind == QLatin1String("D") || Kind == QLatin1String("W") || Kind == QLatin1String("T")
        || Kind == kSensorKind;
}
} // namespace

bool ParseDetection(const QString &Answer, TDetection &D)
{
    const QStringList F = Answer.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Three fields is the minimum for every kind; the exact count is checked further down, because
    // a radio sensor carries a fourth.
    if (F.size() < 3 || !isKnownKind(F.at(0)))
        return false;
    TDetection R;
    R.Kind = F.at(0);
    R.Id = F.at(1).trimmed();
    R.Owner = F.at(2).trimmed();
    // A field of other blanks (a vertical tab) is no code: nothing could be bound to it.
    if (R.Id.isEmpty() || R.Owner.isEmpty())
        return false;
    // The number is read only to validate the owner, which stays text as received, so "005" keeps
    // its zeros and has to be compared through IsOtherHolder.
    uint Number = 0;
    if (R.Owner != kNoOwner && !ReadDecimal(R.Owner, Number))
        return false;
    if (R.Kind != kSensorKind) {
        if (F.size() != 3)
            return false;
        D = R;
        return true;
    }
    uint Serial = 0;
    if (F.size() != 4 || !ReadDecimal(R.Id, Serial) || !ReadDecimal(F.at(3), R.SensorType))
        return false;
    D = R;
    return true;
}

bool IsOtherHolder(const QString &Owner, const QString &Number)
{
    if (Owner.isEmpty() || Owner == kNoOwner)
        return false;
    // Comparing as numbers makes "005" and "5" the same holder. Text that does not convert counts
    // as 0 on either side.
    return Owner.toUInt(nullptr, 10) != Number.toUInt(nullptr, 10);
}

bool ParseSensorStatus(const QString &Answer, TSensorStatus &S)
{
    const QStringList Parts = Answer.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (Parts.size() != 2 || Parts.at(0) != kStatusWord)
        return false;
    // Empty parts are kept here, unlike in the split on blanks, so that an empty element cannot
    // shift the ones after it to a wrong position.
    const QStringList E = Parts.at(1).split(QLatin1Char(','));
    if (E.size() < kStatusElements || E.size() > kStatusElements + kMaxSensorOptions)
        return false;
    TSensorStatus R;
    R.Version = E.at(2).trimmed();
    if (!ReadDecimal(E.at(0), R.Zone) || !ReadDecimal(E.at(1), R.Type) || !ReadDecimal(E.at(3), R.Signal)
        || !ReadDecimal(E.at(4), R.Serial) || !ReadDecimal(E.at(5), R.Status) || !ReadDecimal(E.at(6), R.BatteryMv)
        || !ReadDecimal(E.at(7), R.ModeFlags))
        return false;
    // Everything past the eight fixed elements is an option; one value of 256 or more refuses the
    // whole message.
    for (int I = kStatusElements; I < E.size(); ++I) {
        uint V = 0;
        if (!ReadDecimal(E.at(I), V) || V > kMaxByte)
            return false;
        R.Options << int(V);
    }
    S = R;
    return true;
}

QStringList UnboundThermoCodes(const QString &Answer)
{
    QStringList Codes;
    if (Answer.trimmed() == kNoSensors)
        return Codes;
    const QStringList Entries = Answer.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &Entry : Entries) {
        const QStringList F = Entry.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (F.size() != 2 || F.at(1).trimmed() != kNoOwner)
            continue;
        // The code goes into the slot's parameter as it stands, so it must be a plain number.
        bool Ok = false;
        // The conversion is run for its flag alone: it rejects codes beyond 64 bits, and the digit
        // check then rejects whatever else it tolerates around the digits. The original text is
        // kept, leading zeros included.
        F.at(0).trimmed().toULongLong(&Ok, 10);
        if (!Ok || !HasOnlyChars(F.at(0).trimmed(), CharSet::Digits))
            continue;
        Codes << F.at(0).trimmed();
        // The limit counts accepted codes, so bound or unreadable entries do not use it up.
        if (Codes.size() == kMaxThermoSensors)
            break;
    }
    return Codes;
}
