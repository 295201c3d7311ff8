/*
 * Turns numeric codes, packed serial numbers and port faults into the texts shown to the user.
 * Coded names are found by lookUp in constant tables, with a fallback chosen by each caller, while
 * port faults are told apart by a chain of tests.
 */
#include "model/Catalogues.h"

#include "link/LinkTypes.h"
#include "link/PortFault.h"


namespace {

struct TCodeText {
    unsigned Code;
    const char *Text;
};

constexpr TCodeText kRadioSensors[] = {
    {1, "Вилта"},  {2, "Рамсел"}, {3, "Пелкан"}, {16, "Дорин"},
    {17, "Сагил"}, {18, "Хамир"}, {19, "Ортен"}, {80, "Рамсел-Е"},
};

// The trailing space parts the prefix from the serial digits that ThermoSensorName adds.
constexpr TCodeText kThermoFamilies[] = {
    {0x01, "DS1990 "},
    {0x22, "DS1822 "},
    {0x28, "DS1820 "},
};

// Code 0 needs its empty row: without it ErrorText would call a success an unknown error.
constexpr TCodeText kErrors[] = {
    {0, ""},
    {1, "Ошибка формата"},
    {2, "Неверный параметр"},
    {3, "Недопустимое значение"},
    {4, "Ошибка вычисления"},
    {5, "Неверная длинна"},
    {6, "Ошибка шифрования"},
    {7, "Должно быть зашифровано"},
    {20, "Не разрешено"},
    {21, "Занят"},
    {22, "Недопустимая команда"},
    {23, "Датчик не в режиме привязки"},
    {24, "Ошибка при выполнении операции"},
    {100, "Устройство отключено"},
    {101, "Истекло время"},
    {102, "Превышена длинна"},
    {103, "Неверный ответ"},
    {104, "Ошибка дешифрования"},
    {105, "Неизвестная команда"},
    {106, "Недопустимое значение"},
    {107, "Ошибка записи"},
};

// Searches row by row, so the rows need no order and the first match wins. N is deduced from the
// array, so a table can grow with no count to update.
template <std::size_t N>
QString lookUp(const TCodeText (&Table)[N], unsigned Code, const char *Default)
{
    for (const TCodeText &Entry : Table) {
        if (Entry.Code == Code)
            return QString::fromUtf8(Entry.Text);
    }
    return QString::fromUtf8(Default);
}

} // namespace

QString LinkName(int Link)
{
    switch (Link) {
    case DvcLinkAuto:
        return QStringLiteral("Автоматически");
    case DvcLinkBT:
        return QStringLiteral("Bluetooth");
    case DvcLinkUSB:
        return QStringLiteral("USB");
    default:
        return QString();
    }
}

QString RadioSensorName(unsigned Model)
{
    return lookUp(kRadioSensors, Model, "Неизвестно");
}

QString SensorSerialText(unsigned Number)
{
    // The widths are minimums: 45 gives "000-0045", and 12340000 gives "1234-0000".
    return QStringLiteral("%1-%2")
        .arg(Number / 10000, 3, 10, QLatin1Char('0'))
        .arg(Number % 10000, 4, 10, QLatin1Char('0'));
}

QString ThermoSensorName(quint64 RomCode)
{
    // The shift removes the family byte and the mask the top byte: 0xC500000A1B2C3D28 has family
    // 0x28 and gives "DS1820 00000A1B2C3D".
    constexpr quint64 kSerialMask = (quint64(1) << 48) - 1;
    const unsigned Family = unsigned(RomCode & 0xFF);
    const quint64 Serial = (RomCode >> 8) & kSerialMask;
    return lookUp(kThermoFamilies, Family, "Неизв. ")
        + QStringLiteral("%1").arg(Serial, 12, 16, QLatin1Char('0')).toUpper();
}

QString ErrorText(unsigned Error)
{
    return lookUp(kErrors, Error, "Неизвестная ошибка");
}

QString PortFaultText(const TPortFault &Fault)
{
    if (Fault.Kind == TPortFault::NoPermission) {
        const QString Group = Fault.Group.isEmpty() ? QStringLiteral("dialout") : Fault.Group;
        return QStringLiteral("Нет доступа к порту %1: добавьте пользователя в группу %2 "
                              "(sudo usermod -aG %2 $USER) и войдите в систему заново")
            .arg(Fault.Port, Group);
    }
    // Must come before the general holder test, which would match too and tell the user to close a
    // service like a program.
    if (Fault.Holder == QLatin1String("ModemManager"))
        return QStringLiteral("Порт %1 занят службой ModemManager: подождите несколько секунд или "
                              "остановите её (sudo systemctl stop ModemManager)")
            .arg(Fault.Port);
    if (!Fault.Holder.isEmpty())
        return QStringLiteral("Порт %1 занят программой %2 (PID %3): закройте её").arg(Fault.Port, Fault.Holder)
            .arg(Fault.HolderPid);
    // Reached when access was not refused and no holder is known.
    return QStringLiteral("Порт %1 занят другой программой (другой копией конфигуратора или "
                          "терминальной программой): закройте её")
        .arg(Fault.Port);
}
