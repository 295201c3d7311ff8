/*
 * Translates between model codes and names through one constant table, searched row by row in
 * either direction, with a fixed text or DvcModel::None as the result when no row fits.
 */
#include "link/DeviceNames.h"

#include "link/LinkTypes.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

struct TDeviceNames {
    unsigned Code;
    const char *Latin;
    const char *Full;
};

// Latin is compared with the first word a device sends, so changing its spelling stops that model
// from being recognised, not just shown differently.
constexpr TDeviceNames kDevices[] = {
    {DvcModel::Ramsel, "Ramsel", "УОО Рамсел"},
    {DvcModel::TivorII, "Tivor-II", "Коммуникатор Тивор-II"},
    {DvcModel::NembaIII, "Nemba-III", "МТК Немба-III"},
    {DvcModel::Pelkan, "Pelkan", "УОО Пелкан"},
};

const TDeviceNames *findDevice(unsigned DvcType)
{
    for (const TDeviceNames &Entry : kDevices) {
        if (Entry.Code == DvcType)
            return &Entry;
    }
    return nullptr;
}

} // namespace

QString DeviceFullName(unsigned DvcType)
{
    const TDeviceNames *Names = findDevice(DvcType);
    return QString::fromUtf8(Names ? Names->Full : "Неизвестное устройство");
}

QString DeviceNumberedName(unsigned DvcType, const QString &Number)
{
    const QString Name = DeviceFullName(DvcType);
    return Number.isEmpty() ? Name : Name + QStringLiteral(" № ") + Number;
}

QString DeviceLatinName(unsigned DvcType)
{
    const TDeviceNames *Names = findDevice(DvcType);
    return QString::fromUtf8(Names ? Names->Latin : "Unknown");
}

int DeviceTypeFromName(const QString &Text, QString *Second)
{
    static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
    // Blanks in front or in a row yield no empty words: " Pelkan  1.23" splits into "Pelkan" and
    // "1.23".
    const QStringList Words = Text.split(kBlanks, Qt::SkipEmptyParts);
    // Set before the model is looked up, so Second is filled even when the result is None.
    if (Second)
        *Second = Words.size() > 1 ? Words.at(1) : QString();
    if (Words.isEmpty())
        return DvcModel::None;
    for (const TDeviceNames &Entry : kDevices) {
        if (Words.first() == QLatin1String(Entry.Latin))
            return int(Entry.Code);
    }
    return DvcModel::None;
}
