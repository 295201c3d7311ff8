// The simulated device as a link meets it: frames built by our packet parser, replies
// read back through the parser's reply road.

#include "link/CmdData.h"
#include "link/DeviceText.h"
#include "link/DvcSelInfo.h"
#include "link/LinkTypes.h"
#include "link/PacketParser.h"
#include "tests/support/CmdRecords.h"
#include "tests/support/SimExamples.h"
#include "model/SchemaLoader.h"
#include "tools/devsim/SimDevice.h"
#include "tools/devsim/SimPorts.h"
#include "tools/devsim/SimScript.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

// Kept as text because the leading zeros belong to the number: "FR" must answer "#00042". Device
// and link share it, and it goes into the key of an encrypted "W".
const QString kSerial = QStringLiteral("00042");
// The installer password the device holds unless a test builds its own. It is also the link's
// default, so a plain TBench(DvcType) can encrypt and decrypt; passing another link password is
// how a test gets a key mismatch.
const QString kPassword = QStringLiteral("1234");

// What the link believes about the device. A serial or password here that differs from the
// device's own gives the parser another key, and the device then answers error 6.
TDvcSelInfo selection(int DvcType, const QString &Password, const QString &Serial = kSerial)
{
    TDvcSelInfo DI;
    DI.DvcType = DvcType;
    DI.Link = DvcLinkUSB;
    DI.Number = Serial;
    DI.Password = Password;
    return DI;
}

/// A device and the link-side parser that talks to it.
struct TBench {
    std::unique_ptr<TSimDevice> Device;
    std::unique_ptr<TPacketParser> Parser;

    // Seeds the store with two known values, so tests can expect "3" for ZBR-5 and "10,0,0,1" for
    // SRE-2 whatever the schema says. LinkPassword reaches only the parser; the device keeps
    // kPassword.
    TBench(int DvcType, const QString &LinkPassword = kPassword)
        : TBench(DvcType, std::make_unique<TSimDevice>(
                              DvcType, kSerial, kPassword,
                              QHash<QString, QString>{{QStringLiteral("ZBR-5"), QStringLiteral("3")},
                                                      {QStringLiteral("SRE-2"), QStringLiteral("10,0,0,1")}}),
                 LinkPassword)
    {
    }

    // Takes over a device built by the caller, for schema-seeded stores or another password. The
    // parser is always given kSerial, so the device must carry the same serial, and a device with
    // its own password needs that password passed here too, or encrypted writes fail.
    TBench(int DvcType, std::unique_ptr<TSimDevice> Dvc, const QString &LinkPassword = kPassword)
        : Device(std::move(Dvc)), Parser(std::make_unique<TPacketParser>(true))
    {
        Parser->SetDevice(selection(DvcType, LinkPassword));
    }

    // Sends bytes exactly as given, past the parser's frame building, and returns the reply with
    // its "#", echo and line end still on it. The chunks are joined at once, so their delays play
    // no part here; only the first reply is looked at. A device that stays silent gives an empty
    // string, which ProcessReply reports as LinkErr::NoReply.
    QString raw(const QString &Frame)
    {
        const QList<TSimReply> Replies = Device->Feed(Frame.toLatin1());
        return Replies.isEmpty() ? QString() : DeviceString(Replies.first().Joined());
    }

    // One full round trip: build the frame, feed the device, parse the reply. The command is taken
    // by value and the filled copy returned, so a test can send one record many times, as the Poll
    // and Read records are, without an old Error or Answer staying in it.
    TCmdData ask(TCmdData C)
    {
        Parser->ProcessReply(raw(Parser->BuildFrame(C)), C);
        return C;
    }
};

} // namespace

class TestSimDevice : public QObject {
    Q_OBJECT
private slots:
    void seededFromSchema_data();
    void seededFromSchema();
    void encryptedCommands_data();
    void encryptedCommands();
    void writeThenRead();
    void encryptedReplies();
    void echo_data();
    void echo();
    void monitoringQueue();
    void bindingSave();
    void sensorStatusAndWrite();
    void commandFaults();
    void protocolMistakes();
    void malformedArguments_data();
    void malformedArguments();
    void framesAsStrictAsADevice_data();
    void framesAsStrictAsADevice();
    void byteFaultForOneCommand();
    void faultsAreBounded();
    void journalEndsEveryRecord();
    void journalKeepsNewestRecords();
    void closeWithoutSaveForgetsWrites();
    void scriptLines();
    void portsIdentify();
    void portsIdleLimit();
    void portsUnplug();
    void portsHangUpMidReply();
    void secretsStayOutOfTheLog_data();
    void secretsStayOutOfTheLog();
    void touchedKeyCodesStayOutOfTheLog();
    void helpListsWhatItUnderstands();
};

void TestSimDevice::seededFromSchema_data()
{
    QTest::addColumn<int>("DvcType");
    // The cast matters: a value streamed into a row must have exactly the column's type, and the
    // column was added as int.
    QTest::newRow("Ramsel") << int(DvcModel::Ramsel);
    QTest::newRow("Tivor-II") << int(DvcModel::TivorII);
    QTest::newRow("Nemba-III") << int(DvcModel::NembaIII);
    QTest::newRow("Pelkan") << int(DvcModel::Pelkan);
}

// Checks that a device built without an explicit store starts from the schema's defaults, first by
// looking into the store and then by reading one parameter over the link.
void TestSimDevice::seededFromSchema()
{
    QFETCH(int, DvcType);
    const QHash<QString, QString> Defaults = SchemaDefaults(DvcType);
    // The skip ends this row. It also guards the end of the test, where constBegin() is
    // dereferenced and would be invalid on an empty hash.
    if (Defaults.isEmpty())
        QSKIP("this model's schema is not built in");

    TBench B(DvcType, std::make_unique<TSimDevice>(DvcType, kSerial, kPassword));
    const QHash<QString, QString> Store = B.Device->Params();
    // The device may hold more than the schema lists, so only a smaller store is wrong; the loop
    // then checks the listed names one by one.
    QVERIFY(Store.size() >= Defaults.size());
    for (auto It = Defaults.constBegin(); It != Defaults.constEnd(); ++It) {
        // A Tivor-II's factory number is its serial number.
        if (DvcType == DvcModel::TivorII && It.key() == QLatin1String("I02"))
            QCOMPARE(Store.value(It.key()), kSerial);
        else
            QCOMPARE(Store.value(It.key()), It.value());
    }

    // A parameter is read back through the link's own frame and reply road.
    const TCmdData C = B.ask(cmd(QStringLiteral("R"), Defaults.constBegin().key()));
    QCOMPARE(C.Error, 0);
    QCOMPARE(C.Answer, Defaults.constBegin().value());
}

