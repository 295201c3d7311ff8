// Request frames, the reply road of the text links, and the probe period.
#include "link/PacketParser.h"
#include "tests/support/CmdRecords.h"

#include <QtTest>

namespace {

const QString kPassword = QStringLiteral("4711");
const QString kSerial = QStringLiteral("00042");

// Password and serial are the same for each model, so what one parser encrypts another parser set
// up here can decrypt.
TDvcSelInfo device(int Type)
{
    TDvcSelInfo DI;
    DI.DvcType = Type;
    DI.Password = kPassword;
    DI.Number = kSerial;
    return DI;
}

/// What a device with the test password and serial sends for an encrypted reply.
QString encryptedReply(const QString &Text)
{
    // A parser of its own plays the device, so the one under test does not share state with the
    // one that made the reply. The text is encrypted with the serial, as the true says.
    TPacketParser P(true);
    P.SetDevice(device(DvcModel::Pelkan));
    return QStringLiteral("#") + P.Encrypt(Text, true) + QStringLiteral("\r\n");
}

} // namespace

// Table-driven checks of one parser class in both directions: BuildFrame() turns a record into
// wire text, ProcessReply() turns wire text into Answer and Error. SetDevice() comes first,
// because the model decides spacing, echo and encryption. The last tests cover how often the link
// probes.
class TPacketParserTest : public QObject {
    Q_OBJECT
private slots:
    void plainFrames_data()
    {
        QTest::addColumn<int>("Model");
        QTest::addColumn<TCmdData>("C");
        QTest::addColumn<QString>("Frame");

        // The model decides the gap between Cmd and Prm: Ramsel gives "#R ZBR", Nemba "#RZBR".
        QTest::newRow("Ramsel read") << DvcModel::Ramsel << cmd(QStringLiteral("R"), QStringLiteral("ZBR")) << QStringLiteral("#R ZBR\r");
        QTest::newRow("Nemba read") << DvcModel::NembaIII << cmd(QStringLiteral("R"), QStringLiteral("ZBR")) << QStringLiteral("#RZBR\r");
        // The space belongs to the command, not to the parameter, so it stays when Prm is empty.
        // Tivor and Nemba frames have none, as the rows for V and GR show.
        QTest::newRow("Ramsel bare V keeps the space") << DvcModel::Ramsel << cmd(QStringLiteral("V")) << QStringLiteral("#V \r");
        QTest::newRow("Pelkan bare D") << DvcModel::Pelkan << cmd(QStringLiteral("D")) << QStringLiteral("#D \r");
        QTest::newRow("Tivor V") << DvcModel::TivorII << cmd(QStringLiteral("V")) << QStringLiteral("#V\r");
        // Tivor puts no space after the command but does put one between parameter and value: "W"
        // + "TMA-101" + " " + "5".
        QTest::newRow("Tivor write is plain") << DvcModel::TivorII << cmd(QStringLiteral("W"), QStringLiteral("TMA-101"), QStringLiteral("5"))
                                              << QStringLiteral("#WTMA-101 5\r");
        QTest::newRow("Nemba write is plain") << DvcModel::NembaIII << cmd(QStringLiteral("W"), QStringLiteral("SSID"), QStringLiteral("\"Дом\""))
                                              << QStringLiteral("#WSSID \"Дом\"\r");
        QTest::newRow("Ramsel read keeps Prm only") << DvcModel::Ramsel << cmd(QStringLiteral("R"), QStringLiteral("ZBR-5")) << QStringLiteral("#R ZBR-5\r");
        // Without Prm the value follows Cmd directly: "MP 3" and "7" give "MP 37". The space
        // before a value comes with the parameter.
        QTest::newRow("value without Prm") << DvcModel::TivorII << cmd(QStringLiteral("MP 3"), QString(), QStringLiteral("7"))
                                           << QStringLiteral("#MP 37\r");
        // Number and CharId are set to non-zero values here so that a leak into the frame would
        // show.
        TCmdData Mk = cmd(QStringLiteral("MK"));
        Mk.Number = 3;
        Mk.CharId = 0x430100;
        QTest::newRow("Number and CharId never on the wire") << DvcModel::Ramsel << Mk << QStringLiteral("#MK \r");
        QTest::newRow("Nemba GR") << DvcModel::NembaIII << cmd(QStringLiteral("GR")) << QStringLiteral("#GR\r");
        // With no model selected the frame has the spaced form, as for Ramsel.
        QTest::newRow("no model selected") << DvcModel::None << cmd(QStringLiteral("R"), QStringLiteral("X")) << QStringLiteral("#R X\r");
        // A raw \r would end the frame early and turn the rest of the value into a second command.
        // Both line breaks become '?', so "#W PWD 1" stays part of the value and the one \r left
        // is the terminator.
        QTest::newRow("line break in a value cannot end the frame")
            << DvcModel::TivorII << cmd(QStringLiteral("W"), QStringLiteral("SSID"), QStringLiteral("a\r#W PWD 1\n"))
            << QStringLiteral("#WSSID a?#W PWD 1?\r");
        // The same control characters a value loses in the codecs, C1 included.
        QTest::newRow("C1 control in a value") << DvcModel::TivorII
            << cmd(QStringLiteral("W"), QStringLiteral("SSID"), QStringLiteral("a") + QChar(0x85) + QStringLiteral("b\x7f"))
            << QStringLiteral("#WSSID a?b?\r");
    }

