#include "link/DeviceText.h"

#include <QTextCodec>

namespace {

bool nonEmptyAllOf(const QString &Text, bool (*Pred)(QChar))
{
    if (Text.isEmpty())
        return false;
    for (const QChar C : Text) {
        if (!Pred(C))
            return false;
    }
    return true;
}

QTextCodec *deviceCodec()
{
    QTextCodec *Codec = QTextCodec::codecForName("Windows-1251");
    return Codec ? Codec : QTextCodec::codecForName("ISO-8859-1");
}

} // namespace

QByteArray DeviceBytes(const QString &Text)
{
    return deviceCodec()->fromUnicode(Text);
}

QString DeviceString(const QByteArray &Bytes)
{
    return deviceCodec()->toUnicode(Bytes);
}

QString CharsOutsideCodePage(const QString &Text)
{
    QTextCodec *Codec = deviceCodec();
    QString Lacking;
    for (int I = 0; I < Text.size(); ++I) {
        // A character outside the basic plane is a surrogate pair: judged, and named, whole.
        const int Len = Text.at(I).isHighSurrogate() && I + 1 < Text.size() ? 2 : 1;
        const QString Ch = Text.mid(I, Len);
        I += Len - 1;
        if (!Codec->canEncode(Ch) && !Lacking.contains(Ch))
            Lacking += Ch;
    }
    return Lacking;
}

bool IsControlChar(QChar C)
{
    return C.category() == QChar::Other_Control;
}

bool HasControlChars(const QString &Text)
{
    for (const QChar C : Text) {
        if (IsControlChar(C))
            return true;
    }
    return false;
}

QString WithoutControlChars(const QString &Text)
{
    QString R;
    R.reserve(Text.size());
    for (const QChar C : Text) {
        if (!IsControlChar(C))
            R.append(C);
    }
    return R;
}

QString ControlCharsMarked(const QString &Text)
{
    QString R = Text;
    for (QChar &C : R) {
        if (IsControlChar(C))
            C = QLatin1Char('?');
    }
    return R;
}

bool IsAsciiDigit(QChar C)
{
    return C >= QLatin1Char('0') && C <= QLatin1Char('9');
}

int HexDigitValue(QChar C)
{
    const ushort U = C.unicode();
    if (U >= '0' && U <= '9')
        return U - '0';
    if (U >= 'a' && U <= 'f')
        return U - 'a' + 10;
    if (U >= 'A' && U <= 'F')
        return U - 'A' + 10;
    return -1;
}

bool IsAsciiHexDigit(QChar C)
{
    return HexDigitValue(C) >= 0;
}

bool IsAsciiNumber(const QString &Text)
{
    return nonEmptyAllOf(Text, IsAsciiDigit);
}

bool IsAsciiHexNumber(const QString &Text)
{
    return nonEmptyAllOf(Text, IsAsciiHexDigit);
}

bool ReadAsciiNumber(const QString &Text, quint64 &Out)
{
    if (!IsAsciiNumber(Text))
        return false;
    bool Ok = false;
    const quint64 V = Text.toULongLong(&Ok, 10);
    if (Ok)
        Out = V;
    return Ok;
}

QString ControlCharsVisible(const QString &Text)
{
    QString Out;
    Out.reserve(Text.size());
    for (const QChar Ch : Text) {
        const ushort U = Ch.unicode();
        if (U == '\r')
            Out += QLatin1String("\\r");
        else if (U == '\n')
            Out += QLatin1String("\\n");
        else if (IsControlChar(Ch))
            Out += QStringLiteral("\\x%1").arg(U, 2, 16, QLatin1Char('0'));
        else
            Out += Ch;
    }
    return Out;
}