// The rows separate three outcomes: 0 for a command under the right key, 6 for an encrypted body
// the device cannot accept, and 7 for a command in clear on a model that wants it encrypted. The
// Tivor-II takes its writes in clear, so its row expects 0.
void TestSimDevice::encryptedCommands_data()
{
    QTest::addColumn<int>("DvcType");
    QTest::addColumn<QString>("Frame");   // built by hand, or empty to let the parser build it
    QTest::addColumn<QString>("Cmd");
    QTest::addColumn<QString>("LinkPassword");
    QTest::addColumn<int>("Error");

    TPacketParser Right(true);
    Right.SetDevice(selection(DvcModel::Pelkan, kPassword));
    // Same password, last digit of the serial changed from 2 to 3. The row built with it can
    // therefore fail only because of the serial.
    TPacketParser OtherSerial(true);
    OtherSerial.SetDevice(selection(DvcModel::Pelkan, kPassword, QStringLiteral("00043")));

    QTest::newRow("Pelkan W, right key") << int(DvcModel::Pelkan) << QString() << "W" << kPassword << 0;
    QTest::newRow("Ramsel W, right key") << int(DvcModel::Ramsel) << QString() << "W" << kPassword << 0;
    QTest::newRow("W, wrong password") << int(DvcModel::Pelkan) << QString() << "W" << "4321" << 6;
    QTest::newRow("W, empty password") << int(DvcModel::Ramsel) << QString() << "W" << QString() << 6;
    QTest::newRow("W, other serial")
        << int(DvcModel::Pelkan)
        << QStringLiteral("#W ") + OtherSerial.Encrypt(QStringLiteral("ZBR-5 7"), true) + QLatin1Char('\r')
        << "W" << kPassword << 6;
    QTest::newRow("W in clear") << int(DvcModel::Pelkan) << QStringLiteral("#W ZBR-5 7\r") << "W" << kPassword << 7;
    QTest::newRow("GS in clear") << int(DvcModel::Ramsel) << QStringLiteral("#GS 3\r") << "GS" << kPassword << 7;
    // The "$" marks an encrypted body, as it does in encrypted replies. The 64 digits after it
    // were not produced by Encrypt, so the device must answer 6 for a body that does not check
    // out, not 7 as it does for clear text.
    QTest::newRow("W, bad checksum")
        << int(DvcModel::Pelkan) << QStringLiteral("#W $%1\r").arg(QString(64, QLatin1Char('0')))
        << "W" << kPassword << 6;
    // With no frame given, the parser builds it, so this row shows that both sides leave the
    // serial out of the "FW" key. The next row encrypts the same text with the serial in the key
    // and must be refused.
    QTest::newRow("FW, key without serial") << int(DvcModel::Pelkan) << QString() << "FW" << kPassword << 0;
    QTest::newRow("FW keyed with the serial")
        << int(DvcModel::Pelkan)
        << QStringLiteral("#FW ") + Right.Encrypt(QStringLiteral("ZBR-5 7"), true) + QLatin1Char('\r')
        << "FW" << kPassword << 6;
    QTest::newRow("Tivor-II W in clear") << int(DvcModel::TivorII) << QString() << "W" << kPassword << 0;
}

// Each row tries to change ZBR-5 from 3 to 7. Checking the store as well as the error code catches
// a device that reports a refusal but writes anyway. A refused key is an ordinary answer, so the
// list of mistakes stays empty even in the rows expecting 6 or 7.
void TestSimDevice::encryptedCommands()
{
    QFETCH(int, DvcType);
    QFETCH(QString, Frame);
    QFETCH(QString, Cmd);
    QFETCH(QString, LinkPassword);
    QFETCH(int, Error);

    TBench B(DvcType, LinkPassword);
    // For a frame built by hand this record is not sent; it only tells ProcessReply which command
    // the reply belongs to. That is why the "GS" row can carry a parameter name its frame does not
    // have.
    TCmdData C = cmd(Cmd, QStringLiteral("ZBR-5"), QStringLiteral("7"));
    if (Frame.isEmpty())
        C = B.ask(C);
    else
        B.Parser->ProcessReply(B.raw(Frame), C);

    QCOMPARE(C.Error, Error);
    QCOMPARE(B.Device->Param(QStringLiteral("ZBR-5")), Error == 0 ? QStringLiteral("7") : QStringLiteral("3"));
    QVERIFY2(B.Device->Mistakes().isEmpty(), qPrintable(B.Device->Mistakes().join(QLatin1Char('\n'))));
}

// A write must show in the next read, and an unknown name must give error 2 both ways. The last
// check on XYZ-1 makes sure that a refused write did not create the parameter.
void TestSimDevice::writeThenRead()
{
    TBench B(DvcModel::Ramsel);
    QCOMPARE(B.ask(cmd(QStringLiteral("R"), QStringLiteral("SRE-2"))).Answer, QStringLiteral("10,0,0,1"));
    QCOMPARE(B.ask(cmd(QStringLiteral("W"), QStringLiteral("SRE-2"), QStringLiteral("10,0,0,9"))).Error, 0);
    QCOMPARE(B.ask(cmd(QStringLiteral("R"), QStringLiteral("SRE-2"))).Answer, QStringLiteral("10,0,0,9"));

    const TCmdData Unknown = B.ask(cmd(QStringLiteral("R"), QStringLiteral("XYZ-1")));
    QCOMPARE(Unknown.Error, 2);
    QCOMPARE(B.ask(cmd(QStringLiteral("W"), QStringLiteral("XYZ-1"), QStringLiteral("1"))).Error, 2);
    QVERIFY(!B.Device->HasParam(QStringLiteral("XYZ-1")));

    const TCmdData V = B.ask(cmd(QStringLiteral("V")));
    QCOMPARE(V.Answer, QStringLiteral("Ramsel 1.00"));
    QCOMPARE(B.ask(cmd(QStringLiteral("FR"))).Answer, kSerial);
}

// Reads go out in clear even on this model, so the raw frame is accepted and only the reply is
// encrypted. "V" and "FR" are left out of the encryption because a port asks them while it is
// still finding out which device it has.
void TestSimDevice::encryptedReplies()
{
    TBench B(DvcModel::Pelkan);
    B.Device->SetEncryptReplies(true);
    QVERIFY(B.raw(QStringLiteral("#R ZBR-5\r")).startsWith(QLatin1String("#$")));
    QCOMPARE(B.ask(cmd(QStringLiteral("R"), QStringLiteral("ZBR-5"))).Answer, QStringLiteral("3"));
    // What a port reads to identify the device stays readable.
    QCOMPARE(B.raw(QStringLiteral("#V\r\n")), QStringLiteral("#Pelkan 1.00\r\n"));
    QCOMPARE(B.raw(QStringLiteral("#FR\r\n")), QStringLiteral("#00042\r\n"));

    // The read needs no key to reach the device, so the wrong password shows only when the link
    // tries to decrypt the answer. The error is therefore the link's own LinkErr::Decrypt and not
    // the device's 6.
    TBench Wrong(DvcModel::Pelkan, QStringLiteral("9999"));
    Wrong.Device->SetEncryptReplies(true);
    QCOMPARE(Wrong.ask(cmd(QStringLiteral("R"), QStringLiteral("ZBR-5"))).Error, int(LinkErr::Decrypt));
}

// The Tivor-II and Nemba-III write the argument straight after the code and repeat the command in
// the reply; the Ramsel puts a blank after the code and answers with the bare value. Both habits
// are covered here because the reply text depends on the model.
void TestSimDevice::echo_data()
{
    QTest::addColumn<int>("DvcType");
    QTest::addColumn<QString>("Frame");
    QTest::addColumn<QString>("Reply");
    QTest::newRow("Tivor-II read") << int(DvcModel::TivorII) << "#RZBR-5\r" << "#RZBR-5 3\r\n";
    QTest::newRow("Nemba-III read") << int(DvcModel::NembaIII) << "#RZBR-5\r" << "#RZBR-5 3\r\n";
    // Only the name is repeated for a write: "#WZBR-5 4" comes back as "#WZBR-5 OK". Other
    // commands repeat their whole argument, as "#MP 3 OK" does.
    QTest::newRow("write: echo without the value") << int(DvcModel::TivorII) << "#WZBR-5 4\r" << "#WZBR-5 OK\r\n";
    QTest::newRow("error") << int(DvcModel::NembaIII) << "#RABC\r" << "#RABC ERROR 2\r\n";
    QTest::newRow("command with its argument") << int(DvcModel::NembaIII) << "#MP 3\r" << "#MP 3 OK\r\n";
    QTest::newRow("empty poll") << int(DvcModel::TivorII) << "#GR\r" << "#GR\r\n";
    QTest::newRow("identity not echoed") << int(DvcModel::TivorII) << "#V\r\n" << "#Tivor-II 1.00\r\n";
    QTest::newRow("Ramsel does not echo") << int(DvcModel::Ramsel) << "#R ZBR-5\r" << "#3\r\n";
}

