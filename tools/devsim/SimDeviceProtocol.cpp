/*
 * Cuts the incoming byte stream into frames, runs each as a command on the device's state and
 * returns the bytes of the reply. Feed() takes the mutex and keeps it for the whole call, so the
 * private handlers below it run locked and must not call a public function that locks. A frame
 * goes through handleFrame(), which logs it, applies the no-answer, refusal and busy faults, and
 * lets dispatch() decrypt and execute it. The answer is then encrypted or given its echo, and
 * shape() cuts it into chunks. Binding is a sequence: an "M" command sets the mode, "GR" delivers
 * a detection and "GS" stores it for a holder.
 */
#include "tools/devsim/SimDevice.h"

#include "link/DeviceText.h"
#include "link/LinkTypes.h"
#include "link/PacketParser.h"

#include <QMutexLocker>

#include <algorithm>

// How the simulated device takes frames apart and answers them.

namespace {

// No code is the start of another, so the first letters of a frame name one command
// whether or not a space follows it (the Tivor-II and Nemba-III send none).
const char *const kVocabulary[] = {
    "FR", "GS", "GR", "FW", "BG", "BE", "BW", "NC", "NW", "TS",
    "MK", "MT", "MR", "MS", "MW", "MA", "MP",
    "V", "Y", "R", "W", "S", "D", "J",
};

/// A frame longer than this without its carriage return is taken as garbage.
constexpr int kMaxFrameBytes = 1024;
/// Option bytes a newly bound radio sensor reports (the most any model has).
constexpr int kNewSensorOptions = 4;
/// "BW" polls after a WPS start until the device has joined (or given up).
constexpr int kWpsPolls = 2;

// Device error codes the firmware answers with.
constexpr int kErrFormat = 1;
constexpr int kErrParam = 2;
// Answers a number that does not parse or lies outside its range, such as 256 for a sensor option
// byte.
constexpr int kErrValue = 3;
constexpr int kErrCommand = 22;
constexpr int kErrNotBinding = 23;
// Answers a well-formed command that the present state does not allow: "GS" without a detection,
// or "MA" for a zone without a sensor.
constexpr int kErrOperation = 24;

QString errorReply(int Code)
{
    return QStringLiteral("ERROR %1").arg(Code);
}

QString okReply()
{
    return QStringLiteral("OK");
}

bool isIdentification(const QString &Cmd)
{
    // These commands escape several rules at once: the catch-all faults, the echo, reply
    // encryption and, when nothing follows the code, the demand for a blank.
    return Cmd == QLatin1String("V") || Cmd == QLatin1String("FR") || Cmd == QLatin1String("Y");
}

bool echoes(int DvcType)
{
    return DvcType == DvcModel::TivorII || DvcType == DvcModel::NembaIII;
}

bool encrypts(int DvcType)
{
    return DvcType == DvcModel::Ramsel || DvcType == DvcModel::Pelkan;
}

bool needsEncryption(const QString &Cmd)
{
    // On an encrypting model these are refused in plain text; the other commands are accepted
    // either way.
    return Cmd == QLatin1String("W") || Cmd == QLatin1String("GS") || Cmd == QLatin1String("FW");
}

/// Whether a frame for a model that expects a blank after the command code lacks it.
/// The probe's fixed frames ("#V\r\n") are the only ones without it.
bool spaceMissing(int DvcType, const QString &Cmd, const QString &Rest)
{
    // Rest is the raw text after the code, with its blank still in front. On a model that wants
    // the blank, "V" passes as the bare probe, while "GR" or "RZBR-5" is reported.
    if (echoes(DvcType) || Rest.startsWith(QLatin1Char(' ')))
        return false;
    return !(Rest.isEmpty() && isIdentification(Cmd));
}

bool hasJournal(int DvcType)
{
    return DvcType == DvcModel::TivorII;
}

/// What the log shows in place of a secret value.
const QString kMasked = QStringLiteral("****");

/// The code of the command a frame starts with, empty when it is none of the vocabulary.
QString commandOf(const QString &Frame)
{
    // Matches a prefix only, so "WZBR-5 1" is the command "W" with the rest "ZBR-5 1". The order
    // of the table does not matter as long as no code starts with another.
    for (const char *Code : kVocabulary) {
        if (Frame.startsWith(QLatin1String(Code)))
            return QLatin1String(Code);
    }
    return QString();
}

bool isWrite(const QString &Cmd)
{
    return Cmd == QLatin1String("W") || Cmd == QLatin1String("FW");
}

// Control bytes and line ends made visible, everything else as it is.
QString visible(const QString &Text)
{
    return ControlCharsVisible(Text);
}

// Splits at commas outside double quotes; the quotes stay.
QStringList splitQuoted(const QString &Text)
{
    // The text 1,"a,b","k" gives three parts, with "a,b" kept whole. Empty text gives one empty
    // part, and after a quote that is never closed the rest stays in one part.
    QStringList Parts;
    QString Cur;
    bool Quoted = false;
    for (const QChar Ch : Text) {
        if (Ch == QLatin1Char('"'))
            Quoted = !Quoted;
        if (Ch == QLatin1Char(',') && !Quoted) {
            Parts << Cur;
            Cur.clear();
            continue;
        }
        Cur += Ch;
    }
    Parts << Cur;
    return Parts;
}

QString unquoted(QString Text)
{
    // Removes at most one quote from each end, so quotes inside the text stay.
    Text = Text.trimmed();
    if (Text.startsWith(QLatin1Char('"')))
        Text.remove(0, 1);
    if (Text.endsWith(QLatin1Char('"')))
        Text.chop(1);
    return Text;
}

// Parameter code and binding class of a detection mode.
QString bindingCode(int Mode)
{
    // The empty result also tells onBindingSave() that the mode has nothing to bind.
    switch (Mode) {
    case TSimDevice::ModeKey: return QStringLiteral("UKF");
    case TSimDevice::ModeFob: return QStringLiteral("UTS");
    case TSimDevice::ModeRadioSensor: return QStringLiteral("ZSN");
    default: return QString();
    }
}

QString bindingClass(const QString &Letter)
{
    if (Letter == QLatin1String("D") || Letter == QLatin1String("W"))
        return QStringLiteral("K");
    return Letter;
}

} // namespace

