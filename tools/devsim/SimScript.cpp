/*
 * Turns one typed line into calls on a simulated device, so that a person or a script can feed it
 * events, change its state and switch faults on. The line is split into words, and the lowercased
 * first word, the word count and, where needed, a numeric check pick one branch of a single
 * if-chain. A line that fits no branch ends in one shared "not understood" answer. Answers go back
 * through an optional string, success through the return value. Nothing is kept here between
 * lines: whatever a command changes lives in the device.
 */
#include "tools/devsim/SimScript.h"

#include "link/DeviceText.h"
#include "link/LinkTypes.h"
#include "tools/devsim/SimDevice.h"

#include <QStringList>

namespace {

// The whole text must be a decimal int: "12" gives 12, while "12x", "0x10" and a number too big
// for int fail. Out is overwritten with 0 on failure too.
bool toInt(const QString &Text, int &Out)
{
    bool Ok = false;
    Out = Text.toInt(&Ok, 10);
    return Ok;
}

// "*" stands for every command that is not an identification one.
QString cmdArg(const QString &Text)
{
    // An empty code is how SetBusy and SetRefused are told "*"; other codes are uppercased, so "r"
    // and "R" mean the same.
    return Text == QLatin1String("*") ? QString() : Text.toUpper();
}

} // namespace

QString TSimScript::Help()
{
    // Kept by hand beside the chain in Run, so a new or changed verb needs an edit in both places.
    return QStringLiteral(
        "events:  key CODE | card CODE | fob CODE | sensor SERIAL MODEL | status ZONE | done\n"
        "         raw MODE TEXT...   (MODE 0 any, 1 MR, 2 MT, 3 MK, 4 MW, 5 MP, 6 MA)\n"
        "state:   set NAME VALUE... | get NAME | journal TEXT... | thermo ROMCODE\n"
        "         wifi NAME SECURITY LEVEL [KEY] | wps NAME | gsm STATE ERROR LEVEL BALANCE\n"
        "         eth STATE ERROR ADDRESS | radio ZONE TYPE SERIAL [MODEFLAGS [OPTION,...]]\n"
        "         bind CLASS ID OWNER   (CLASS K keys and cards, T fobs, S sensors)\n"
        "         identity TEXT...   (the whole reply to V; no text: model and firmware)\n"
        "faults:  busy CMD TIMES | refuse CMD on|off | silent REPLIES | encrypt on|off\n"
        "         keepother NAME [VALUE...]   (a write of NAME is confirmed, VALUE kept; none: off)\n"
        "         split PIECES DELAYMS | trickle MS [PARAM] | garbage TEXT | oversize BYTES [PARAM]\n"
        "         noend [PARAM] | hangup   (PARAM: only the replies to reads of it)\n"
        "         clear | unplug | plug     (CMD * is every command but V, FR, Y)\n"
        "other:   mistakes | requests | help");
}

