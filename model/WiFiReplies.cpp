/*
 * Turns the text of two WiFi replies into plain structures, splitting at commas and leaving
 * numbers and quotes mostly to the value codecs. A network line is counted from its end, because
 * the name comes first there; a state reply is counted from its start, because the name comes
 * last.
 */
#include "model/WiFiReplies.h"

#include "model/ValueCodecs.h"

#include <QStringList>

namespace {
const QString kNetworkWord = QStringLiteral("N");
const QString kConnectedWord = QStringLiteral("OK");
constexpr int kTailFields = 3; ///< security, level, state after the name
constexpr int kStateField = 2;
constexpr int kNameField = 3;
} // namespace

bool ParseNetworkLine(const QString &Answer, TWiFiNetwork &Net)
{
    const QString Text = Answer.trimmed();
    const int Blank = Text.indexOf(QLatin1Char(' '));
    if (Blank < 0 || Text.left(Blank) != kNetworkWord)
        return false;
    const QStringList Fields = Text.mid(Blank + 1).trimmed().split(QLatin1Char(','));
    if (Fields.size() < kTailFields + 1)
        return false;
    // For N "Cafe, 2",3,-60,OK there are five fields, so First is 2 and fields 0 and 1 are joined
    // back into the name.
    const int First = Fields.size() - kTailFields;
    TWiFiNetwork N;
    N.Name = Unquote(Fields.mid(0, First).join(QLatin1Char(',')).trimmed());
    if (N.Name.isEmpty() || !ReadDecimal(Fields.at(First), N.Security) || !ReadDecimal(Fields.at(First + 1), N.Level))
        return false;
    N.Connected = Fields.at(First + 2).trimmed() == kConnectedWord;
    Net = N;
    return true;
}

TWiFiState ParseWiFiState(const QString &Answer)
{
    const QStringList Fields = Answer.split(QLatin1Char(','));
    TWiFiState S;
    if (Fields.size() > kStateField)
        S.State = Fields.at(kStateField).trimmed().toUInt(nullptr, 10);
    // The name is the last field, so a comma inside it belongs to it.
    if (Fields.size() > kNameField)
        S.Name = Unquote(Fields.mid(kNameField).join(QLatin1Char(',')).trimmed());
    return S;
}