QList<TSimReply> TSimDevice::Feed(const QByteArray &Bytes)
{
    QMutexLocker L(&Mutex);
    QList<TSimReply> Replies;
    // An unplugged device drops the bytes without a trace: no reply, no log entry and no mistake.
    if (!Plugged)
        return Replies;
    QByteArray Stray;
    for (const char B : Bytes) {
        // Between frames only "#" starts something. Line ends are skipped, because the "\n" of a
        // "\r\n" arrives after the "\r" has already closed the frame.
        if (Input.isEmpty() && !Discarding) {
            if (B == '#')
                Input.append(B);
            else if (B != '\r' && B != '\n')
                Stray.append(B);
            continue;
        }
        if (B == '\r') {
            if (Discarding) {
                Discarding = false;
                continue;
            }
            // Drops the leading "#". Input is emptied before the frame is handled, so the next
            // byte is again taken as outside a frame.
            const QByteArray Frame = Input.mid(1);
            Input.clear();
            Replies << handleFrame(Frame);
            continue;
        }
        if (Discarding) {
            // The next frame's "#" ends the garbage as well as a carriage return does.
            if (B == '#') {
                Discarding = false;
                Input = QByteArray(1, B);
            }
            continue;
        }
        Input.append(B);
        // The size includes the "#", so the 1025th byte without a carriage return trips it. What
        // follows is thrown away until a "\r" or a new "#".
        if (Input.size() > kMaxFrameBytes) {
            mistake(QStringLiteral("frame longer than %1 bytes without its end").arg(kMaxFrameBytes));
            Input.clear();
            Discarding = true;
        }
    }
    // Stray bytes are gathered over the whole call and recorded as one mistake, after the frames
    // of the same call have been handled.
    if (!Stray.isEmpty())
        mistake(QStringLiteral("bytes outside a frame: ") + visible(DeviceString(Stray)));
    return Replies;
}

void TSimDevice::ResetInput()
{
    QMutexLocker L(&Mutex);
    Input.clear();
    Discarding = false;
}

// Secrets are masked by field: the value of a parameter the schema marks as a password,
// and the key of a WiFi join (its last field). A secret's text never decides what is masked.
QString TSimDevice::maskedWrite(const QString &Text) const
{
    // Expects the text after the command code. Without a space there is a name but no value, hence
    // nothing to mask.
    const int Space = Text.indexOf(QLatin1Char(' '));
    if (Space < 0)
        return Text;
    const QString Name = Text.left(Space);
    if (Name == QLatin1String("WFI")) {
        // WFI 1,"Home","key" becomes WFI 1,"Home","****": the cut is made at the last comma that
        // is followed by a quote.
        const int Key = Text.lastIndexOf(QLatin1String(",\""));
        return Key > Space ? Text.left(Key) + QLatin1String(",\"") + kMasked + QLatin1Char('"') : Text;
    }
    return Secrets.contains(Name) ? Text.left(Space + 1) + kMasked : Text;
}