// Compares the raw reply, since the parser removes the echo on its way to Answer and ask() could
// not show whether it was there.
void TestSimDevice::echo()
{
    QFETCH(int, DvcType);
    QFETCH(QString, Frame);
    QFETCH(QString, Reply);
    TBench B(DvcType);
    QCOMPARE(B.raw(Frame), Reply);
}

// Queued events wait until the device is in a mode that delivers them, and each "GR" takes one.
// "MK" lets keys and cards through but not fobs, "MT" lets fobs through, "MW" reports networks,
// and "MS" leaves detection.
void TestSimDevice::monitoringQueue()
{
    TBench B(DvcModel::Pelkan);
    B.Device->QueueKey(QStringLiteral("0123ABCD"));
    B.Device->QueueFob(QStringLiteral("77"));          // waits for "MT"
    B.Device->QueueCard(QStringLiteral("555"));
    // Cards share class "K" with keys, so this binding makes the card's event end in its holder,
    // 7, where an unbound code ends in "N".
    B.Device->SetBinding(QStringLiteral("K"), QStringLiteral("555"), QStringLiteral("7"));

    TCmdData Poll = cmd(QStringLiteral("GR"));
    Poll.Number = WaitKey;
    // Nothing is delivered before the device is in a detection mode.
    QCOMPARE(B.ask(Poll).Answer, QString());

    TCmdData Start = cmd(QStringLiteral("MK"));
    Start.Number = WaitKey;
    QCOMPARE(B.ask(Start).Error, 0);
    QCOMPARE(B.Device->Mode(), int(TSimDevice::ModeKey));
    QCOMPARE(B.ask(Poll).Answer, QStringLiteral("D 0123ABCD N"));
    QCOMPARE(B.ask(Poll).Answer, QStringLiteral("W 555 7"));
    // An empty poll is a success with no text. Code that waits for an event must tell it apart
    // from an error or a missing reply.
    const TCmdData Empty = B.ask(Poll);
    QCOMPARE(Empty.Error, 0);
    QCOMPARE(Empty.Answer, QString());
    // Of three queued events the key and the card are gone. The fob was passed over, not dropped,
    // and is still there for "MT" below.
    QCOMPARE(B.Device->PendingEvents(), 1);

    QCOMPARE(B.ask(cmd(QStringLiteral("MT"))).Error, 0);
    QCOMPARE(B.ask(Poll).Answer, QStringLiteral("T 77 N"));
    QCOMPARE(B.ask(cmd(QStringLiteral("MS"))).Error, 0);
    QCOMPARE(B.Device->Mode(), int(TSimDevice::ModeNone));

    // WiFi scan lines come from the networks the device sees.
    B.Device->AddWiFiNetwork({QStringLiteral("Home"), 3, -50, QStringLiteral("secret")});
    // Networks are reported in the order they were added, one per poll. The last field turns from
    // "NO" to "OK" once the device has joined the network, which the "WFI" write below does for
    // "Home".
    B.Device->AddWiFiNetwork({QStringLiteral("Cafe"), 0, -80, QString()});
    QCOMPARE(B.ask(cmd(QStringLiteral("MW"))).Error, 0);
    QCOMPARE(B.ask(Poll).Answer, QStringLiteral("N \"Home\",3,-50,NO"));
    QCOMPARE(B.ask(Poll).Answer, QStringLiteral("N \"Cafe\",0,-80,NO"));
    QCOMPARE(B.ask(cmd(QStringLiteral("W"), QStringLiteral("WFI"), QStringLiteral("3,\"Home\",\"secret\""))).Error, 0);
    QCOMPARE(B.ask(cmd(QStringLiteral("BW"))).Answer, QStringLiteral("2,0,2,\"Home\""));
    QCOMPARE(B.ask(cmd(QStringLiteral("R"), QStringLiteral("WFI"))).Error, 2); // the key stays inside
    // Joining a network is not an ordinary parameter write: it leaves nothing waiting for a save,
    // unlike the ZBR-5 write in closeWithoutSaveForgetsWrites.
    QVERIFY(!B.Device->HasUnsavedWrites());
    // Starting the scan again begins from the first network, so "Home" comes back, now marked as
    // joined.
    QCOMPARE(B.ask(cmd(QStringLiteral("MW"))).Error, 0);
    QCOMPARE(B.ask(Poll).Answer, QStringLiteral("N \"Home\",3,-50,OK"));
}

// "GS" binds whatever the last successful "GR" delivered, so the order is queue, start a mode,
// poll, save. The argument is the user for keys and cards and the zone for radio sensors.
void TestSimDevice::bindingSave()
{
    TBench B(DvcModel::Ramsel);
    B.Device->QueueKey(QStringLiteral("ABC"));
    // The key is queued but no poll has delivered it yet, so there is nothing to save and the
    // device answers 24.
    QCOMPARE(B.ask(cmd(QStringLiteral("GS"), QString(), QStringLiteral("3"))).Error, 24); // nothing detected
    B.ask(cmd(QStringLiteral("MK")));
    QCOMPARE(B.ask(cmd(QStringLiteral("GR"))).Answer, QStringLiteral("D ABC N"));
    QCOMPARE(B.ask(cmd(QStringLiteral("GS"), QString(), QStringLiteral("3"))).Error, 0);
    QCOMPARE(B.Device->BindingOwner(QStringLiteral("K"), QStringLiteral("ABC")), QStringLiteral("3"));
    // After a save through "GS" the user's UKF entry reads "1". It goes back to "0" when the key
    // moves to somebody else, as the step below checks for users 3 and 5.
    QCOMPARE(B.Device->Param(QStringLiteral("UKF-3")), QStringLiteral("1"));

    // The same key again now names its holder, and moving it clears the old one.
    B.Device->QueueKey(QStringLiteral("ABC"));
    B.ask(cmd(QStringLiteral("MK")));
    QCOMPARE(B.ask(cmd(QStringLiteral("GR"))).Answer, QStringLiteral("D ABC 3"));
    QCOMPARE(B.ask(cmd(QStringLiteral("GS"), QString(), QStringLiteral("5"))).Error, 0);
    QCOMPARE(B.Device->Param(QStringLiteral("UKF-3")), QStringLiteral("0"));
    QCOMPARE(B.Device->Param(QStringLiteral("UKF-5")), QStringLiteral("1"));

    // A new card for user 5 replaces the key: the key belongs to nobody any more.
    B.Device->QueueCard(QStringLiteral("777"));
    // Queued after the card on purpose. The card is saved to user 5 first, and the next poll then
    // shows the key with "N": the save took it away from that user. No second "MK" is needed, as
    // the mode stays on after a save.
    B.Device->QueueKey(QStringLiteral("ABC"));
    B.ask(cmd(QStringLiteral("MK")));
    QCOMPARE(B.ask(cmd(QStringLiteral("GR"))).Answer, QStringLiteral("W 777 N"));
    QCOMPARE(B.ask(cmd(QStringLiteral("GS"), QString(), QStringLiteral("5"))).Error, 0);
    QCOMPARE(B.ask(cmd(QStringLiteral("GR"))).Answer, QStringLiteral("D ABC N"));
    QCOMPARE(B.Device->BindingOwner(QStringLiteral("K"), QStringLiteral("777")), QStringLiteral("5"));

    // A zone's new radio sensor frees the one it had; other classes keep their holders.
    B.Device->SetBinding(QStringLiteral("T"), QStringLiteral("42"), QStringLiteral("2"));
    // Zone 2 now has an entry in class "T" and one in class "S". Saving sensor 2000 may replace
    // only the "S" entry, so 1000 loses its holder while 42 keeps it.
    B.Device->SetBinding(QStringLiteral("S"), QStringLiteral("1000"), QStringLiteral("2"));
    B.Device->QueueSensor(2000, 16);
    B.ask(cmd(QStringLiteral("MR")));
    QCOMPARE(B.ask(cmd(QStringLiteral("GR"))).Answer, QStringLiteral("S 2000 N 16"));
    QCOMPARE(B.ask(cmd(QStringLiteral("GS"), QString(), QStringLiteral("2"))).Error, 0);
    QCOMPARE(B.Device->BindingOwner(QStringLiteral("S"), QStringLiteral("1000")), QString());
    QCOMPARE(B.Device->BindingOwner(QStringLiteral("T"), QStringLiteral("42")), QStringLiteral("2"));
    QCOMPARE(B.Device->RadioSensor(2).Serial, 2000u);
    // A newly bound sensor starts with four zero options and takes over none from the one it
    // replaced.
    QCOMPARE(B.Device->RadioSensor(2).Options, (QList<int>{0, 0, 0, 0}));
}

