// The reply road of a text link, fed what a device (or a faulty line) can send: taking the
// reply off the line in pieces, cleaning, echo, decryption of "$" replies with a device
// selected, parsing.
#include "fuzz/FuzzInput.h"
#include "link/CmdData.h"
#include "link/DeviceText.h"
#include "link/DvcSelInfo.h"
#include "link/LinkTypes.h"
#include "link/PacketParser.h"
#include "link/ReplyFrame.h"

#include <iterator>

namespace {

const char *const kCmds[] = {"V", "FR", "Y", "R", "W", "GS", "FW", "S", "D", "GR", "J",
                             "BG", "BE", "BW", "NC", "NW", "TS", "MK", "MS", "MA", "MP 5"};
const char *const kPrms[] = {"", "ZBR-5", "WFI", "UKF-1"};

/// What a text decrypts into: its bytes in the code page up to a zero byte, trimmed.
QString plainOf(const QString &Text)
{
    const QByteArray Bytes = DeviceBytes(Text);
    const int Zero = Bytes.indexOf('\0');
    return DeviceString(Zero < 0 ? Bytes : Bytes.left(Zero)).trimmed();
}

/// The bytes as a link takes them off the line, in pieces of 1 to 7 bytes so that a line
/// end falls across pieces too; the reply text, empty when no whole reply came.
QString offTheLine(const QByteArray &Bytes, const char *LineEnd)
{
    TReplyFrame Frame(LineEnd);
    for (int At = 0, Piece = 1; At < Bytes.size() && !Frame.IsWhole(); At += Piece, Piece = Piece % 7 + 1)
        Frame.Take(Bytes.mid(At, Piece));
    if (!Frame.IsWhole())
        return QString();
    const QByteArray &Reply = Frame.Bytes();
    const QByteArray End(LineEnd);
    // From its "#" to its first line end, nothing before or after.
    FUZZ_CHECK(Reply.startsWith('#') && Reply.endsWith(End) && Reply.indexOf(End) == Reply.size() - End.size());
    FUZZ_CHECK(Frame.Dropped() == Bytes.indexOf('#'));
    const int Zero = Reply.indexOf('\0');
    return DeviceString(Zero < 0 || End.size() > 1 ? Reply : Reply.left(Zero));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TFuzzInput In(Data, Size);
    const int Model = In.Pick(5);
    const QString Cmd = QLatin1String(kCmds[In.Pick(int(std::size(kCmds)))]);
    TCmdData C(Cmd, QLatin1String(kPrms[In.Pick(int(std::size(kPrms)))]));
    const int Road = In.Pick(4);
    const QByteArray Payload = In.Rest();

    TPacketParser Parser(Road != 1);
    TDvcSelInfo DI;
    DI.DvcType = Model;
    DI.Password = QStringLiteral("1234");
    DI.Number = QStringLiteral("00042");
    Parser.SetDevice(DI);

    QString Reply;
    switch (Road) {
    case 0: { // USB: whole only with its "\r\n"
        Reply = offTheLine(Payload, TReplyFrame::kUsbEnd);
        const int Start = Payload.indexOf('#');
        if (Start < 0 || Payload.indexOf("\r\n", Start + 1) < 0)
            FUZZ_CHECK(Reply.isEmpty());
        break;
    }
    case 1: // classic Bluetooth: whole with its carriage return
        Reply = offTheLine(Payload, TReplyFrame::kBtEnd);
        break;
    case 2: { // a well-formed cipher text of any plain text
        const QString Cipher = Parser.Encrypt(QString::fromUtf8(Payload), true);
        FUZZ_CHECK(Cipher.startsWith(QLatin1Char('$')));
        FUZZ_CHECK((Cipher.size() - 1) % 32 == 0);
        FUZZ_CHECK(Parser.Decrypt(Cipher.mid(1), true) == plainOf(QString::fromUtf8(Payload)));
        Reply = QStringLiteral("#") + Cipher + QStringLiteral("\r\n");
        break;
    }
    default: // an encrypted reply of anything
        Reply = QStringLiteral("#$") + QString::fromLatin1(Payload);
        break;
    }

    Parser.ProcessReply(Reply, C);
    FUZZ_CHECK(C.Error == 0 || C.Answer.isEmpty());
    FUZZ_CHECK(!Reply.isEmpty() || C.Error == LinkErr::NoReply);

    // The steps one by one, as the Bluetooth link and the port's identification use them.
    QString Text = Reply;
    TPacketParser::CleanReply(Text);
    // Cleaning takes control characters and blanks off, never a letter of any script.
    FUZZ_CHECK(Text.isEmpty() || !(IsControlChar(Text.back()) || Text.back().isSpace()));
    Parser.StripEcho(Text, C.Cmd + C.Prm);
    qint32 Error = 0;
    const QString Answer = TPacketParser::ParseReply(Text, Error);
    FUZZ_CHECK(Error == 0 || Answer.isEmpty());
    TPacketParser::IdentifiedModel(Reply);
    Parser.Decrypt(QString::fromLatin1(Payload), (Size & 1) != 0);
    return 0;
}