// A secret read back is not for the log, nor the code of a key, card or fob just touched.
QString TSimDevice::maskedReply(const TParsed &P, const QString &Body) const
{
    if (P.Cmd == QLatin1String("R") && Secrets.contains(P.Rest.trimmed()))
        return kMasked;
    if (P.Cmd != QLatin1String("GR"))
        return Body;
    // "D 123 5" becomes "D **** 5", so the log still shows the kind of identifier and its owner.
    // Radio sensor events, with the letter "S", pass unchanged.
    const QStringList Fields = Body.split(QLatin1Char(' '));
    if (Fields.size() < 2 || !QStringList{QStringLiteral("D"), QStringLiteral("W"), QStringLiteral("T")}.contains(Fields.first()))
        return Body;
    QStringList Shown = Fields;
    Shown[1] = kMasked;
    return Shown.join(QLatin1Char(' '));
}

QString TSimDevice::maskedFrame(const QString &Frame) const
{
    const QString Cmd = commandOf(Frame);
    if (!isWrite(Cmd))
        return Frame;
    // The blank after the code is optional, so the text handed to maskedWrite() starts one
    // character later when it is there.
    const int Start = QStringView(Frame).mid(Cmd.size()).startsWith(QLatin1Char(' ')) ? Cmd.size() + 1 : Cmd.size();
    // An encrypted write shows only its cipher text.
    if (QStringView(Frame).mid(Start).startsWith(QLatin1Char('$')))
        return Frame;
    return Frame.left(Start) + maskedWrite(Frame.mid(Start));
}

TSimReply TSimDevice::handleFrame(const QByteArray &Frame)
{
    // The device reads and writes the text links' one code page, as the program does.
    const QString Text = DeviceString(Frame);
    const QString Shown = maskedFrame(Text);
    // Recorded before any fault is applied, so Requests() also lists frames that get no answer or
    // an error.
    RequestLog << Shown;
    log(QStringLiteral("<- #") + visible(Shown) + QLatin1String("\\r"));
    if (HasControlChars(Text))
        mistake(QStringLiteral("control byte inside a frame: ") + visible(Shown));

    // Comes before parsing, so an unanswered command has no effect either: a write dropped here
    // leaves the store as it was. A negative count is never decremented and lasts until it is
    // cleared.
    if (NoAnswer != 0) {
        if (NoAnswer > 0)
            --NoAnswer;
        log(QStringLiteral("   (no answer)"));
        return TSimReply();
    }

    TParsed P;
    P.Cmd = commandOf(Text);
    QString Body;
    bool IsError = false;
    QString Echo = Text;
    if (P.Cmd.isEmpty()) {
        mistake(QStringLiteral("unknown command: ") + visible(Text));
        Body = errorReply(kErrCommand);
        IsError = true;
    } else if (spaceMissing(Type, P.Cmd, Text.mid(P.Cmd.size()))) {
        Body = malformed(kErrCommand, QStringLiteral("no blank after the command: ") + visible(Shown));
        IsError = true;
    } else {
        // Removes one blank at most; further ones belong to the argument and are left to the
        // handlers.
        P.Rest = Text.mid(P.Cmd.size());
        if (P.Rest.startsWith(QLatin1Char(' ')))
            P.Rest.remove(0, 1);
        // The echo is the request without the value, as the link strips it (Cmd + Prm).
        if (P.Cmd == QLatin1String("GS"))
            Echo = P.Cmd;
        else if (P.Cmd == QLatin1String("W") || P.Cmd == QLatin1String("FW"))
            Echo = Text.section(QLatin1Char(' '), 0, 0);
        // Faults are tested before dispatch(), so a refused or busy write changes nothing. The
        // error text comes back in Body.
        if (faultFor(P.Cmd, Body))
            IsError = true;
        else
            Body = dispatch(P, IsError);
    }
    // Masking needs the plain reply, so it comes before encryption. Error replies are shown in
    // full, as they hold only a code.
    QString ShownBody = IsError ? Body : maskedReply(P, Body);

    // Errors go out in plain text even with encryption on. The log then shows the cipher text, as
    // it is on the wire.
    if (!IsError && EncryptReplies && encrypts(Type) && !isIdentification(P.Cmd)) {
        Body = Cipher->Encrypt(Body, true);
        ShownBody = Body;
    }
    // Identification replies are never echoed: a port names its device by their first word.
    if (echoes(Type) && !isIdentification(P.Cmd)) {
        // For "WZBR-5 1" the echo is "WZBR-5" and the whole reply "WZBR-5 OK". An empty body
        // leaves the echo alone, without a trailing blank.
        Body = Body.isEmpty() ? Echo : Echo + QLatin1Char(' ') + Body;
        ShownBody = ShownBody.isEmpty() ? Echo : Echo + QLatin1Char(' ') + ShownBody;
    }

    log(QStringLiteral("-> #") + visible(ShownBody) + QLatin1String("\\r\\n"));
    // The parameter name is passed on for reads only, so a byte fault limited to one parameter
    // touches just the reads of it.
    return shape(QByteArray("#") + DeviceBytes(Body), P.Cmd, P.Cmd == QLatin1String("R") ? P.Rest.trimmed() : QString());
}