// "MP" and "MA" are answered at once, and their result comes later as an event through "GR": a "P"
// line with the sensor's state, or "DONE" for a finished write. Each result is delivered once, so
// the second poll after the status is empty.
void TestSimDevice::sensorStatusAndWrite()
{
    TBench B(DvcModel::Pelkan);
    TSimRadioSensor S = ExampleRadioSensor();
    B.Device->SetRadioSensor(4, S);

    TCmdData Status = cmd(QStringLiteral("MP 4"));
    Status.Number = 5;
    QCOMPARE(B.ask(Status).Error, 0);
    QCOMPARE(B.ask(cmd(QStringLiteral("GR"))).Answer, QStringLiteral("P 4,17,1.2,-71,1234567,33,2950,128,0,1,0,2"));
    QCOMPARE(B.ask(cmd(QStringLiteral("GR"))).Answer, QString());

    // The first number is the zone, the rest are the options in order: "4,1,2,1,0" stores 1, 2, 1,
    // 0 for the sensor in zone 4.
    QCOMPARE(B.ask(cmd(QStringLiteral("MA 4,1,2,1,0"))).Error, 0);
    QCOMPARE(B.ask(cmd(QStringLiteral("GR"))).Answer, QStringLiteral("DONE"));
    QCOMPARE(B.Device->RadioSensor(4).Options, (QList<int>{1, 2, 1, 0}));

    // Out of binding mode the sensor takes no settings.
    S.ModeFlags = 0;
    // The changed record is handed to the device again. The sensor is now present but out of
    // binding mode, which gives 23; zone 9 has no sensor at all, which gives 24.
    B.Device->SetRadioSensor(4, S);
    QCOMPARE(B.ask(cmd(QStringLiteral("MA 4,1"))).Error, 23);
    QCOMPARE(B.ask(cmd(QStringLiteral("MA 9,1"))).Error, 24);
}

// Goes through the faults one after another on a single device. Counted faults wear off by
// themselves, and the normal read after each of them shows that nothing lingers into the next.
void TestSimDevice::commandFaults()
{
    TBench B(DvcModel::Pelkan);
    // Busy for the next two "R" commands; the third is answered normally.
    B.Device->SetBusy(QStringLiteral("R"), 2);
    const TCmdData Read = cmd(QStringLiteral("R"), QStringLiteral("ZBR-5"));
    QCOMPARE(B.ask(Read).Error, int(DvcErr::Busy));
    QCOMPARE(B.ask(Read).Error, int(DvcErr::Busy));
    QCOMPARE(B.ask(Read).Answer, QStringLiteral("3"));

    // An empty command name refuses commands in general, yet "V" still answers, so a port can find
    // a device that refuses everything else asked here.
    B.Device->SetRefused(QString(), true);
    QCOMPARE(B.ask(Read).Error, int(DvcErr::NotAllowed));
    QCOMPARE(B.raw(QStringLiteral("#V\r\n")), QStringLiteral("#Pelkan 1.00\r\n")); // still identifies
    B.Device->SetRefused(QString(), false);

    B.Device->SetNoAnswer(1);
    QCOMPARE(B.ask(Read).Error, int(LinkErr::NoReply));
    QCOMPARE(B.ask(Read).Answer, QStringLiteral("3"));

    TSimByteFault Noise;
    // Lengths are given because the bytes after the value include a zero, which would end a plain
    // C string. The hex escape stops at "z", which is no hex digit.
    Noise.Before = QByteArray("\x01zz", 3);
    Noise.BeforeEnd = QByteArray("\x07\x00", 2);
    Noise.Replies = 1;
    B.Device->SetByteFault(Noise);
    // Before goes ahead of the "#", BeforeEnd between the value and the line end. The expected
    // text is six bytes (01, z, z, #, 3, 07), then the zero byte, then CR LF. With Replies at 1
    // the next read is plain again.
    QCOMPARE(B.raw(QStringLiteral("#R ZBR-5\r")), QString::fromLatin1("\x01zz#3\x07", 6) + QChar(0) + QStringLiteral("\r\n"));
    QCOMPARE(B.raw(QStringLiteral("#R ZBR-5\r")), QStringLiteral("#3\r\n"));

    TSimByteFault Split;
    Split.Pieces = 3;
    Split.PieceDelayMs = 40;
    B.Device->SetByteFault(Split);
    // Splitting changes only the timing: three chunks, the second due 40 ms after the first, which
    // joined give the same eleven bytes as an undisturbed reply.
    const QList<TSimReply> Replies = B.Device->Feed("#R SRE-2\r");
    QCOMPARE(Replies.size(), 1);
    QCOMPARE(Replies.first().Chunks.size(), 3);
    QCOMPARE(Replies.first().Chunks.at(1).DelayMs, 40);
    QCOMPARE(Replies.first().Joined(), QByteArray("#10,0,0,1\r\n"));

    TSimByteFault Big;
    Big.OversizeTo = 300;
    B.Device->SetByteFault(Big);
    // The size asked for does not count the line end: 300 characters plus CR LF make 302.
    QCOMPARE(B.raw(QStringLiteral("#R ZBR-5\r")).size(), 302);
    B.Device->ClearFaults();
    QCOMPARE(B.raw(QStringLiteral("#R ZBR-5\r")), QStringLiteral("#3\r\n"));
}

// An unknown command gets an error reply, while bytes outside a frame and a frame that never ends
// get no reply at all. All three are noted as mistakes, and afterwards the device must still take
// a good frame.
void TestSimDevice::protocolMistakes()
{
    TBench B(DvcModel::Ramsel);
    QCOMPARE(B.raw(QStringLiteral("#Q 1\r")), QStringLiteral("#ERROR 22\r\n"));
    QVERIFY(B.raw(QStringLiteral("junk")).isEmpty());
    QVERIFY(B.Device->Feed(QByteArray(2000, 'A').prepend('#')).isEmpty());
    // A frame may come in pieces; only its carriage return completes it.
    QVERIFY(B.Device->Feed("#R ZB").isEmpty());
    QCOMPARE(B.Device->Feed("R-5\r").first().Joined(), QByteArray("#3\r\n"));

    const QStringList M = B.Device->Mistakes();
    // Exactly three: the overlong frame is noted once and not again for the bytes after the limit,
    // and the good frame that came in two pieces adds none.
    QCOMPARE(M.size(), 3);
    QVERIFY(M.at(0).contains(QLatin1String("unknown command")));
    QVERIFY(M.at(1).contains(QLatin1String("outside a frame")));
    QVERIFY(M.at(2).contains(QLatin1String("longer than")));
    // Requests are kept without the "#" and the carriage return, with the two pieces put together.
    QCOMPARE(B.Device->Requests().last(), QStringLiteral("R ZBR-5"));
}

