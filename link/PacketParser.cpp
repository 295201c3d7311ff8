/*
 * Turns commands into request frames for a text link and turns the replies back into an answer or
 * an error code, encrypting and decrypting on the way. The model, password and serial number, set
 * together by SetDevice, decide the frame's spacing, whether a write is encrypted, and the key. A
 * reply is cleaned, freed of its echo, decrypted and parsed in that order; a failed decryption
 * travels on as an error text that ParseReply turns into a code. The probe methods only read the
 * public timer and never restart it.
 */
#include "link/PacketParser.h"

#include "link/CipherConfig.h"
#include "link/DeviceNames.h"
#include "link/DeviceText.h"
#include "link/LinkTypes.h"
#include "link/Secrets.h"

#include <QStringList>

namespace {

bool echoesRequest(qint32 DvcType)
{
    return DvcType == DvcModel::TivorII || DvcType == DvcModel::NembaIII;
}

bool encryptsWrites(qint32 DvcType)
{
    return DvcType == DvcModel::Ramsel || DvcType == DvcModel::Pelkan;
}

// What reply cleaning takes off the end: line ends, other control characters, blanks.
// Letters of any script stay: a value may well end in a Cyrillic one.
bool isReplyTail(QChar Ch)
{
    return IsControlChar(Ch) || Ch.isSpace();
}

unsigned char checksum(const QByteArray &Bytes, int Count)
{
    // The sum wraps modulo 256 and covers only the first Count bytes, so both directions can leave
    // out the last byte, which holds the result.
    unsigned Sum = CipherConfig::kChecksumSeed;
    for (int I = 0; I < Count; ++I)
        Sum += static_cast<unsigned char>(Bytes.at(I));
    return static_cast<unsigned char>(Sum & 0xFF);
}

// Hexadecimal digits only, anything else skipped. Empty unless the digits make whole
// cipher blocks: an odd or short count must not be decoded into something else.
QByteArray blocksFromHex(const QString &Hex)
{
    QByteArray Nibbles;
    Nibbles.reserve(Hex.size());
    for (const QChar Ch : Hex) {
        const int D = HexDigitValue(Ch);
        if (D >= 0)
            Nibbles.append(char(D));
    }
    // One 16-byte block takes 32 digits, so 32 or 64 pass while 31, 33 or 48 give an empty array.
    if (Nibbles.isEmpty() || Nibbles.size() % (2 * TAes128::kBlockSize) != 0)
        return QByteArray();
    QByteArray Bytes(Nibbles.size() / 2, '\0');
    for (int I = 0; I < Bytes.size(); ++I)
        Bytes[I] = char((Nibbles.at(2 * I) << 4) | Nibbles.at(2 * I + 1));
    return Bytes;
}

QString decryptFailed()
{
    return QStringLiteral("ERROR %1").arg(LinkErr::Decrypt);
}

} // namespace

TPacketParser::TPacketParser(bool UsbMode, QObject *Parent)
    : QObject(Parent), UsbMode(UsbMode)
{
}

TPacketParser::~TPacketParser()
{
    WipeText(Password);
}

void TPacketParser::SetDevice(const TDvcSelInfo &DI)
{
    DvcType = DI.DvcType;
    // The password of the connection that ends does not stay behind in memory.
    WipeText(Password);
    Password = DI.Password;
    Number = DI.Number;
    if (!Password.isEmpty())
        KeepSecretsOutOfDumps();
}

QString TPacketParser::BuildFrame(const TCmdData &C) const
{
    QString Text = C.Prm;
    if (!C.Value.isEmpty()) {
        if (!Text.isEmpty())
            Text += QLatin1Char(' ');
        Text += C.Value;
    }
    // Marking comes before encryption: the cipher text is hexadecimal and would no longer show a
    // control character to replace.
    Text = ControlCharsMarked(Text);

    const bool Encrypted = encryptsWrites(DvcType)
        && (C.Cmd == QLatin1String("W") || C.Cmd == QLatin1String("GS") || C.Cmd == QLatin1String("FW"));
    if (Encrypted)
        Text = encryptText(Text, C.Cmd != QLatin1String("FW"));

    QString Frame = QStringLiteral("#") + ControlCharsMarked(C.Cmd);
    // With W, 12 and 5 as Cmd, Prm and Value the frame is "#W 12 5" and a carriage return; for an
    // echoing model it is "#W12 5", whose start after the "#" is the Cmd + Prm that StripEcho
    // looks for.
    if (!echoesRequest(DvcType))
        Frame += QLatin1Char(' ');
    return Frame + Text + QLatin1Char('\r');
}

void TPacketParser::CleanReply(QString &Reply)
{
    if (Reply.startsWith(QLatin1Char('#')))
        Reply.remove(0, 1);
    while (!Reply.isEmpty() && isReplyTail(Reply.back()))
        Reply.chop(1);
    Reply = Reply.trimmed();
}

int TPacketParser::IdentifiedModel(const QString &Reply)
{
    QString Text = Reply;
    CleanReply(Text);
    return DeviceTypeFromName(Text);
}

void TPacketParser::StripEcho(QString &Reply, const QString &Prefix) const
{
    if (!echoesRequest(DvcType))
        return;
    if (!Prefix.isEmpty() && Reply.startsWith(Prefix))
        Reply.remove(0, Prefix.size());
    Reply = Reply.trimmed();
}