bool TSimDevice::faultFor(const QString &Cmd, QString &Error)
{
    // An empty command code stands for every command but the identification ones; those are hit
    // only by a fault that names them.
    const bool AnyApplies = !isIdentification(Cmd);
    // Refusal is tested before busy, so a refused frame does not use up a busy count.
    if (RefusedCmds.contains(Cmd) || (AnyApplies && RefusedCmds.contains(QString()))) {
        Error = errorReply(DvcErr::NotAllowed);
        return true;
    }
    // The command's own count is used before the catch-all one, and a frame takes from one of them
    // only. With 2 set for "R" and 1 for the empty code, three "R" frames are answered busy.
    for (const QString &Key : {Cmd, QString()}) {
        if (Key.isEmpty() && !AnyApplies)
            continue;
        auto It = BusyFor.find(Key);
        if (It != BusyFor.end() && *It > 0) {
            // Erasing makes the iterator invalid, which is harmless because the function returns
            // right after it.
            if (--*It == 0)
                BusyFor.erase(It);
            Error = errorReply(DvcErr::Busy);
            return true;
        }
    }
    return false;
}

bool TSimDevice::decryptText(const QString &Cmd, QString &Text, bool &IsError)
{
    // Text is both input and output: plain text on success, the error reply to send on failure. On
    // models without encryption it passes through unchanged, even when it starts with "$".
    if (!encrypts(Type))
        return true;
    if (!Text.startsWith(QLatin1Char('$'))) {
        if (!needsEncryption(Cmd))
            return true;
        Text = errorReply(DvcErr::MustEncrypt);
        IsError = true;
        return false;
    }
    const QString Plain = Cipher->Decrypt(Text.mid(1), Cmd != QLatin1String("FW"));
    // The cipher reports failure as the text of an error reply, so the result is compared with
    // that text. The link's code is then replaced by the one the device answers with.
    if (Plain == errorReply(LinkErr::Decrypt)) {
        Text = errorReply(DvcErr::Encryption);
        IsError = true;
        return false;
    }
    log(QStringLiteral("   (decrypted) ") + visible(isWrite(Cmd) ? maskedWrite(Plain) : Plain));
    Text = Plain;
    return true;
}

QString TSimDevice::dispatch(const TParsed &P, bool &IsError)
{
    const QString &Cmd = P.Cmd;
    QString Rest = P.Rest;
    // On failure Rest already holds the error reply and IsError is set.
    if (!decryptText(Cmd, Rest, IsError))
        return Rest;

    if (Cmd == QLatin1String("V"))
        return Identity.isEmpty() ? ModelName() + QLatin1Char(' ') + Version : Identity;
    if (Cmd == QLatin1String("FR"))
        return SerialNo;
    if (Cmd == QLatin1String("Y"))
        return okReply();
    if (Cmd == QLatin1String("R"))
        return onRead(Rest, IsError);
    if (Cmd == QLatin1String("W") || Cmd == QLatin1String("FW"))
        return onWrite(Rest, IsError);
    if (Cmd == QLatin1String("GS"))
        return onBindingSave(Rest, IsError);
    if (Cmd == QLatin1String("S")) {
        // From here on "D" falls back to the present values, and HasUnsavedWrites() turns false.
        SavedStore = Store;
        ++Saves;
        return okReply();
    }
    if (Cmd == QLatin1String("D")) {
        // Only "S" makes the device keep what was written in the session.
        Store = SavedStore;
        ++Closes;
        CurMode = ModeNone;
        return okReply();
    }
    if (Cmd == QLatin1String("J")) {
        if (!hasJournal(Type)) {
            IsError = true;
            return malformed(kErrCommand, QStringLiteral("journal asked of a model without one"));
        }
        return journalReply();
    }
    if (Cmd == QLatin1String("BG"))
        return QStringLiteral("%1,%2,%3,%4").arg(Gsm.State).arg(Gsm.Error).arg(Gsm.Level).arg(Gsm.Balance);
    if (Cmd == QLatin1String("BE"))
        return QStringLiteral("%1,%2,%3").arg(Eth.State).arg(Eth.Error)
            .arg(Eth.Address.split(QLatin1Char('.')).join(QLatin1Char(',')));
    if (Cmd == QLatin1String("BW"))
        return wifiStateReply();
    if (Cmd == QLatin1String("NC")) {
        // Clearing the poll count also ends a WPS start under way; otherwise a later "BW" could
        // still report a join.
        WiFiConn = 0;
        WiFiName.clear();
        WpsPolls = 0;
        return okReply();
    }
    if (Cmd == QLatin1String("NW")) {
        // Only starts the attempt. The outcome is decided in wifiStateReply() after kWpsPolls
        // further "BW" requests.
        WiFiConn = 1;
        WiFiName.clear();
        WpsPolls = kWpsPolls;
        return okReply();
    }
    if (Cmd == QLatin1String("TS"))
        return thermoReply();
    if (Cmd == QLatin1String("GR"))
        return onPoll();
    if (Cmd.startsWith(QLatin1Char('M'))) {
        // The copy carries the decrypted text; P.Rest may still be cipher text.
        TParsed M = P;
        M.Rest = Rest;
        return onMonitor(M, IsError);
    }
    // Catches a code that is added to the vocabulary without a branch above.
    IsError = true;
    return errorReply(kErrCommand);
}