// Error 1 stands for a name or zone that is missing or unreadable, 3 for a bad number or value.
// Mistake tells a frame the peer should not have sent from one that is well formed but names
// something the device does not have.
void TestSimDevice::malformedArguments_data()
{
    QTest::addColumn<QString>("Frame");
    QTest::addColumn<int>("Error");
    QTest::addColumn<bool>("Mistake");
    QTest::newRow("read without a name") << "#R\r" << 1 << true;
    QTest::newRow("write without a name") << "#W\r" << 1 << true;
    QTest::newRow("save without a number") << "#GSfive\r" << 3 << true;
    QTest::newRow("status without a zone") << "#MP x\r" << 1 << true;
    QTest::newRow("sensor write without a zone") << "#MA x,1\r" << 1 << true;
    // 300 does not fit into a byte, whose largest value is 255. The zone itself is readable, so
    // the error is 3 and not 1.
    QTest::newRow("sensor value past a byte") << "#MA 4,300\r" << 3 << true;
    // What the device may well refuse is no mistake of the peer.
    QTest::newRow("unknown parameter") << "#RNOPE-1\r" << 2 << false;
    QTest::newRow("no sensor in the zone") << "#MA 9,1\r" << 24 << false;
}

// A key is detected first. Without it "GS" could answer 24 for having nothing to save before its
// bad number is looked at, and the row for "GSfive" would not test what it means to.
void TestSimDevice::malformedArguments()
{
    QFETCH(QString, Frame);
    QFETCH(int, Error);
    QFETCH(bool, Mistake);
    TBench B(DvcModel::TivorII);
    B.Device->QueueKey(QStringLiteral("ABC"));
    B.raw(QStringLiteral("#MK\r"));
    QCOMPARE(B.raw(QStringLiteral("#GR\r")), QStringLiteral("#GR D ABC N\r\n"));

    // Only the end is compared, because the Tivor-II puts the echoed command in front of the
    // error.
    QVERIFY2(B.raw(Frame).endsWith(QStringLiteral(" ERROR %1\r\n").arg(Error)), qPrintable(Frame));
    QCOMPARE(B.Device->Mistakes().size(), Mistake ? 1 : 0);
}

// The Ramsel and Pelkan need a blank after the code, even where no argument follows, as the "S"
// row shows. The probe's "V", "FR" and "Y" are the exceptions.
void TestSimDevice::framesAsStrictAsADevice_data()
{
    QTest::addColumn<int>("DvcType");
    QTest::addColumn<QString>("Frame");
    QTest::addColumn<QString>("Reply");
    QTest::addColumn<bool>("Mistake");
    // A frame that lost the blank after its code must not pass for a good one.
    QTest::newRow("Ramsel read without blank") << int(DvcModel::Ramsel) << "#RZBR-5\r" << "#ERROR 22\r\n" << true;
    QTest::newRow("Pelkan read without blank") << int(DvcModel::Pelkan) << "#RZBR-5\r" << "#ERROR 22\r\n" << true;
    QTest::newRow("Pelkan save without blank") << int(DvcModel::Pelkan) << "#S\r" << "#ERROR 22\r\n" << true;
    QTest::newRow("Pelkan read with blank") << int(DvcModel::Pelkan) << "#R ZBR-5\r" << "#3\r\n" << false;
    // The probe's fixed frames carry no blank.
    QTest::newRow("Pelkan probe V") << int(DvcModel::Pelkan) << "#V\r\n" << "#Pelkan 1.00\r\n" << false;
    QTest::newRow("Ramsel probe FR") << int(DvcModel::Ramsel) << "#FR\r\n" << "#00042\r\n" << false;
    QTest::newRow("Pelkan probe Y") << int(DvcModel::Pelkan) << "#Y\r\n" << "#OK\r\n" << false;
    // The echoing models take no blank at all.
    QTest::newRow("Tivor-II read") << int(DvcModel::TivorII) << "#RZBR-5\r" << "#RZBR-5 3\r\n" << false;
    // Only the Tivor-II keeps a journal.
    QTest::newRow("Pelkan journal") << int(DvcModel::Pelkan) << "#J \r" << "#ERROR 22\r\n" << true;
    QTest::newRow("Nemba-III journal") << int(DvcModel::NembaIII) << "#J\r" << "#J ERROR 22\r\n" << true;
    QTest::newRow("Tivor-II journal") << int(DvcModel::TivorII) << "#J\r" << "#J\r\n" << false;
}

void TestSimDevice::framesAsStrictAsADevice()
{
    QFETCH(int, DvcType);
    QFETCH(QString, Frame);
    QFETCH(QString, Reply);
    QFETCH(bool, Mistake);
    TBench B(DvcType);
    QCOMPARE(B.raw(Frame), Reply);
    QCOMPARE(B.Device->Mistakes().size(), Mistake ? 1 : 0);
}

// Combines the three limits of a byte fault: what it does (NoEnd drops the CR LF), how many
// replies it lasts, and which command it applies to. "V" is sent first to show that a reply to
// another command neither suffers the fault nor counts against Replies.
void TestSimDevice::byteFaultForOneCommand()
{
    TBench B(DvcModel::Pelkan);
    TSimByteFault F;
    F.NoEnd = true;
    F.Replies = 1;
    F.Cmd = QStringLiteral("R");
    B.Device->SetByteFault(F);
    // Other commands' replies are untouched and do not use the fault up.
    QCOMPARE(B.raw(QStringLiteral("#V\r\n")), QStringLiteral("#Pelkan 1.00\r\n"));
    QCOMPARE(B.raw(QStringLiteral("#R ZBR-5\r")), QStringLiteral("#3"));
    QCOMPARE(B.raw(QStringLiteral("#R ZBR-5\r")), QStringLiteral("#3\r\n"));
}

void TestSimDevice::faultsAreBounded()
{
    TBench B(DvcModel::Pelkan);
    // Typed by hand or scripted, a fault cannot make the device build gigabytes or sleep for days.
    QVERIFY(TSimScript::Run(*B.Device, QStringLiteral("oversize 2000000000")));
    QList<TSimReply> R = B.Device->Feed("#R ZBR-5\r");
    QCOMPARE(R.size(), 1);
    // The size is cut to the limit, and the line end comes on top of it, hence the 2. Run still
    // returns true: a huge number is capped, not rejected.
    QCOMPARE(R.first().Joined().size(), TSimByteFault::kMaxOversize + 2);

    QVERIFY(TSimScript::Run(*B.Device, QStringLiteral("split 2000000000 2000000000")));
    R = B.Device->Feed("#R ZBR-5\r");
    QCOMPARE(R.first().Chunks.size(), 4); // no more pieces than the bytes of "#3\r\n"
    for (const TSimChunk &C : R.first().Chunks)
        QVERIFY(C.DelayMs <= TSimByteFault::kMaxDelayMs);

    QVERIFY(TSimScript::Run(*B.Device, QStringLiteral("trickle 2000000000")));
    R = B.Device->Feed("#R ZBR-5\r");
    for (const TSimChunk &C : R.first().Chunks)
        QVERIFY(C.DelayMs <= TSimByteFault::kMaxDelayMs);

    TSimByteFault F;
    // One mebibyte of junk, of which kMaxJunkBytes may remain; the 4 is the real reply, "#3" with
    // CR LF. The negative piece count is set at the same time and must neither break the reply nor
    // lose bytes of it.
    F.Before = QByteArray(1 << 20, 'x');
    F.Pieces = -5;
    B.Device->SetByteFault(F);
    QCOMPARE(B.Device->Feed("#R ZBR-5\r").first().Joined().size(), TSimByteFault::kMaxJunkBytes + 4);
}

