#include "journal/JrnRecord.h"

#include <QRegularExpression>
#include <QVector>

namespace {

const QChar kBlank = QLatin1Char(' ');
const QString kDateFormat = QStringLiteral("dd-MM-yyyy");
const QString kTimeFormat = QStringLiteral("HH:mm:ss");
constexpr int kDateChars = 10;     ///< "dd-MM-yyyy"
constexpr int kDateTimeChars = 19; ///< "dd-MM-yyyy HH:mm:ss"
const QString kNone = QStringLiteral("Нет");
/// Where the century goes into "dd-MM-yy HH:mm:ss".
constexpr int kCenturyPos = 6;
/// Date, time and the two channels come before the SMS block and the event text.
constexpr int kLeadingFields = 4;
constexpr int kSmsBlockChars = 4;
constexpr int kChannelChars = 4;   ///< a mark and the three-letter token

/// The record split at single blanks; two blanks in a row make an empty field.
QList<QStringView> fields(const QString &R)
{
    return QStringView(R).split(kBlank);
}

/// Characters 2 to 4 of a channel field.
QString channelOf(const QList<QStringView> &F, int I)
{
    return ChannelName(I < F.size() ? F.at(I).mid(1, 3).toString() : QString());
}

QDateTime timeOf(const QList<QStringView> &F)
{
    if (F.size() < 2)
        return QDateTime();
    QString Text = F.at(0).toString() + kBlank + F.at(1).toString();
    Text.insert(qMin(kCenturyPos, Text.size()), QStringLiteral("20"));
    // Read as UTC straight away: read as local time first, an hour the local clock skips
    // would not read at all.
    if (Text.size() != kDateTimeChars || Text.at(kDateChars) != kBlank)
        return QDateTime();
    const QDate Day = QDate::fromString(Text.left(kDateChars), kDateFormat);
    const QTime Clock = QTime::fromString(Text.mid(kDateChars + 1), kTimeFormat);
    if (!Day.isValid() || !Clock.isValid())
        return QDateTime();
    return QDateTime(Day, Clock, Qt::UTC);
}

/// Everything from the fifth field on, as the record has it.
QString eventPart(const QString &R)
{
    int At = 0;
    for (int I = 0; I < kLeadingFields; ++I) {
        At = R.indexOf(kBlank, At);
        if (At < 0)
            return QString();
        ++At;
    }
    return R.mid(At);
}

/// Takes the SMS block off the front of E and gives the phones it names.
QString takeSmsPhones(QString &E)
{
    if (!E.startsWith(QLatin1Char('S')) || E.size() < kSmsBlockChars)
        return QString();
    QStringList Phones;
    for (int J = 1; J < kSmsBlockChars; ++J) {
        if (E.at(J) != kBlank)
            Phones << QString::number(J);
    }
    E.remove(0, kSmsBlockChars);
    return Phones.isEmpty() ? kNone : Phones.join(QLatin1Char(','));
}

} // namespace

QString ChannelName(const QString &Token)
{
    static const struct {
        const char *Token;
        const char *Text;
    } kChannels[] = {
        {"new", "..."},  {"skp", "Пропущ."}, {"phn", "Тлф"},     {"gpr", "GPRS"},
        {"gsm", "GSM"}, {"eth", "Ethernet"}, {"err", "Ошибка"},
    };
    for (const auto &C : kChannels) {
        if (Token == QLatin1String(C.Token))
            return QString::fromUtf8(C.Text);
    }
    return kNone;
}

TJrnRecord TJrnRecord::Decode(const QString &R)
{
    const QList<QStringView> F = fields(R);
    TJrnRecord Rec;
    Rec.Time = timeOf(F);
    Rec.MainChannel = channelOf(F, 2);
    Rec.AddChannel = channelOf(F, 3);

    QString E = eventPart(R).trimmed();
    Rec.SmsPhones = takeSmsPhones(E);
    E = E.simplified();
    const int Gap = E.indexOf(kBlank);
    Rec.Tag = Gap < 0 ? E : E.left(Gap);
    Rec.Text = Gap < 0 ? QString() : E.mid(Gap + 1);
    return Rec;
}

bool TJrnRecord::IsWellFormed(const QString &R)
{
    static const QRegularExpression kDate(QStringLiteral("^[0-9][0-9]-[0-9][0-9]-[0-9][0-9]$"));
    static const QRegularExpression kTime(QStringLiteral("^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$"));
    const QList<QStringView> F = fields(R);
    if (F.size() < kLeadingFields)
        return false;
    // A date that is no calendar day (a device whose clock was never set) still makes a
    // record: it is listed without its date.
    return kDate.match(F.at(0).toString()).hasMatch() && kTime.match(F.at(1).toString()).hasMatch()
        && F.at(2).size() == kChannelChars && F.at(3).size() == kChannelChars;
}

QStringList SplitJrnReply(const QString &Answer, int Max)
{
    // From the end, so that an endless reply costs no more than the records kept.
    QStringList Texts;
    int End = Answer.size();
    while (End > 0 && Texts.size() < Max) {
        const int Bar = Answer.lastIndexOf(QLatin1Char('|'), End - 1);
        const int Begin = Bar + 1;
        if (Begin < End)
            Texts.prepend(Answer.mid(Begin, End - Begin));
        if (Bar < 0)
            break;
        End = Bar;
    }
    return Texts;
}