QString TSimDevice::onRead(const QString &Text, bool &IsError)
{
    const QString Name = Text.trimmed();
    // Set first so that each early return counts as an error, and cleared only once the read is
    // certain to succeed. The write and binding handlers follow the same pattern.
    IsError = true;
    if (Name.isEmpty())
        return malformed(kErrFormat, QStringLiteral("read without a parameter name"));
    if (!Store.contains(Name))
        return errorReply(kErrParam);
    if (RefusedParams.contains(Name))
        return errorReply(DvcErr::NotAllowed);
    IsError = false;
    return Store.value(Name);
}

QString TSimDevice::onWrite(const QString &Text, bool &IsError)
{
    // Only the first space separates, so a value may contain spaces itself. Without a space the
    // whole text is the name, and an empty value is stored.
    const int Space = Text.indexOf(QLatin1Char(' '));
    const QString Name = Space < 0 ? Text : Text.left(Space);
    const QString Value = Space < 0 ? QString() : Text.mid(Space + 1);
    IsError = true;
    if (Name.isEmpty())
        return malformed(kErrFormat, QStringLiteral("write without a parameter name"));
    // Joining a network is an action, not a parameter: its key is never read back.
    const bool Join = Name == QLatin1String("WFI");
    if (!Store.contains(Name) && !Join)
        return errorReply(kErrParam);
    IsError = false;
    // The join is answered "OK" whether or not it worked; the peer learns the result from "BW". An
    // ordinary write goes to Store alone and is lost at "D" unless "S" comes first.
    if (Join)
        joinWiFi(Value);
    else
        // A faulty device may confirm a value and keep another.
        Store.insert(Name, StoresOther.value(Name, Value));
    return okReply();
}

QString TSimDevice::onBindingSave(const QString &Text, bool &IsError)
{
    IsError = true;
    const QString Code = bindingCode(CurMode);
    // Needs both a binding mode and a detection delivered since that mode was entered. The
    // detection is kept after a save, so a second "GS" moves the same identifier to another
    // holder.
    if (Code.isEmpty() || !HasDetection)
        return errorReply(kErrOperation);
    bool Ok = false;
    const uint Number = Text.trimmed().toUInt(&Ok, 10);
    if (!Ok)
        return malformed(kErrValue, QStringLiteral("binding save without a holder number: ") + visible(Text));
    // Rebuilt from the number, so "05" and "5" name the same holder and the same parameter row.
    const QString Holder = QString::number(Number);
    const QString Prefix = bindingClass(LastDetection.Letter) + QLatin1Char(':');
    const QString Key = Prefix + LastDetection.Id;
    const QString Old = Bindings.value(Key);
    // The previous holder's row is cleared before the new one is written. When key "K:123" moves
    // from user 2 to user 5, UKF-2 becomes "0" and UKF-5 becomes "1".
    if (!Old.isEmpty() && Old != Holder)
        Store.insert(Code + QLatin1Char('-') + Old, QStringLiteral("0"));
    // A zone keeps the serial number of its sensor; a user's row only that a key is bound.
    Store.insert(Code + QLatin1Char('-') + Holder, CurMode == ModeRadioSensor ? LastDetection.Id : QStringLiteral("1"));
    // A user or zone holds one identifier of a class: the one it had before is free now.
    for (auto It = Bindings.begin(); It != Bindings.end();) {
        // Only entries of the same class are freed, so a user keeps a fob when given a new key.
        // erase() returns the next entry, which is why the iterator advances only in the other
        // branch.
        if (It.value() == Holder && It.key().startsWith(Prefix) && It.key() != Key)
            It = Bindings.erase(It);
        else
            ++It;
    }
    Bindings.insert(Key, Holder);
    if (CurMode == ModeRadioSensor) {
        // A sensor that moves takes its record away from the old zone. The insert below replaces
        // whatever sensor the new zone had.
        if (!Old.isEmpty())
            RadioSensors.remove(Old.toInt());
        TSimRadioSensor Sensor;
        Sensor.Type = LastDetection.Model;
        Sensor.Serial = LastDetection.Id.toUInt();
        // A sensor reports its settings from the first message on: its factory ones.
        for (int I = 0; I < kNewSensorOptions; ++I)
            Sensor.Options << 0;
        RadioSensors.insert(int(Number), Sensor);
    }
    IsError = false;
    return okReply();
}