    void plainFrames()
    {
        QFETCH(int, Model);
        QFETCH(TCmdData, C);
        QFETCH(QString, Frame);
        TPacketParser P(true);
        P.SetDevice(device(Model));
        QCOMPARE(P.BuildFrame(C), Frame);
    }

    // Text is what must come out after decryption: parameter and value without the command, which
    // stays readable in front of the $. WithSerial is the flag that decryption needs for that
    // command.
    void encryptedFrames_data()
    {
        QTest::addColumn<int>("Model");
        QTest::addColumn<TCmdData>("C");
        QTest::addColumn<QString>("Text");
        QTest::addColumn<bool>("WithSerial");

        QTest::newRow("Pelkan write") << DvcModel::Pelkan << cmd(QStringLiteral("W"), QStringLiteral("TMA-101"), QStringLiteral("5"))
                                      << QStringLiteral("TMA-101 5") << true;
        // With an empty value there is no space after the name inside the encrypted text.
        QTest::newRow("Ramsel write, empty value") << DvcModel::Ramsel << cmd(QStringLiteral("W"), QStringLiteral("ZBR")) << QStringLiteral("ZBR") << true;
        QTest::newRow("Ramsel GS") << DvcModel::Ramsel << cmd(QStringLiteral("GS"), QString(), QStringLiteral("K1 00AB12CD"))
                                   << QStringLiteral("K1 00AB12CD") << true;
        // Even an empty text is encrypted: the test below asks for at least 32 hex digits.
        QTest::newRow("Pelkan GS empty") << DvcModel::Pelkan << cmd(QStringLiteral("GS")) << QString() << true;
        // The one row whose text is encrypted without the serial; decrypting it with the serial
        // must fail.
        QTest::newRow("Pelkan FW without serial") << DvcModel::Pelkan << cmd(QStringLiteral("FW"), QStringLiteral("F"), QStringLiteral("1"))
                                                  << QStringLiteral("F 1") << false;
        QTest::newRow("line break inside an encrypted value") << DvcModel::Pelkan
                                                              << cmd(QStringLiteral("W"), QStringLiteral("A"), QStringLiteral("x\r\ny"))
                                                              << QStringLiteral("A x??y") << true;
    }

