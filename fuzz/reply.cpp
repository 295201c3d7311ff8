// The reply road of a text link, fed what a device can send: cleaning, echo, decryption of
// "$" replies with a device selected, parsing.
#include "fuzz/FuzzInput.h"
#include "link/CmdData.h"
#include "link/DeviceText.h"
#include "link/DvcSelInfo.h"
#include "link/LinkTypes.h"
#include "link/PacketParser.h"


#include <iterator>

namespace {

const char *const kCmds[] = {"V", "FR", "Y", "R", "W", "GS", "FW", "S", "D", "GR", "J",
                             "BG", "BE", "BW", "NC", "NW", "TS", "MK", "MS", "MA", "MP 5"};
const char *const kPrms[] = {"", "ZBR-5", "WFI", "UKF-1"};

/// What a device decrypts into: the bytes taken as Latin-1 up to a zero byte, trimmed.
QString plainOf(const QByteArray &Utf8)
{
    const int Zero = Utf8.indexOf('\0');
    return QString::fromLatin1(Zero < 0 ? Utf8 : Utf8.left(Zero)).trimmed();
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
    case 0: // USB: Windows-1251
        Reply = DeviceString(Payload);
        break;
    case 1: // classic Bluetooth: Latin-1
        Reply = QString::fromLatin1(Payload);
        break;
    case 2: { // a well-formed cipher text of any plain text
        const QString Cipher = Parser.Encrypt(QString::fromUtf8(Payload), true);
        FUZZ_CHECK(Cipher.startsWith(QLatin1Char('$')));
        FUZZ_CHECK((Cipher.size() - 1) % 32 == 0);
        FUZZ_CHECK(Parser.Decrypt(Cipher.mid(1), true) == plainOf(QString::fromUtf8(Payload).toUtf8()));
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
    Parser.StripEcho(Text, C.Cmd + C.Prm);
    qint32 Error = 0;
    const QString Answer = TPacketParser::ParseReply(Text, Error);
    FUZZ_CHECK(Error == 0 || Answer.isEmpty());
    TPacketParser::IdentifiedModel(Reply);
    Parser.Decrypt(QString::fromLatin1(Payload), (Size & 1) != 0);
    return 0;
}