QString TSimDevice::onMonitor(const TParsed &P, bool &IsError)
{
    const QString &Cmd = P.Cmd;
    // Handled apart because a sensor write switches the mode only when it succeeds, while the
    // other commands switch it here.
    if (Cmd == QLatin1String("MA"))
        return onSensorWrite(P.Rest, IsError);
    // "MS" matches none of the branches and so leaves ModeNone, which ends monitoring.
    int Mode = ModeNone;
    if (Cmd == QLatin1String("MK"))
        Mode = ModeKey;
    else if (Cmd == QLatin1String("MT"))
        Mode = ModeFob;
    else if (Cmd == QLatin1String("MR"))
        Mode = ModeRadioSensor;
    else if (Cmd == QLatin1String("MW"))
        Mode = ModeWiFi;
    else if (Cmd == QLatin1String("MP"))
        Mode = ModeSensorStatus;

    int Zone = 0;
    // The zone is parsed before any state changes, so a malformed "MP" leaves the current mode and
    // detection as they were.
    if (Mode == ModeSensorStatus) {
        bool Ok = false;
        Zone = P.Rest.trimmed().toInt(&Ok, 10);
        if (!Ok) {
            IsError = true;
            return malformed(kErrFormat, QStringLiteral("sensor status without a zone: ") + visible(P.Rest));
        }
    }
    CurMode = Mode;
    CurZone = Zone;
    // A new mode forgets the last detection; otherwise "GS" could bind an identifier that was read
    // in an earlier mode.
    HasDetection = false;
    if (Mode == ModeWiFi)
        queueWiFiScan();
    // A bound sensor answers at once when the device asks for its state.
    if (Mode == ModeSensorStatus && RadioSensors.contains(Zone)) {
        TEvent E;
        E.Kind = TEvent::SensorStatus;
        E.Mode = ModeSensorStatus;
        E.Zone = Zone;
        // Put in front so that this fresh status is delivered ahead of older events waiting for
        // the same mode.
        Events.prepend(E);
    }
    return okReply();
}

QString TSimDevice::onSensorWrite(const QString &Rest, bool &IsError)
{
    IsError = true;
    // For "3,10,20" the zone is 3 and the options become 10 and 20; "3" alone clears the options.
    // The values are checked before the zone is looked up, so a bad value is reported even for an
    // unknown zone.
    const QStringList Parts = Rest.trimmed().split(QLatin1Char(','));
    bool Ok = false;
    const int Zone = Parts.first().trimmed().toInt(&Ok, 10);
    if (!Ok)
        return malformed(kErrFormat, QStringLiteral("sensor write without a zone: ") + visible(Rest));
    QList<int> Values;
    for (int I = 1; I < Parts.size(); ++I) {
        const int V = Parts.at(I).trimmed().toInt(&Ok, 10);
        if (!Ok || V < 0 || V > 255)
            return malformed(kErrValue, QStringLiteral("sensor write with a value that is not a byte: ") + visible(Rest));
        Values << V;
    }
    if (!RadioSensors.contains(Zone))
        return errorReply(kErrOperation);
    // The contains() test above must come first, because operator[] would create a sensor for an
    // unknown zone. The reference makes the change below land in the stored record.
    TSimRadioSensor &Sensor = RadioSensors[Zone];
    if (!(Sensor.ModeFlags & TSimRadioSensor::kBindingMode))
        return errorReply(kErrNotBinding);
    Sensor.Options = Values;
    // The mode has to be set for the "DONE" event to be delivered, since onPoll() passes over
    // events of other modes.
    CurMode = ModeSensorWrite;
    CurZone = Zone;
    TEvent Done;
    Done.Mode = ModeSensorWrite;
    Done.Text = QStringLiteral("DONE");
    Events << Done;
    IsError = false;
    return okReply();
}

