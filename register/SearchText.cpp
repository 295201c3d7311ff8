/*
 * Folds stored device texts and typed queries through the same SearchFold, so that they can be
 * compared without regard to case; a change to the folding would leave texts already stored out of
 * step with new queries.
 */
#include "register/SearchText.h"

#include "link/DeviceNames.h"
#include "register/RegisterRecords.h"

#include <QRegularExpression>

QString SearchFold(const QString &Text)
{
    // Case folding comes first: it turns "Ё" into "ё", so the one replacement covers both.
    QString T = Text.toCaseFolded();
    T.replace(QChar(0x0451), QChar(0x0435)); // ё → е
    return T;
}

QString DeviceSearchText(int DvcType, const QString &Serial, const TSiteCard &Card)
{
    // One field per line, so that a word never runs across two fields.
    const QStringList Fields{Serial, DeviceLatinName(unsigned(DvcType)), DeviceFullName(unsigned(DvcType)),
                             Card.Name, Card.Address, Card.Notes};
    return SearchFold(Fields.join(QLatin1Char('\n')));
}

QStringList SearchWords(const QString &Query)
{
    QStringList Words = SearchFold(Query).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return Words.mid(0, kMaxSearchWords);
}

QString ContainsPattern(const QString &Word)
{
    // The word 5%_a becomes %5\%\_a%.
    QString Escaped;
    Escaped.reserve(Word.size() + 2);
    for (const QChar Ch : Word) {
        if (Ch == QLatin1Char('\\') || Ch == QLatin1Char('%') || Ch == QLatin1Char('_'))
            Escaped += QLatin1Char('\\');
        Escaped += Ch;
    }
    return QLatin1Char('%') + Escaped + QLatin1Char('%');
}