// Each journal record ends with "|", the last one too, so the link can tell a complete record from
// a cut one. The Cyrillic text also has to survive the trip to device bytes and back.
void TestSimDevice::journalEndsEveryRecord()
{
    TBench B(DvcModel::TivorII);
    B.Device->SetJournal({QStringLiteral("01-02-23 10:00:00 xphn xnew S1 3 E130 Тревога зона 5"),
                          QStringLiteral("02-02-23 11:30:15 xgpr xskp Снятие")});
    const TCmdData J = B.ask(cmd(QStringLiteral("J")));
    QCOMPARE(J.Error, 0);
    QVERIFY(J.Answer.endsWith(QStringLiteral("Снятие|")));
    // Splitting after the final bar leaves an empty piece, which SkipEmptyParts drops; two records
    // remain.
    QCOMPARE(J.Answer.split(QLatin1Char('|'), Qt::SkipEmptyParts).size(), 2);
}

void TestSimDevice::journalKeepsNewestRecords()
{
    TBench B(DvcModel::TivorII);
    // Writes E0 up to E(capacity + 2). With the scripted record that makes four more than fit, so
    // E0 to E3 fall out and the oldest one left is E4, whatever the capacity is.
    for (int I = 0; I < TSimDevice::kJournalCapacity + 3; ++I)
        B.Device->AddJournalRecord(QStringLiteral("01-02-23 10:00:00 xphn xnew E%1").arg(I));
    // Typed in a script, the record keeps the blanks of its SMS block.
    QVERIFY(TSimScript::Run(*B.Device, QStringLiteral("journal 02-02-23 11:30:15 xgpr xskp S 2  E7 Снятие")));
    const QStringList Records = B.ask(cmd(QStringLiteral("J"))).Answer.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QCOMPARE(Records.size(), TSimDevice::kJournalCapacity);
    QCOMPARE(Records.first(), QStringLiteral("01-02-23 10:00:00 xphn xnew E4"));
    QCOMPARE(Records.last(), QStringLiteral("02-02-23 11:30:15 xgpr xskp S 2  E7 Снятие"));
}

// A write takes effect at once but is kept only by "S". Closing with "D" before that brings the
// saved value 3 back; with "S" in between, the 8 stays.
void TestSimDevice::closeWithoutSaveForgetsWrites()
{
    TBench B(DvcModel::TivorII);
    B.ask(cmd(QStringLiteral("W"), QStringLiteral("ZBR-5"), QStringLiteral("8")));
    QVERIFY(B.Device->HasUnsavedWrites());
    B.ask(cmd(QStringLiteral("D")));
    QCOMPARE(B.Device->Param(QStringLiteral("ZBR-5")), QStringLiteral("3"));

    B.ask(cmd(QStringLiteral("W"), QStringLiteral("ZBR-5"), QStringLiteral("8")));
    B.ask(cmd(QStringLiteral("S")));
    B.ask(cmd(QStringLiteral("D")));
    QCOMPARE(B.Device->Param(QStringLiteral("ZBR-5")), QStringLiteral("8"));
    QCOMPARE(B.Device->SaveCount(), 1);
    // Both closes count, whether or not there was anything to forget.
    QCOMPARE(B.Device->CloseCount(), 2);
}

// Script lines change the device directly, without a frame. The busy count set by "busy * 1" is
// therefore still whole after the "set" and "get" lines and is used up by the first "MP 4" sent
// over the link.
void TestSimDevice::scriptLines()
{
    TBench B(DvcModel::Pelkan);
    QString Reply;
    QVERIFY(TSimScript::Run(*B.Device, QStringLiteral("radio 4 17 1234567 128 0,1")));
    QVERIFY(TSimScript::Run(*B.Device, QStringLiteral("busy * 1")));
    QVERIFY(TSimScript::Run(*B.Device, QStringLiteral("; a comment")));
    QVERIFY(TSimScript::Run(*B.Device, QStringLiteral("set ZBR-5 \"two words\"")));
    QVERIFY(TSimScript::Run(*B.Device, QStringLiteral("get ZBR-5"), &Reply));
    // The quotes are part of the stored value and come back with it.
    QCOMPARE(Reply, QStringLiteral("\"two words\""));
    QVERIFY(!TSimScript::Run(*B.Device, QStringLiteral("radio four"), &Reply));
    // On failure Run returns false and puts the offending line into Reply, so whoever typed it can
    // see which one was wrong.
    QVERIFY(Reply.contains(QLatin1String("radio four")));
    QVERIFY(!TSimScript::Run(*B.Device, QStringLiteral("get NOPE-1"), &Reply));

    QCOMPARE(B.ask(cmd(QStringLiteral("MP 4"))).Error, int(DvcErr::Busy));
    QCOMPARE(B.ask(cmd(QStringLiteral("MP 4"))).Error, 0);
    // Fields the "radio" line does not name take default values: of its 17, 1234567, 128 and 0,1
    // each lands in its place, and 1.0, -70, 0 and 3000 are filled in between them.
    QCOMPARE(B.ask(cmd(QStringLiteral("GR"))).Answer, QStringLiteral("P 4,17,1.0,-70,1234567,0,3000,128,0,1"));
}

// Open tries the ports in the order they were added and takes the first whose device identifies
// itself. With no ports it fails without counting an attempt.
void TestSimDevice::portsIdentify()
{
    TSimPorts Ports;
    QVERIFY(!Ports.Open());
    auto Nemba = std::make_shared<TSimDevice>(DvcModel::NembaIII, kSerial, kPassword);
    Ports.AddSilentPort();
    Ports.AddDevice(Nemba);
    QVERIFY(Ports.Open());
    // The silent port has index 0 and is tried first, so the device is found at index 1 on the
    // second attempt.
    QCOMPARE(Ports.OpenIndex(), 1);
    QCOMPARE(Ports.OpenAttempts(), 2);
    QCOMPARE(Ports.Exchange(QStringLiteral("#FR\r\n"), true), QStringLiteral("#00042\r\n"));
    Ports.Close();
    QCOMPARE(Ports.Exchange(QStringLiteral("#FR\r\n"), true), QString());

    // A device that names itself in other letter case is not taken.
    TSimPorts Odd;
    auto Dev = std::make_shared<TSimDevice>(DvcModel::Ramsel, kSerial, kPassword, QHash<QString, QString>());
    Dev->SetIdentity(QStringLiteral("ramsel 1.00"));
    Odd.AddDevice(Dev);
    QVERIFY(!Odd.Open());
    // An empty identity brings back the model's own text, and the same port can then be opened.
    Dev->SetIdentity(QString());
    QVERIFY(Odd.Open());
}