QString TSimDevice::onPoll()
{
    // Takes the first event that fits and leaves the others in their order. With a fob and then a
    // key queued, a poll in key mode returns the key, and the fob waits for its own mode.
    for (int I = 0; I < Events.size(); ++I) {
        const TEvent &E = Events.at(I);
        if (E.Mode != ModeNone && E.Mode != CurMode)
            continue;
        if (E.Kind == TEvent::SensorStatus && E.Zone != CurZone)
            continue;
        // Takes a copy, since removing the event from the list ends the life of what E refers to.
        const TEvent Taken = Events.takeAt(I);
        if (Taken.Kind == TEvent::Detection) {
            // Only a detection that was really delivered can be bound by the next "GS"; one still
            // in the queue does not count.
            LastDetection = Taken;
            HasDetection = true;
        }
        return eventText(Taken);
    }
    // An empty body means that nothing has happened. An echoing model then answers with the echoed
    // request alone.
    return QString();
}

QString TSimDevice::eventText(const TEvent &E) const
{
    if (E.Kind == TEvent::SensorStatus)
        return sensorStatusText(E.Zone);
    if (E.Kind == TEvent::Raw)
        return E.Text;
    // The owner is looked up on delivery and not when the event was queued, so a binding made in
    // between shows. An unbound key gives "D 123 N", one held by user 5 gives "D 123 5".
    QString Owner = Bindings.value(bindingClass(E.Letter) + QLatin1Char(':') + E.Id);
    if (Owner.isEmpty())
        Owner = QStringLiteral("N");
    if (E.Letter == QLatin1String("S"))
        return QStringLiteral("S %1 %2 %3").arg(E.Id, Owner).arg(E.Model);
    // This form of arg() fills all places in one pass, so a "%2" inside an identifier is not taken
    // for a place to fill.
    return QStringLiteral("%1 %2 %3").arg(E.Letter, E.Id, Owner);
}

QString TSimDevice::sensorStatusText(int Zone) const
{
    // The sensor may have been removed since the event was queued; the poll then gets an empty
    // answer.
    if (!RadioSensors.contains(Zone))
        return QString();
    const TSimRadioSensor S = RadioSensors.value(Zone);
    QStringList Parts;
    // Eight fixed fields in this order, then as many options as the sensor holds, so the length of
    // the message varies.
    Parts << QString::number(Zone) << QString::number(S.Type) << S.Version
          << QString::number(S.Signal) << QString::number(S.Serial) << QString::number(S.Status)
          << QString::number(S.BatteryMv) << QString::number(S.ModeFlags);
    for (const int V : S.Options)
        Parts << QString::number(V);
    return QStringLiteral("P ") + Parts.join(QLatin1Char(','));
}

QString TSimDevice::journalReply() const
{
    // Every record ends in "|": a reply that ended in Cyrillic text would lose it, because
    // the link drops a non-ASCII tail as line noise.
    QString Reply;
    for (const QString &R : Journal)
        Reply += R + QLatin1Char('|');
    return Reply;
}

QString TSimDevice::wifiStateReply()
{
    // Reading the state also advances a WPS start, which is why this function is not const. With 2
    // polls to go, the first "BW" still answers 1, and the second settles on 2 or 0.
    if (WpsPolls > 0 && --WpsPolls == 0) {
        const bool Found = std::any_of(Networks.begin(), Networks.end(),
                                       [&](const TSimWiFiNetwork &N) { return N.Name == WpsName; });
        // An empty WPS name counts as not found, even when a network without a name is in the
        // list.
        WiFiConn = (!WpsName.isEmpty() && Found) ? 2 : 0;
        WiFiName = WiFiConn == 2 ? WpsName : QString();
    }
    return QStringLiteral("2,0,%1,\"%2\"").arg(WiFiConn).arg(WiFiName);
}

QString TSimDevice::thermoReply() const
{
    if (!ThermoOverride.isEmpty())
        return ThermoOverride;
    if (ThermoSensors.isEmpty())
        return QStringLiteral("NO");
    QStringList Entries;
    for (const quint64 Code : ThermoSensors) {
        const QString CodeText = QString::number(Code);
        QString Slot = QStringLiteral("N");
        for (auto It = Store.constBegin(); It != Store.constEnd(); ++It) {
            // A slot is assigned when its parameter holds the same decimal text as the code. For
            // "TMC-3" the slot is "3"; a sensor that no parameter names keeps "N".
            if (It.key().startsWith(QLatin1String("TMC-")) && It.value() == CodeText) {
                Slot = It.key().mid(4);
                break;
            }
        }
        Entries << CodeText + QLatin1Char(' ') + Slot;
    }
    return Entries.join(QLatin1Char(','));
}