    void encryptedFrames()
    {
        QFETCH(int, Model);
        QFETCH(TCmdData, C);
        QFETCH(QString, Text);
        QFETCH(bool, WithSerial);
        TPacketParser P(true);
        P.SetDevice(device(Model));
        const QString Frame = P.BuildFrame(C);
        const QString Head = QStringLiteral("#") + C.Cmd + QStringLiteral(" $");
        QVERIFY2(Frame.startsWith(Head), qPrintable(Frame));
        QVERIFY(Frame.endsWith(QLatin1Char('\r')));
        // Cuts out what lies between the head and the final \r. For "#W $" with 32 digits the
        // frame has 37 characters, and 37 - 4 - 1 = 32.
        const QString Hex = Frame.mid(Head.size(), Frame.size() - Head.size() - 1);
        // 32 hex digits are 16 bytes, so the encrypted text comes in whole 16-byte blocks.
        QVERIFY(Hex.size() >= 32 && Hex.size() % 32 == 0);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]+$")).match(Hex).hasMatch());
        QCOMPARE(P.Decrypt(Hex, WithSerial), Text);
        // The wrong flag gives an error text instead of garbage, so both ends must agree on
        // whether the serial is used.
        QCOMPARE(P.Decrypt(Hex, !WithSerial), QStringLiteral("ERROR 104"));
    }

    void replies_data()
    {
        QTest::addColumn<int>("Model");
        QTest::addColumn<TCmdData>("C");
        QTest::addColumn<QString>("Reply");
        QTest::addColumn<QString>("Answer");
        QTest::addColumn<int>("Error");

        const TCmdData Read = cmd(QStringLiteral("R"), QStringLiteral("ZBR"));
        const TCmdData Write = cmd(QStringLiteral("W"), QStringLiteral("ZBR"), QStringLiteral("5"));
        const int R = DvcModel::Ramsel;
        const int N = DvcModel::NembaIII;

        QTest::newRow("value") << R << Read << QStringLiteral("#5\r\n") << QStringLiteral("5") << 0;
        // Silence is an error of its own, 100, and differs from an empty answer with Error 0.
        QTest::newRow("nothing came") << R << Read << QString() << QString() << 100;
        // Nemba repeats the command before its answer. "RZBR" is removed with the space after it,
        // and "5" is left.
        QTest::newRow("echo stripped") << N << Read << QStringLiteral("#RZBR 5\r\n") << QStringLiteral("5") << 0;
        QTest::newRow("echo without space") << DvcModel::TivorII << Read << QStringLiteral("RZBR5\r\n") << QStringLiteral("5") << 0;
        // The echo is matched on Cmd and Prm, "WZBR", without the value 5. What remains is "OK",
        // which means success and leaves Answer empty.
        QTest::newRow("echo ignores Value") << N << Write << QStringLiteral("#WZBR OK\r\n") << QString() << 0;
        QTest::newRow("echo is case-sensitive") << N << Read << QStringLiteral("#rzbr 5\r\n") << QStringLiteral("rzbr 5") << 0;
        // The same reply as for Nemba above, but Ramsel does not echo, so the text counts as the
        // value itself.
        QTest::newRow("non-echoing model keeps it") << R << Read << QStringLiteral("#RZBR 5\r\n") << QStringLiteral("RZBR 5") << 0;
        QTest::newRow("GR echo, no event") << N << cmd(QStringLiteral("GR")) << QStringLiteral("#GR\r\n") << QString() << 0;
        QTest::newRow("OK") << R << Write << QStringLiteral("#OK\r\n") << QString() << 0;
        QTest::newRow("ok") << R << Write << QStringLiteral("ok\r\n") << QString() << 0;
        // The number after ERR or ERROR goes to Error and Answer is left empty, so a caller need
        // not search the answer text for errors.
        QTest::newRow("ERR 21") << R << Write << QStringLiteral("#ERR 21\r\n") << QString() << 21;
        QTest::newRow("err 21") << R << Write << QStringLiteral("err 21") << QString() << 21;
        QTest::newRow("ERROR 6 after echo") << N << Write << QStringLiteral("#WZBR ERROR 6\r\n") << QString() << 6;
        QTest::newRow("ERROR with two spaces") << R << Write << QStringLiteral("ERROR  20") << QString() << 20;
        // An error word without a usable number gives 99, so the failure is kept even when its
        // code is not.
        QTest::newRow("bare ERROR") << R << Write << QStringLiteral("#ERROR\r\n") << QString() << 99;
        QTest::newRow("bare err") << R << Write << QStringLiteral("err") << QString() << 99;
        QTest::newRow("ERROR x") << R << Write << QStringLiteral("ERROR x") << QString() << 99;
        // Taken as it stands, 0 would read as success, so this reply gets 99 as well.
        QTest::newRow("ERROR 0") << R << Write << QStringLiteral("ERROR 0") << QString() << 99;
        QTest::newRow("ERROR -5 keeps its code") << R << Write << QStringLiteral("ERROR -5") << QString() << -5;
        // ERR counts as an error when it stands as a word; here more letters follow it, so the
        // text is a value.
        QTest::newRow("word starting with ERR is a value") << R << Read << QStringLiteral("ERRATA") << QStringLiteral("ERRATA") << 0;
        QTest::newRow("garbage is a value") << R << Read << QStringLiteral("#%&/ 1 2\r\n") << QStringLiteral("%&/ 1 2") << 0;
        // Control characters are cut from the end of the reply, not just the line break.
        QTest::newRow("non-printable tail") << R << Read << QStringLiteral("#17\x01\x02\r\n") << QStringLiteral("17") << 0;
        // Guards against trimming by a plain 7-bit test, which would take the last Cyrillic
        // letters for non-printable ones.
        QTest::newRow("Cyrillic last letter stays") << R << Read << QStringLiteral("#12 Зона\r\n") << QStringLiteral("12 Зона") << 0;
        QTest::newRow("letters above 127 stay, control tail goes")
            << R << Read << QStringLiteral("#\"Склад\", №5\x7f\x98\t \r\n") << QStringLiteral("\"Склад\", №5") << 0;
        QTest::newRow("Cyrillic inside stays") << R << Read << QStringLiteral("#Зона 12\r\n") << QStringLiteral("Зона 12") << 0;
        QTest::newRow("only one # removed") << R << Read << QStringLiteral("##5") << QStringLiteral("#5") << 0;
        QTest::newRow("encrypted value") << R << Read << encryptedReply(QStringLiteral("25")) << QStringLiteral("25") << 0;
        QTest::newRow("encrypted OK") << DvcModel::Pelkan << Write << encryptedReply(QStringLiteral("OK")) << QString() << 0;
        // The decrypted text goes through the same checks as a plain reply, so an encrypted "ERROR
        // 7" sets Error to 7.
        QTest::newRow("encrypted error") << R << Write << encryptedReply(QStringLiteral("ERROR 7")) << QString() << 7;
        // toUpper() changes just the hex letters; #, $ and the line end are not affected.
        QTest::newRow("encrypted, upper-case hex") << R << Read << encryptedReply(QStringLiteral("25")).toUpper() << QStringLiteral("25") << 0;
        // mid(1) drops the # so that the encrypted part follows the echo directly. The echo must
        // be removed before the $ can be recognised at the start.
        QTest::newRow("encrypted from an echoing model") << N << Read
                                                          << QStringLiteral("RZBR ") + encryptedReply(QStringLiteral("9")).mid(1)
                                                          << QStringLiteral("9") << 0;
        // Four hex digits are less than one block. The result is 104 with an empty Answer, so the
        // raw text is not taken for a value.
        QTest::newRow("undecryptable") << R << Read << QStringLiteral("#$0123\r\n") << QString() << 104;
        QTest::newRow("bare $") << R << Read << QStringLiteral("#$\r\n") << QString() << 104;
    }

    void replies()
    {
        QFETCH(int, Model);
        QFETCH(TCmdData, C);
        QFETCH(QString, Reply);
        QFETCH(QString, Answer);
        QFETCH(int, Error);
        TPacketParser P(true);
        P.SetDevice(device(Model));
        // Leftovers from an earlier use of the record: ProcessReply() must overwrite both fields,
        // or a success would keep the 55 and a failure the old text.
        C.Answer = QStringLiteral("stale");
        C.Error = 55;
        P.ProcessReply(Reply, C);
        QCOMPARE(C.Answer, Answer);
        QCOMPARE(C.Error, Error);
    }

    // Monitoring wins on both links with 350 ms. Otherwise USB goes by whether a device is
    // selected, 2500 or 500 ms, and Bluetooth stays at 60000 ms either way.
    void probePeriod_data()
    {
        QTest::addColumn<bool>("UsbMode");
        QTest::addColumn<int>("Model");
        QTest::addColumn<int>("PollNumber");
        QTest::addColumn<int>("PeriodMs");

        QTest::newRow("USB, nothing selected") << true << DvcModel::None << 0 << 500;
        QTest::newRow("USB, device selected") << true << DvcModel::Pelkan << 0 << 2500;
        QTest::newRow("USB, monitoring") << true << DvcModel::Ramsel << 3 << 350;
        QTest::newRow("Bluetooth, idle") << false << DvcModel::Ramsel << 0 << 60000;
        QTest::newRow("Bluetooth, nothing selected") << false << DvcModel::None << 0 << 60000;
        QTest::newRow("Bluetooth, monitoring") << false << DvcModel::Pelkan << 1 << 350;
    }

    void probePeriod()
    {
        QFETCH(bool, UsbMode);
        QFETCH(int, Model);
        QFETCH(int, PollNumber);
        QFETCH(int, PeriodMs);
        TPacketParser P(UsbMode);
        P.SetDevice(device(Model));
        P.PollNumber = PollNumber;
        QCOMPARE(P.ProbePeriodMs(), PeriodMs);
    }

    void probeDueFollowsTimer()
    {
        TPacketParser P(true);
        QVERIFY(P.ProbeDue()); // never started: probe at once
        P.Timer.start();
        QVERIFY(!P.ProbeDue());
        QTRY_VERIFY_WITH_TIMEOUT(P.ProbeDue(), 5 * TPacketParser::kProbePeriodIdleMs);

        // Selecting a device stretches the period: the timer that was due is no longer.
        P.Timer.start();
        P.SetDevice(device(DvcModel::Ramsel));
        // Longer than the idle period but short of the 2500 ms for a selected device, so the
        // result shows which of the two is in use.
        QTest::qWait(TPacketParser::kProbePeriodIdleMs + 100);
        QVERIFY(!P.ProbeDue());
        // The timer is not restarted. The period is worked out at each call, and the time already
        // passed exceeds the 350 ms of monitoring, so the probe falls due at once.
        P.PollNumber = 3;
        QVERIFY(P.ProbeDue());
    }

    // Selecting a device, even none, does not end monitoring: PollNumber belongs to the caller,
    // who must reset it when polling stops.
    void setDeviceLeavesPollNumber()
    {
        TPacketParser P(true);
        P.PollNumber = 2;
        P.SetDevice(device(DvcModel::None));
        QCOMPARE(P.PollNumber, 2);
        QCOMPARE(P.SelectedType(), 0);
    }
};

QTEST_GUILESS_MAIN(TPacketParserTest)
#include "tst_packetparser.moc"
