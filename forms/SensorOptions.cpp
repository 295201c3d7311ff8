/*
 * Holds what differs between radio sensor models, namely the captions and items of their options,
 * and words the status report. The tables are positional: a row's place matches the place of its
 * value in the sensor's option list, and an item's place after the caption is the value itself.
 * Reordering either would change what is shown and written.
 */
#include "forms/SensorOptions.h"

#include "model/Catalogues.h"

namespace {
constexpr uint kBindingModeBit = 0x80;
// Sensor models with options of their own.
constexpr uint kDorin = 16;
constexpr uint kSagil = kSensorWithAntennaNote;
constexpr uint kHamir = 18;
constexpr uint kOrten = 19;
constexpr uint kMainAlarm = 0x01;
constexpr uint kExtraAlarms = 0x06;
constexpr uint kTamperOpen = 0x10;
constexpr uint kBatteryLow = 0x20;
// Main 0x01, extra 0x06 and tamper 0x10 together; low battery is left out, so it does not turn the
// alarm line red.
constexpr uint kAnyAlarm = 0x17;

QStringList option(const char *Text)
{
    return QString::fromUtf8(Text).split(QLatin1Char('|'));
}

// Status 0x12 reads "Доп.тревога, Вскрыт" in red; 0x10 alone reads "Норма, Вскрыт", still in red;
// 0x20 reads "Норма, Закрыт" in green.
QString alarmLine(uint Status)
{
    QString Line;
    if (Status & kMainAlarm)
        Line = QStringLiteral("Осн.тревога");
    if (Status & kExtraAlarms) {
        if (!Line.isEmpty())
            Line += QStringLiteral(", ");
        Line += QStringLiteral("Доп.тревога");
    }
    if (Line.isEmpty())
        Line = QStringLiteral("Норма");
    Line += (Status & kTamperOpen) ? QStringLiteral(", Вскрыт") : QStringLiteral(", Закрыт");
    const QString Colour = (Status & kAnyAlarm) ? QStringLiteral("<FONT COLOR=#C00000>") : QStringLiteral("<FONT COLOR=#008000>");
    return Colour + Line;
}
} // namespace

QList<QStringList> SensorOptions(uint SensorType)
{
    // Shared by four models but not at the same place: second for types 16 and 19, first for 17
    // and 18.
    const QStringList Power = option("Мощность:|Максимальная|-3дБ|-6дБ|-12дБ|-18дБ");
    switch (SensorType) {
    case kDorin:
        return {option("Чувствительность:|Сверхвысокая|Высокая|Средняя|Низкая"), Power};
    case kSagil:
        return {Power, option("Внешний контакт:|Не использ.|Замыкающий|Размыкающий"),
                option("Геркон:|Не использ.|Используется"),
                option("Режим:|Охрана|Счетчик воды|Счетчик воды Namur|Счт.воды Namur, контр.протечек")};
    case kHamir:
        return {Power, option("Детектор дыма:|Выкл.|Низк.чувствит.|Норм.чувствит.|Высок. чувствит."),
                option("Детектор перегрева:|Выкл.|50град|60град|70град|80град|90град"),
                option("Детектор скорости нагрева:|Выкл.|Включен")};
    case kOrten:
        return {option("Контроль:|Перемещения|Удары|Ориентация|Свободное падение"), Power,
                option("Чувствительность:|0(высшая)|1|2|3|4|5|6|7|8|9(низшая)")};
    // An unknown model yields an empty list, for which the form draws no rows.
    default:
        return {};
    }
}

bool InBindingMode(const TSensorStatus &S)
{
    return (S.ModeFlags & kBindingModeBit) != 0;
}

QString SensorReportText(const TSensorStatus &S)
{
    if (S.Type == 0)
        return QString();
    // The colour tags are not closed, so a coloured part is followed by a switch back to black.
    // The version is escaped because it is text that goes into rich text.
    QString T = QStringLiteral("Датчик <FONT COLOR=#0000A0>") + RadioSensorName(S.Type)
        + QStringLiteral("<FONT COLOR=BLACK> версия ") + S.Version.toHtmlEscaped() + QStringLiteral(", сн <FONT COLOR=#0000A0>")
        + SensorSerialText(S.Serial) + QStringLiteral("<FONT COLOR=BLACK><BR>");
    // A battery value of 2987 reads as "2.987 В".
    T += QStringLiteral("Батарея ") + QStringLiteral("%1 В").arg(S.BatteryMv / 1000.0, 0, 'f', 3)
        + ((S.Status & kBatteryLow) ? QStringLiteral(" <FONT COLOR=#FF0000>(разряд)<FONT COLOR=BLACK>")
                                    : QStringLiteral(" (норма)"))
        + QStringLiteral("<BR>");
    T += alarmLine(S.Status) + QStringLiteral("<FONT COLOR=BLACK><BR>");
    T += QStringLiteral("<FONT COLOR=#606060>Сигнал ") + QStringLiteral("%1 дБ").arg(S.Signal)
        + QStringLiteral("<FONT COLOR=BLACK><BR>");
    T += InBindingMode(S) ? QStringLiteral("<FONT COLOR=#400000>Режим привязки")
                          : QStringLiteral("<FONT COLOR=#400000>Нормальный режим");
    return T;
}