// The limit applies to the pause between bytes, not to the length of the whole reply, with a cap
// on total time and size behind it. The second argument of Exchange picks the short wait when true
// and the long one when false.
void TestSimDevice::portsIdleLimit()
{
    TSimPorts Ports;
    auto Dev = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
    Dev->SetParams({{QStringLiteral("ZBR-5"), QStringLiteral("3")}});
    Ports.AddDevice(Dev);
    QVERIFY(Ports.Open());

    TSimByteFault Slow;
    Slow.TrickleMs = 300;    // slow but steady: joined
    Dev->SetByteFault(Slow);
    QCOMPARE(Ports.Exchange(QStringLiteral("#R ZBR-5\r"), false), QStringLiteral("#3\r\n"));

    TSimByteFault Stalled;
    Stalled.Pieces = 2;
    // The pause is exactly the short limit, so this also fixes the boundary: a gap as long as the
    // limit already counts as silence.
    Stalled.PieceDelayMs = TSimPorts::kShortIdleMs;
    Stalled.Replies = 1;
    Dev->SetByteFault(Stalled);
    // The short wait gives up before the second half: no reply. The half arrives before
    // the next exchange and is dropped by it, as a real port drops its left-over input.
    QCOMPARE(Ports.Exchange(QStringLiteral("#R ZBR-5\r"), true), QString());
    QCOMPARE(Ports.Exchange(QStringLiteral("#V\r\n"), true), QStringLiteral("#Pelkan 1.00\r\n"));
    // The long wait outlasts the same pause and takes the whole reply.
    Dev->SetByteFault(Stalled);
    QCOMPARE(Ports.Exchange(QStringLiteral("#R ZBR-5\r"), false), QStringLiteral("#3\r\n"));

    // Steady but endless: given up as no reply once it has run too long or grown too big.
    TSimByteFault Chatter;
    // Half the idle limit between bytes, so the idle check can never end this reply and only the
    // total time can.
    Chatter.TrickleMs = TSimPorts::kShortIdleMs / 2;
    // As many bytes as fill twice kMaxReplyMs at this pace: the count times TrickleMs comes to
    // about 2 * kMaxReplyMs, so the reply is still running when time is up.
    Chatter.OversizeTo = 2 * TSimPorts::kMaxReplyMs / Chatter.TrickleMs;
    Chatter.Replies = 1;
    Dev->SetByteFault(Chatter);
    QCOMPARE(Ports.Exchange(QStringLiteral("#R ZBR-5\r"), true), QString());
    TSimByteFault Flood;
    // The other cap: no delay is set, but the text runs up to the character limit and has no line
    // end to stop it earlier.
    Flood.OversizeTo = TSimPorts::kMaxReplyChars;
    Flood.NoEnd = true;
    Flood.Replies = 1;
    Dev->SetByteFault(Flood);
    QCOMPARE(Ports.Exchange(QStringLiteral("#R ZBR-5\r"), true), QString());
    // Both faults were set for one reply, so the same open port works again and nothing of the
    // flood leaks into this answer.
    QCOMPARE(Ports.Exchange(QStringLiteral("#R ZBR-5\r"), true), QStringLiteral("#3\r\n"));
}

// A hangup cuts the reply before its line end and leaves the device unplugged. The part already
// received must not be passed on as an answer. To recover, the device has to be plugged in, and
// the port closed and opened again.
void TestSimDevice::portsHangUpMidReply()
{
    TSimPorts Ports;
    auto Dev = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
    Ports.AddDevice(Dev);
    QVERIFY(Ports.Open());
    QVERIFY(TSimScript::Run(*Dev, QStringLiteral("hangup")));
    // "#00042" and then the line is gone: that is no serial number.
    QCOMPARE(Ports.Exchange(QStringLiteral("#FR\r\n"), true), QString());
    QVERIFY(!Dev->IsPlugged());
    Dev->SetPlugged(true);
    Ports.Close();
    QVERIFY(Ports.Open());
    QCOMPARE(Ports.Exchange(QStringLiteral("#FR\r\n"), true), QStringLiteral("#00042\r\n"));
}

// Unplugging kills the open port for good, even if the device returns before anyone notices.
void TestSimDevice::portsUnplug()
{
    TSimPorts Ports;
    auto Dev = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
    Ports.AddDevice(Dev);
    QVERIFY(Ports.Open());
    Dev->SetPlugged(false);
    QCOMPARE(Ports.Exchange(QStringLiteral("#V\r\n"), true), QString());
    // Back in before the port was closed: the old port stays dead until it is reopened.
    Dev->SetPlugged(true);
    QVERIFY(Ports.Open());
    // Open succeeded above because the port still counts as open, not because the device was found
    // again; the exchange shows it is dead. Only Close followed by Open makes a new connection.
    QCOMPARE(Ports.Exchange(QStringLiteral("#V\r\n"), true), QString());
    Dev->SetPlugged(false);
    Ports.Close();
    QVERIFY(!Ports.Open());
    Dev->SetPlugged(true);
    QVERIFY(Ports.Open());
    QCOMPARE(Ports.Exchange(QStringLiteral("#Y\r\n"), true), QStringLiteral("#OK\r\n"));
}

// Each row names a secret and a piece of text that must be visible in its place. Masked lines keep
// the parameter name, so the log still tells what was written or read.
void TestSimDevice::secretsStayOutOfTheLog_data()
{
    QTest::addColumn<int>("DvcType");
    QTest::addColumn<QString>("Password"); ///< the device's installer password
    QTest::addColumn<QString>("Cmd");
    QTest::addColumn<QString>("Prm");
    QTest::addColumn<QString>("Value");  ///< written, or (for "R") what the device holds
    QTest::addColumn<QByteArray>("Raw"); ///< sent as it is instead of a built frame
    QTest::addColumn<QString>("Secret"); ///< must show nowhere
    QTest::addColumn<QString>("Shown");  ///< must show in the log: the line is there

    // Short names for the rows, typed int because the DvcType column holds int.
    const int R = DvcModel::Ramsel;
    const int T = DvcModel::TivorII;
    const int N = DvcModel::NembaIII;
    const int P = DvcModel::Pelkan;
    const QString W = QStringLiteral("W");
    const QString Rd = QStringLiteral("R");
    const QByteArray None;
    QTest::newRow("installer password, decrypted") << P << kPassword << W << "UPW-0" << "\"5678\"" << None << "5678" << "UPW-0 ****";
    QTest::newRow("user code, decrypted") << R << kPassword << W << "UPW-3" << "\"4321\"" << None << "4321" << "UPW-3 ****";
    QTest::newRow("SIA key, decrypted") << P << kPassword << W << "KEY" << "\"SiaKeyQ\"" << None << "SiaKeyQ" << "KEY ****";
    QTest::newRow("MQTT password, decrypted") << R << kPassword << W << "MQW" << "\"MqttPassQ\"" << None << "MqttPassQ" << "MQW ****";
    QTest::newRow("APN password, decrypted") << P << kPassword << W << "CAW-1" << "\"ApnPassQ\"" << None << "ApnPassQ" << "CAW-1 ****";
    QTest::newRow("GPRS password, plain write") << T << kPassword << W << "G02" << "\"TvPassQ\"" << None << "TvPassQ" << "WG02 ****";
    // Only the key within the value is hidden. The network name stays readable, and the row asks
    // for it to be shown.
    QTest::newRow("WiFi key, plain write") << T << kPassword << W << "WFI" << "3,\"Office\",\"WifiKeyQ\"" << None << "WifiKeyQ" << "\"Office\"";
    QTest::newRow("WiFi key, decrypted") << P << kPassword << W << "WFI" << "3,\"Office\",\"WifiKeyZ\"" << None << "WifiKeyZ" << "\"Office\"";
    QTest::newRow("user code, read reply") << R << kPassword << Rd << "UPW-2" << "\"8642\"" << None << "8642" << "-> #****";
    QTest::newRow("GPRS password, echoed read reply") << N << kPassword << Rd << "G12" << "\"NbPassQ\"" << None << "NbPassQ" << "-> #RG12 ****";
    // The control byte spoils the frame, so the command is never carried out, but the line about
    // the mistake quotes the frame and has to mask it as well. The hex escape ends at "P", which
    // is no hex digit.
    QTest::newRow("mistake line") << T << kPassword << W << "G02" << QString() << QByteArray("#WG02 \"Ctl\x01PassQ\"\r") << "PassQ" << "!! control byte inside a frame: WG02 ****";
    // Bound keys and fobs: their codes are secrets as much as passwords are.
    QTest::newRow("key code, read reply") << P << kPassword << Rd << "UKF-3" << "7350912" << None << "7350912" << "-> #****";
    QTest::newRow("installer key code, read reply") << P << kPassword << Rd << "UKF-0" << "6620418" << None << "6620418" << "-> #****";
    QTest::newRow("fob code, read reply") << P << kPassword << Rd << "UTS-2" << "5512309" << None << "5512309" << "-> #****";
    QTest::newRow("key code, written") << P << kPassword << W << "UKF-3" << "7350912" << None << "7350912" << "UKF-3 ****";
    // The password "0" hides only where it is the value, not every "0" of the traffic.
    QTest::newRow("password 0, a read") << R << "0" << Rd << "ZBR-10" << "\"5\"" << None << QString() << "<- #R ZBR-10\\r";
    QTest::newRow("password 0, written") << P << "0" << W << "UPW-0" << "\"0\"" << None << QString() << "UPW-0 ****";
}