// Reply may be null. False means the line was not carried out, and the reason is then in Reply;
// blank lines and those starting with ";" succeed and do nothing.
bool TSimScript::Run(TSimDevice &D, const QString &Line, QString *Reply)
{
    // Gives Out something to refer to when the caller wants no answer, so the branches can write
    // to it unchecked.
    QString Dummy;
    QString &Out = Reply ? *Reply : Dummy;
    // Clears text left from an earlier call, since most commands write no answer.
    Out.clear();
    // Runs of blanks shrink to one, so "set X a   b" stores "a b".
    const QStringList W = Line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (W.isEmpty() || W.first().startsWith(QLatin1Char(';')))
        return true;
    const QString Verb = W.first().toLower();
    const int N = W.size();
    // Starting past the last word gives an empty string, so "set NAME" alone sets an empty value.
    auto rest = [&](int From) { return W.mid(From).join(QLatin1Char(' ')); };
    auto bad = [&]() {
        Out = QStringLiteral("not understood: ") + Line.trimmed();
        return false;
    };
    // Scratch numbers shared by the chain. A condition that fails may already have changed them,
    // so each branch must parse the ones it uses in its own condition.
    int A = 0;
    int B = 0;
    int C = 0;

    // The word count is tested before any W.at(), which needs a valid index; keep that order in
    // new branches.
    if (Verb == QLatin1String("key") && N == 2)
        D.QueueKey(W.at(1));
    else if (Verb == QLatin1String("card") && N == 2)
        D.QueueCard(W.at(1));
    else if (Verb == QLatin1String("fob") && N == 2)
        D.QueueFob(W.at(1));
    else if (Verb == QLatin1String("sensor") && N == 3 && toInt(W.at(2), B))
        D.QueueSensor(W.at(1).toUInt(), B);
    else if (Verb == QLatin1String("status") && N == 2 && toInt(W.at(1), A))
        D.QueueSensorStatus(A);
    else if (Verb == QLatin1String("done") && N == 1)
        D.QueueDone();
    else if (Verb == QLatin1String("raw") && N >= 3 && toInt(W.at(1), A))
        D.QueueRaw(rest(2), A);
    else if (Verb == QLatin1String("set") && N >= 2) {
        // A device on the text links keeps their one code page; the Nemba-III's values
        // travel as UTF-8 over Low Energy.
        const QString Lacking = D.DvcType() == DvcModel::NembaIII ? QString() : CharsOutsideCodePage(rest(2));
        // Tested before SetParam, so a refused value leaves the parameter as it was.
        if (!Lacking.isEmpty()) {
            Out = QStringLiteral("not in the device's code page (Windows-1251): ") + Lacking;
            return false;
        }
        D.SetParam(W.at(1), rest(2));
    }
    else if (Verb == QLatin1String("get") && N == 2) {
        if (!D.HasParam(W.at(1))) {
            Out = QStringLiteral("no parameter ") + W.at(1);
            return false;
        }
        Out = D.IsSecret(W.at(1)) ? QStringLiteral("**** (secret)") : D.Param(W.at(1));
    } else if (Verb == QLatin1String("identity"))
        D.SetIdentity(rest(1));
    else if (Verb == QLatin1String("journal") && N >= 2)
        // As typed: the blanks of an SMS block are part of the record.
        D.AddJournalRecord(Line.trimmed().section(QLatin1Char(' '), 1));
    else if (Verb == QLatin1String("thermo") && N == 2)
        D.AddThermoSensor(W.at(1).toULongLong());
    else if (Verb == QLatin1String("wifi") && (N == 4 || N == 5) && toInt(W.at(2), A) && toInt(W.at(3), B))
        D.AddWiFiNetwork({W.at(1), A, B, N == 5 ? W.at(4) : QString()});
    else if (Verb == QLatin1String("wps") && N == 2)
        D.SetWpsNetwork(W.at(1));
    else if (Verb == QLatin1String("gsm") && N == 5 && toInt(W.at(1), A) && toInt(W.at(2), B) && toInt(W.at(3), C))
        D.SetGsmState({A, B, C, W.at(4)});
    else if (Verb == QLatin1String("eth") && N == 4 && toInt(W.at(1), A) && toInt(W.at(2), B))
        D.SetEthState({A, B, W.at(3)});
    else if (Verb == QLatin1String("radio") && N >= 4 && N <= 6 && toInt(W.at(1), A) && toInt(W.at(2), B)) {
        // Words left out keep the record's defaults. ModeFlags is read as decimal, so the binding
        // bit 0x80 is typed as 128.
        TSimRadioSensor S;
        S.Type = B;
        S.Serial = W.at(3).toUInt();
        if (N >= 5)
            S.ModeFlags = W.at(4).toUInt();
        if (N == 6) {
            // Empty items are skipped, so "1,,3" gives two options, 1 and 3.
            for (const QString &V : W.at(5).split(QLatin1Char(','), Qt::SkipEmptyParts))
                S.Options << V.toInt();
        }
        D.SetRadioSensor(A, S);
    } else if (Verb == QLatin1String("bind") && N == 4)
        D.SetBinding(W.at(1).toUpper(), W.at(2), W.at(3));
    else if (Verb == QLatin1String("busy") && N == 3 && toInt(W.at(2), A))
        D.SetBusy(cmdArg(W.at(1)), A);
    else if (Verb == QLatin1String("refuse") && N == 3)
        D.SetRefused(cmdArg(W.at(1)), W.at(2) == QLatin1String("on"));
    else if (Verb == QLatin1String("keepother") && N >= 3)
        D.SetStoresOther(W.at(1), rest(2));
    else if (Verb == QLatin1String("keepother") && N == 2)
        D.ClearStoresOther(W.at(1));
    else if (Verb == QLatin1String("silent") && N == 2 && toInt(W.at(1), A))
        D.SetNoAnswer(A);
    else if (Verb == QLatin1String("encrypt") && N == 2)
        D.SetEncryptReplies(W.at(1) == QLatin1String("on"));
    else if (Verb == QLatin1String("split") && N == 3 && toInt(W.at(1), A) && toInt(W.at(2), B)) {
        TSimByteFault F;
        F.Pieces = A;
        F.PieceDelayMs = B;
        D.SetByteFault(F);
    } else if (Verb == QLatin1String("trickle") && (N == 2 || N == 3) && toInt(W.at(1), A)) {
        TSimByteFault F;
        F.TrickleMs = A;
        // value() gives an empty string when the word is absent, where at() would be out of range;
        // an empty Prm matches any reply.
        F.Prm = W.value(2);
        D.SetByteFault(F);
    } else if (Verb == QLatin1String("garbage") && N >= 2) {
        TSimByteFault F;
        F.Before = rest(1).toLatin1();
        D.SetByteFault(F);
    } else if (Verb == QLatin1String("oversize") && (N == 2 || N == 3) && toInt(W.at(1), A)) {
        TSimByteFault F;
        F.OversizeTo = A;
        F.Prm = W.value(2);
        D.SetByteFault(F);
    } else if (Verb == QLatin1String("noend") && (N == 1 || N == 2)) {
        TSimByteFault F;
        F.NoEnd = true;
        F.Prm = W.value(1);
        D.SetByteFault(F);
    } else if (Verb == QLatin1String("hangup") && N == 1) {
        // The next reply breaks off before its end and the device is gone.
        TSimByteFault F;
        // TSimPorts returns a reply as soon as its end arrives, before it looks at HangUp, so with
        // the "\r\n" present the device would stay plugged in.
        F.NoEnd = true;
        F.HangUp = true;
        // One reply only, so the device can answer normally once it is plugged in again.
        F.Replies = 1;
        D.SetByteFault(F);
    } else if (Verb == QLatin1String("clear") && N == 1)
        D.ClearFaults();
    else if (Verb == QLatin1String("unplug") && N == 1)
        D.SetPlugged(false);
    else if (Verb == QLatin1String("plug") && N == 1)
        D.SetPlugged(true);
    else if (Verb == QLatin1String("mistakes") && N == 1)
        Out = D.Mistakes().join(QLatin1Char('\n'));
    else if (Verb == QLatin1String("requests") && N == 1)
        Out = D.Requests().join(QLatin1Char('\n'));
    else if (Verb == QLatin1String("help") && N == 1)
        Out = Help();
    else
        return bad();
    return true;
}