void TSimDevice::joinWiFi(const QString &Value)
{
    // The first field is ignored, the second is the name and the third the key. Missing fields
    // count as empty, so a short command simply matches no secured network that has a key.
    const QStringList Fields = splitQuoted(Value);
    const QString Name = Fields.size() > 1 ? unquoted(Fields.at(1)) : QString();
    const QString Key = Fields.size() > 2 ? unquoted(Fields.at(2)) : QString();
    // The old connection is dropped before the attempt, so a failed join leaves the device
    // disconnected. A WPS start under way is cancelled too.
    WiFiConn = 0;
    WiFiName.clear();
    WpsPolls = 0;
    for (const TSimWiFiNetwork &N : qAsConst(Networks)) {
        // A network with security 0 accepts any key; the others need an exact match.
        if (N.Name == Name && (N.Security == 0 || N.Key == Key)) {
            WiFiConn = 2;
            WiFiName = Name;
        }
    }
}

void TSimDevice::queueWiFiScan()
{
    // Results of an earlier scan are removed first, or a repeated "MW" would list the networks
    // twice. Events of other modes stay queued.
    Events.erase(std::remove_if(Events.begin(), Events.end(),
                                [](const TEvent &E) { return E.Mode == ModeWiFi; }),
                 Events.end());
    for (const TSimWiFiNetwork &N : qAsConst(Networks)) {
        TEvent E;
        E.Mode = ModeWiFi;
        // Fixed when the scan is made, so a join after it does not change the entries already
        // waiting.
        const bool Joined = WiFiConn == 2 && WiFiName == N.Name;
        E.Text = QStringLiteral("N \"%1\",%2,%3,%4")
                     .arg(N.Name).arg(N.Security).arg(N.Level)
                     .arg(Joined ? QStringLiteral("OK") : QStringLiteral("NO"));
        Events << E;
    }
}

TSimReply TSimDevice::shape(const QByteArray &Text, const QString &Cmd, const QString &Prm)
{
    // Works on a copy, while the remaining count is lowered in the member. A reply that the
    // command or parameter filter excludes does not use up the fault, and a negative count is
    // never lowered.
    TSimByteFault F = ByteFault;
    if (F.IsNone() || (!F.Cmd.isEmpty() && F.Cmd != Cmd) || (!F.Prm.isEmpty() && F.Prm != Prm))
        F = TSimByteFault();
    else if (ByteFault.Replies > 0)
        --ByteFault.Replies;

    QByteArray Bytes = Text;
    // The target size covers "#" and the text only: "#OK" with a target of 10 gets seven zeros.
    // The junk bytes and the line end come on top of that.
    if (F.OversizeTo > Bytes.size())
        Bytes.append(F.OversizeTo - Bytes.size(), '0');
    Bytes = F.Before + Bytes + F.BeforeEnd;
    if (!F.NoEnd)
        Bytes += "\r\n";

    TSimReply R;
    R.HangUp = F.HangUp;
    // Trickling wins over splitting: when both are set, the reply goes out byte by byte. The delay
    // stands before each chunk but the first.
    if (F.TrickleMs > 0) {
        for (int I = 0; I < Bytes.size(); ++I)
            R.Chunks << TSimChunk{Bytes.mid(I, 1), I == 0 ? 0 : F.TrickleMs};
        return R;
    }
    // At least one piece and never more than there are bytes, so no piece is empty.
    const int Pieces = std::max(1, std::min(F.Pieces, int(Bytes.size())));
    int From = 0;
    for (int I = 0; I < Pieces; ++I) {
        // Each end is computed from the whole length, so rounding does not add up and the last
        // piece reaches the end exactly. Ten bytes in three pieces end at 3, 6 and 10. The 64-bit
        // product keeps the multiplication from overflowing.
        const int To = int((qint64(Bytes.size()) * (I + 1)) / Pieces);
        R.Chunks << TSimChunk{Bytes.mid(From, To - From), I == 0 ? 0 : F.PieceDelayMs};
        From = To;
    }
    return R;
}

QString TSimDevice::malformed(int Code, const QString &What)
{
    // For errors that are the peer's mistake. Handlers that merely refuse a well-formed request
    // use errorReply() directly and leave Mistakes() unchanged.
    mistake(What);
    return errorReply(Code);
}

void TSimDevice::mistake(const QString &What)
{
    MistakeLog << What;
    log(QStringLiteral("!! ") + What);
}

void TSimDevice::log(const QString &Line) const
{
    // Calling an empty std::function would throw, so the test is needed as long as no logger has
    // been set.
    if (Logger)
        Logger(Line);
}
