/*
 * Converts text to and from the single-byte code page of the text links and classifies characters
 * for the checks built on it. Decoding indexes kUpperHalf directly, while encoding searches a
 * sorted reverse of the same table, so one table defines both directions. The whole-text checks
 * and the cleaning functions rest on IsControlChar, IsAsciiDigit and HexDigitValue, so a change to
 * one of these changes its callers with it.
 */
#include "link/DeviceText.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

bool nonEmptyAllOf(const QString &Text, bool (*Pred)(QChar))
{
    // Without this the loop would accept an empty text, and "" would pass as a number.
    if (Text.isEmpty())
        return false;
    for (const QChar C : Text) {
        if (!Pred(C))
            return false;
    }
    return true;
}

// Windows-1251 above ASCII: the character of each byte 0x80-0xFF. 0x98, which the code
// page leaves unassigned, is U+0098, as the system's converters read it.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

using TReverseEntry = std::pair<char16_t, char>;

// The upper half the other way round, ordered by character for a binary search.
const std::array<TReverseEntry, 128> &reverseTable()
{
    // Built on the first call only; the language makes this initialisation safe when several
    // threads arrive at once.
    static const std::array<TReverseEntry, 128> Table = [] {
        std::array<TReverseEntry, 128> T{};
        // The index is the byte less 0x80: U+0410 stands at index 64, so its byte is 0xC0.
        for (std::size_t I = 0; I < kUpperHalf.size(); ++I)
            T[I] = {kUpperHalf[I], char(0x80 + I)};
        std::sort(T.begin(), T.end());
        return T;
    }();
    return Table;
}

// The byte of one UTF-16 unit, false when the code page lacks it (surrogates included).
bool byteOf(char16_t U, char &Byte)
{
    if (U < 0x80) {
        Byte = char(U);
        return true;
    }
    const auto &T = reverseTable();
    // Only the characters are compared, so the 0 paired with U plays no part.
    const auto It = std::lower_bound(T.begin(), T.end(), TReverseEntry{U, 0},
                                     [](const TReverseEntry &A, const TReverseEntry &B) { return A.first < B.first; });
    // The search stops at the first entry not below U, which for a missing character is a
    // neighbour or the end. Byte is then left as it was, and DeviceBytes relies on that.
    if (It == T.end() || It->first != U)
        return false;
    Byte = It->second;
    return true;
}

// The length of the character at I: a surrogate pair is one character, taken whole.
int charLength(const QString &Text, int I)
{
    return Text.at(I).isHighSurrogate() && I + 1 < Text.size() && Text.at(I + 1).isLowSurrogate() ? 2 : 1;
}

} // namespace

QByteArray DeviceBytes(const QString &Text)
{
    QByteArray Out;
    Out.reserve(Text.size());
    for (int I = 0; I < Text.size(); I += charLength(Text, I)) {
        // Stays "?" when byteOf finds nothing. For a surrogate pair the high half is looked up and
        // fails, and the loop then steps over both halves, giving one "?".
        char Byte = '?';
        byteOf(Text.at(I).unicode(), Byte);
        Out.append(Byte);
    }
    return Out;
}

QString DeviceString(const QByteArray &Bytes)
{
    QString Out;
    Out.reserve(Bytes.size());
    for (const char B : Bytes) {
        // Plain char may be signed, and a negative value would pass the ASCII test and miss the
        // table. Byte 0xC0 becomes 192 here and reads entry 64, U+0410.
        const auto U = static_cast<unsigned char>(B);
        Out.append(QChar(U < 0x80 ? char16_t(U) : kUpperHalf[U - 0x80]));
    }
    return Out;
}

QString CharsOutsideCodePage(const QString &Text)
{
    QString Lacking;
    for (int I = 0; I < Text.size();) {
        const int Len = charLength(Text, I);
        char Byte;
        const QString Ch = Text.mid(I, Len);
        // A pair is lacking without a lookup, since the table holds single units only; Byte is
        // needed just for the call.
        if ((Len > 1 || !byteOf(Text.at(I).unicode(), Byte)) && !Lacking.contains(Ch))
            Lacking += Ch;
        I += Len;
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
    // Replaces in place, so the length and the positions of the other characters stay the same.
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
    // Checked first because toULongLong alone would also take a leading "+" and surrounding
    // blanks.
    if (!IsAsciiNumber(Text))
        return false;
    bool Ok = false;
    // Digits alone may still not fit: 18446744073709551616 is one above the largest quint64, so Ok
    // turns false and Out keeps its old value.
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
        // Line ends are control characters too, so they must be tested before the general case;
        // U+001B, for one, comes out there as "\x1b".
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