QString TPacketParser::ParseReply(const QString &Reply, qint32 &Error)
{
    Error = 0;
    const QStringList Words = Reply.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString First = Words.isEmpty() ? QString() : Words.first();
    // Only the first whole word counts, so "ERROR 7" gives code 7, while a text such as "ERRATIC"
    // is returned as an answer.
    const bool ErrorForm = First.compare(QLatin1String("ERROR"), Qt::CaseInsensitive) == 0
        || First.compare(QLatin1String("ERR"), Qt::CaseInsensitive) == 0;
    if (ErrorForm) {
        bool Ok = false;
        const int Code = Words.size() > 1 ? Words.at(1).toInt(&Ok, 10) : 0;
        // An error without a usable code is still an error, never a success.
        Error = (Ok && Code != 0) ? Code : DvcErr::Unspecified;
        return QString();
    }
    if (Reply.startsWith(QLatin1String("OK"), Qt::CaseInsensitive))
        return QString();
    return Reply;
}

void TPacketParser::ProcessReply(const QString &Reply, TCmdData &C) const
{
    C.Answer.clear();
    C.Error = 0;
    if (Reply.isEmpty()) {
        C.Error = LinkErr::NoReply;
        return;
    }
    QString Text = Reply;
    CleanReply(Text);
    // The echo goes first, since a "$" that follows it stands at the start only once the echo is
    // gone.
    StripEcho(Text, C.Cmd + C.Prm);
    if (Text.startsWith(QLatin1Char('$')))
        Text = decryptHex(Text.mid(1), true);
    C.Answer = ParseReply(Text, C.Error);
}

QString TPacketParser::Encrypt(const QString &Text, bool WithSerial)
{
    return encryptText(Text, WithSerial);
}

QString TPacketParser::Decrypt(const QString &Hex, bool WithSerial)
{
    return decryptHex(Hex, WithSerial);
}

int TPacketParser::ProbePeriodMs() const
{
    if (PollNumber != 0)
        return kProbePeriodPollMs;
    if (!UsbMode)
        return KeepAliveMs;
    return DvcType != DvcModel::None ? kProbePeriodLinkedMs : kProbePeriodIdleMs;
}

bool TPacketParser::ProbeDue() const
{
    // hasExpired is strict: with a 350 ms period the probe is not yet due at 350 but is at 351,
    // where MsUntilProbeDue returns 1 and 0.
    return !Timer.isValid() || Timer.hasExpired(ProbePeriodMs());
}

qint64 TPacketParser::MsUntilProbeDue() const
{
    if (!Timer.isValid())
        return 0;
    // ProbeDue holds once more than the period has passed.
    return qMax<qint64>(0, ProbePeriodMs() + 1 - Timer.elapsed());
}

TAes128::TBlock TPacketParser::deriveKey(bool WithSerial) const
{
    TAes128::TBlock K{};
    if (!Password.isEmpty()) {
        // Built in one buffer of its final size and wiped after: every message derives the
        // key afresh, and no copy of the password may be left behind each time.
        QString Repeated;
        Repeated.reserve(TAes128::kKeySize);
        for (;;) {
            // With a password of AB the buffer grows as AB, filler, AB, filler, until 16
            // characters are reached; qMin cuts the last copy to fit. A password of 16 or more
            // characters fills it in one pass.
            Repeated.append(Password.constData(), qMin(TAes128::kKeySize - Repeated.size(), Password.size()));
            if (Repeated.size() >= TAes128::kKeySize)
                break;
            Repeated += QLatin1Char(CipherConfig::kKeyFiller);
        }
        QByteArray Utf8 = Repeated.toUtf8();
        for (int I = 0; I < TAes128::kKeySize && I < Utf8.size(); ++I)
            K[I] = static_cast<std::uint8_t>(Utf8.at(I));
        WipeBytes(Utf8);
        WipeText(Repeated);
    }
    if (WithSerial) {
        bool Ok = false;
        quint32 Serial = Number.toUInt(&Ok, 10);
        if (!Ok)
            Serial = 0;
        // The four serial bytes, lowest first, repeat over the key: 0x01020304 is mixed in as 04,
        // 03, 02, 01 at K[0] to K[3] and again from K[4].
        for (int I = 0; I < TAes128::kKeySize; ++I)
            K[I] ^= static_cast<std::uint8_t>(Serial >> (8 * (I % 4)));
    }
    return K;
}

QString TPacketParser::encryptText(const QString &Text, bool WithSerial) const
{
    QByteArray Buf = DeviceBytes(Text);
    // Always at least one byte of padding: it carries the checksum.
    const int Padding = TAes128::kBlockSize - Buf.size() % TAes128::kBlockSize;
    // Five bytes of text get eleven of padding, ten blanks and the checksum; sixteen bytes get a
    // whole further block.
    Buf.append(Padding, ' ');
    Buf[Buf.size() - 1] = char(checksum(Buf, Buf.size() - 1));

    // Key and Cipher are shared scratch, rewritten here although the method is const, so two
    // threads must not use one parser at once.
    Key = deriveKey(WithSerial);
    Cipher.Init(Key, CipherConfig::kIv);
    Cipher.EncryptCbc(Buf);
    return QStringLiteral("$") + QString::fromLatin1(Buf.toHex());
}

QString TPacketParser::decryptHex(const QString &Hex, bool WithSerial) const
{
    QByteArray Buf = blocksFromHex(Hex);
    if (Buf.isEmpty())
        return decryptFailed();

    Key = deriveKey(WithSerial);
    Cipher.Init(Key, CipherConfig::kIv);
    Cipher.DecryptCbc(Buf);
    const int Last = Buf.size() - 1;
    if (static_cast<unsigned char>(Buf.at(Last)) != checksum(Buf, Last))
        return decryptFailed();

    // The checksum byte becomes a blank so that trimming removes it with the padding and it cannot
    // appear as text.
    Buf[Last] = ' ';
    const int Zero = Buf.indexOf('\0');
    if (Zero >= 0)
        Buf.truncate(Zero);
    return DeviceString(Buf).trimmed();
}