// Gathers everything the device prints or keeps for display, namely log, requests and mistakes,
// and searches it as one text. Device and link get the row's password, so encrypted writes work
// with "0" too.
void TestSimDevice::secretsStayOutOfTheLog()
{
    QFETCH(int, DvcType);
    QFETCH(QString, Password);
    QFETCH(QString, Cmd);
    QFETCH(QString, Prm);
    QFETCH(QString, Value);
    QFETCH(QByteArray, Raw);
    QFETCH(QString, Secret);
    QFETCH(QString, Shown);

    TBench B(DvcType, std::make_unique<TSimDevice>(DvcType, kSerial, Password), Password);
    QStringList Log;
    B.Device->SetLogger([&Log](const QString &Line) { Log << Line; });
    if (Cmd == QLatin1String("R")) {
        // Makes sure the name comes from the schema; SetParam alone would not show that a row is
        // misspelt.
        QVERIFY(B.Device->HasParam(Prm));
        B.Device->SetParam(Prm, Value);
    }
    if (!Raw.isEmpty()) {
        B.Device->Feed(Raw);
    } else {
        const TCmdData C = B.ask(cmd(Cmd, Prm, Cmd == QLatin1String("W") ? Value : QString()));
        QCOMPARE(C.Error, 0);
        // The link must still receive the real value: masking belongs to what is printed, never to
        // the reply itself.
        if (Cmd == QLatin1String("R"))
            QCOMPARE(C.Answer, Value);
    }

    const QString All = (Log + B.Device->Requests() + B.Device->Mistakes()).join(QLatin1Char('\n'));
    // Checked before the secret, because an empty log would pass the second check without proving
    // anything.
    QVERIFY2(All.contains(Shown), qPrintable(All));
    if (!Secret.isEmpty())
        QVERIFY2(!All.contains(Secret), qPrintable(All));
}

// Key codes also show up outside parameter writes: in the event a poll delivers and in the
// script's "get". The first must be masked in the log, the second in the text handed back.
void TestSimDevice::touchedKeyCodesStayOutOfTheLog()
{
    TBench B(DvcModel::Pelkan, std::make_unique<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword));
    QStringList Log;
    B.Device->SetLogger([&Log](const QString &Line) { Log << Line; });
    QCOMPARE(B.ask(cmd(QStringLiteral("MK"))).Error, 0);
    B.Device->QueueKey(QStringLiteral("7350912"));
    // The link gets the code: only what is printed hides it.
    QVERIFY(B.ask(cmd(QStringLiteral("GR"))).Answer.contains(QStringLiteral("7350912")));
    B.Device->SetParam(QStringLiteral("UKF-4"), QStringLiteral("6620418"));
    QString Got;
    QVERIFY(TSimScript::Run(*B.Device, QStringLiteral("get UKF-4"), &Got));
    QVERIFY(TSimScript::Run(*B.Device, QStringLiteral("get ZBR-5"), &Got));
    // Saved before the next "get" overwrites Got. It serves as the counter-check: an ordinary
    // parameter is printed as it is, so "get" does not simply mask everything.
    const QString Plain = Got;
    QVERIFY(TSimScript::Run(*B.Device, QStringLiteral("get UKF-4"), &Got));
    const QString All = (Log + B.Device->Requests() + QStringList{Got}).join(QLatin1Char('\n'));
    QVERIFY2(All.contains(QStringLiteral("-> #D **** N")), qPrintable(All));
    QVERIFY2(!All.contains(QStringLiteral("7350912")) && !All.contains(QStringLiteral("6620418")), qPrintable(All));
    QCOMPARE(Plain, B.Device->Param(QStringLiteral("ZBR-5")));
}

// Keeps the help text and the script parser in step: each verb found in the help must have an
// example here, and Run must accept that example.
void TestSimDevice::helpListsWhatItUnderstands()
{
    // One line each that the simulator must take, for every command its help names.
    const QMap<QString, QString> Examples{
        {"key", "key 7350912"}, {"card", "card 123456"}, {"fob", "fob 99"}, {"sensor", "sensor 1234567 17"},
        {"status", "status 4"}, {"done", "done"}, {"raw", "raw 0 any text"}, {"set", "set ZBR-5 1"},
        {"get", "get ZBR-5"}, {"journal", "journal 1 2 3"}, {"thermo", "thermo 12345"},
        {"wifi", "wifi Office 3 -50 Key"}, {"wps", "wps Office"}, {"gsm", "gsm 2 0 17 N"},
        {"eth", "eth 2 0 10.0.0.1"}, {"radio", "radio 4 17 1234567"}, {"bind", "bind K 123 5"},
        {"identity", "identity Pelkan 2.00"}, {"busy", "busy * 1"}, {"refuse", "refuse R on"},
        {"silent", "silent 1"}, {"keepother", "keepother ZBR-5 2"}, {"encrypt", "encrypt off"}, {"split", "split 2 10"}, {"trickle", "trickle 5 ZBR-5"},
        {"garbage", "garbage xx"}, {"oversize", "oversize 100 ZBR-5"}, {"noend", "noend"}, {"hangup", "hangup"},
        {"clear", "clear"}, {"unplug", "unplug"}, {"plug", "plug"}, {"mistakes", "mistakes"},
        {"requests", "requests"}, {"help", "help"}};
    QStringList Listed;
    // Takes the verbs out of the help by removing a leading "word:" and remarks in parentheses,
    // cutting at " | " and keeping the first word of each entry. A line like "word: key X | card Y
    // (note)" would give "key" and "card", so the help has to keep this layout.
    for (QString Line : TSimScript::Help().split(QLatin1Char('\n'))) {
        Line.remove(QRegularExpression(QStringLiteral("^\\w+:")));
        Line.remove(QRegularExpression(QStringLiteral("\\([^)]*\\)")));
        for (const QString &Entry : Line.split(QStringLiteral(" | "), Qt::SkipEmptyParts)) {
            const QString Verb = Entry.simplified().section(QLatin1Char(' '), 0, 0);
            if (!Verb.isEmpty())
                Listed << Verb;
        }
    }
    // Together with the lookup in the loop this works in both directions: a verb new to the help
    // has no example and fails, and an example whose verb left the help upsets the count.
    QCOMPARE(Listed.size(), Examples.size());
    for (const QString &Verb : Listed) {
        QVERIFY2(Examples.contains(Verb), qPrintable(Verb));
        // A fresh device for each verb, as some of them, such as "unplug" or "hangup", would
        // otherwise affect those that follow.
        TBench B(DvcModel::Pelkan);
        QString Reply;
        QVERIFY2(TSimScript::Run(*B.Device, Examples.value(Verb), &Reply), qPrintable(Verb + QStringLiteral(": ") + Reply));
    }
    TBench B(DvcModel::Pelkan);
    // The identity contains a blank, so the rest of the line must be taken as one value and not
    // just its first word.
    QVERIFY(TSimScript::Run(*B.Device, QStringLiteral("identity Pelkan 2.00")));
    QCOMPARE(B.ask(cmd(QStringLiteral("V"))).Answer, QStringLiteral("Pelkan 2.00"));
}

// Runs on a core application without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestSimDevice)

#include "tst_simdevice.moc"
