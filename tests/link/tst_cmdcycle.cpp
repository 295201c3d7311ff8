// The command cycle both link threads share, driven against a scripted device.
#include "link/LinkThread.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

/// A text link whose device answers from a script of raw replies. "!<code>" stands for a
/// link error the transport itself raises; an empty reply is silence.
class TScriptedLink : public TLinkThread {
public:
    // The base class gets just the pointer, while OwnParser keeps the parser alive as long as the
    // link. The password is needed too: writes go out encrypted with it, as the "#W $" frames
    // further down show.
    TScriptedLink(int Model = DvcModel::Ramsel)
        : OwnParser(new TPacketParser(true))
    {
        Parser = OwnParser.get();
        TDvcSelInfo DI;
        DI.DvcType = Model;
        DI.Link = DvcLinkUSB;
        DI.Password = QStringLiteral("1234");
        DI.Number = QStringLiteral("42");
        Parser->SetDevice(DI);
    }

    QStringList Replies;  ///< consumed one per exchange; silence once used up
    QString Repeat;       ///< the reply once the script is used up
    QStringList Frames;   ///< what went out
    QList<int> Attempts;  ///< Attempt of each exchange
    // Length in ms of each pause asked for, noted even if RealPause makes the link sleep as well.
    QList<int> Pauses;
    QList<bool> Failures; ///< Retried flag of each failure reaction
    int Successes = 0;
    // Runs after the frame is noted and the reply chosen, but before the reply is processed. A
    // test can use it to change the link in the middle of an exchange.
    std::function<void()> DuringExchange;
    // What RestartsTimer answers: whether an exchange puts off the next probe.
    bool CountsAsActivity = true;
    bool RealPause = false; ///< sleep as a real link does, instead of only noting the pause

    using TLinkThread::ExecuteOneCmd;
    using TLinkThread::FlushQueue;
    using TLinkThread::HandleStopRequest;
    using TLinkThread::KeepOnlyClosingCmds;
    using TLinkThread::DvcState;
    using TLinkThread::Generation;
    using TLinkThread::KeyRefused;
    using TLinkThread::TakeSelection;
    using TLinkThread::Parser;
    using TLinkThread::Queue;
    using TLinkThread::SetBusyPauseMs;

    // Runs the queue in the calling thread, without starting the link thread, so the spies are
    // complete on return. ExecuteOneCmd ends the loop by returning false; the limit of 100 turns
    // keeps endless retries from hanging the test.
    int RunAll()
    {
        int Turns = 0;
        while (ExecuteOneCmd() && ++Turns < 100) {
        }
        return Turns;
    }

protected:
    // Stands in for the transport. It really builds the frame and really parses the reply, so the
    // tests cover the parser together with the cycle; only the wire between them is scripted.
    void ExchangeCmd(TCmdData &C) override
    {
        Frames << Parser->BuildFrame(C);
        Attempts << C.Attempt;
        // Repeat takes over once the script is used up. If it is empty too, the parser gets an
        // empty reply, which ends as error 100.
        const QString Reply = Replies.isEmpty() ? Repeat : Replies.takeFirst();
        if (DuringExchange)
            DuringExchange();
        // Errors such as "!103" arise before there is a reply to parse, so the code goes straight
        // into C.Error and the parser is left out.
        if (Reply.startsWith(QLatin1Char('!'))) {
            C.Error = Reply.mid(1).toInt();
            return;
        }
        Parser->ProcessReply(Reply, C);
    }
    void AfterSuccess(const TCmdData &) override { ++Successes; }
    void AfterFailure(const TCmdData &, bool Retried) override { Failures << Retried; }
    bool RestartsTimer(const TCmdData &) const override { return CountsAsActivity; }
    // By default the pause is only noted: the eight retries of a busy device would otherwise hold
    // up the test for eight seconds.
    void Pause(int Ms) override
    {
        Pauses << Ms;
        if (RealPause)
            TLinkThread::Pause(Ms);
    }

private:
    std::unique_ptr<TPacketParser> OwnParser;
};

// The state codes in the order in which they were signalled, repeats included.
QList<int> states(const QSignalSpy &Spy)
{
    QList<int> S;
    for (const auto &Args : Spy)
        S << Args.at(0).toInt();
    return S;
}

TCmdData result(const QSignalSpy &Spy, int I)
{
    return Spy.at(I).at(0).value<TCmdData>();
}

// Number is the monitoring mode: once the device has accepted the command, PollNumber takes this
// value.
TCmdData monitoring(const QString &Cmd, int Number)
{
    TCmdData C(Cmd);
    C.Number = Number;
    return C;
}

} // namespace

// Each test queues commands on a TScriptedLink, runs the queue to its end and then compares the
// frames, signals and pauses. Sends includes the first attempt, so it is one more than the number
// of retries.
class TCmdCycleTest : public QObject {
    Q_OBJECT
private slots:
    // QSignalSpy can keep an argument only if the meta-type system knows its type. QtTest calls
    // this slot before the tests.
    void initTestCase() { qRegisterMetaType<TCmdData>("TCmdData"); }

    // Three groups: a busy device is asked again eight times with a pause each time, link errors
    // and undecryptable replies three times without one, and other device errors end the command
    // at once. A retry that succeeds leaves error 0 and state 0.
    void failures_data()
    {
        QTest::addColumn<QStringList>("Replies");
        QTest::addColumn<QString>("Repeat");
        QTest::addColumn<int>("Sends");
        QTest::addColumn<int>("Error");
        QTest::addColumn<int>("State");
        QTest::addColumn<int>("Pauses");

        const QStringList None;
        QTest::newRow("busy throughout: 8 retries") << None << QStringLiteral("#ERR 21\r\n") << 9 << 21 << 2 << 8;
        // Neither the "#" nor capitals are required for a busy reply. Two of them and the OK make
        // three sends and two pauses.
        QTest::newRow("busy in lower case, then OK") << QStringList{QStringLiteral("err 21"), QStringLiteral("err 21")}
                                                     << QStringLiteral("#OK\r\n") << 3 << 0 << 0 << 2;
        QTest::newRow("silence: 3 retries") << None << QString() << 4 << 100 << 2 << 0;
        QTest::newRow("no frame: 3 retries") << None << QStringLiteral("!103") << 4 << 103 << 2 << 0;
        QTest::newRow("silence once, then a value") << QStringList{QString()} << QStringLiteral("#5\r\n") << 2 << 0 << 0 << 0;
        // A reply that cannot be decrypted may be just garbled, so it is retried like a link
        // error. State 3 follows only when the fourth attempt fails too.
        QTest::newRow("undecryptable: wrong password") << None << QStringLiteral("#$00\r\n") << 4 << 104 << 3 << 0;
        QTest::newRow("encryption error") << None << QStringLiteral("#ERROR 6\r\n") << 1 << 6 << 3 << 0;
        QTest::newRow("must be encrypted") << None << QStringLiteral("#ERROR 7\r\n") << 1 << 7 << 3 << 0;
        QTest::newRow("access refused") << None << QStringLiteral("#ERROR 20\r\n") << 1 << 20 << 5 << 0;
        QTest::newRow("other device error") << None << QStringLiteral("#ERROR 3\r\n") << 1 << 3 << 2 << 0;
        // A code that is absent or not a number becomes 99, so the error is not mistaken for
        // success with code 0.
        QTest::newRow("error without code") << None << QStringLiteral("#ERROR\r\n") << 1 << 99 << 2 << 0;
        QTest::newRow("error with a word for code") << None << QStringLiteral("#ERROR x\r\n") << 1 << 99 << 2 << 0;
    }

    void failures()
    {
        QFETCH(QStringList, Replies);
        QFETCH(QString, Repeat);
        QFETCH(int, Sends);
        QFETCH(int, Error);
        QFETCH(int, State);
        QFETCH(int, Pauses);

        TScriptedLink L;
        L.Replies = Replies;
        L.Repeat = Repeat;
        QSignalSpy Results(&L, &TLinkThread::SignCmdResult);
        QSignalSpy States(&L, &TLinkThread::SignDvcStateChanged);
        L.Queue << TCmdData(QStringLiteral("R"), QStringLiteral("ZBR"));
        L.RunAll();

        QCOMPARE(L.Frames.size(), Sends);
        // Counting the first frame among all of them shows that they are equal: a retry must not
        // alter the command.
        QCOMPARE(L.Frames.count(L.Frames.first()), Sends); // the same frame every time
        QList<int> Expected;
        // Attempts count from 1, so nine sends carry 1 to 9 and the result below reports 9.
        for (int I = 1; I <= Sends; ++I)
            Expected << I;
        QCOMPARE(L.Attempts, Expected);
        QCOMPARE(Results.count(), 1); // retries are silent: one result in the end
        QCOMPARE(result(Results, 0).Error, Error);
        QCOMPARE(result(Results, 0).Attempt, Sends);
        if (Error != 0)
            QVERIFY(result(Results, 0).Answer.isEmpty());
        QCOMPARE(L.DvcState, State);
        QCOMPARE(states(States).last(), State);
        QCOMPARE(L.Pauses.size(), Pauses);
        // Together with the line above, this rules out pauses of another length.
        QCOMPARE(L.Pauses.count(1000), Pauses); // a busy device gets a second before each resend
        QVERIFY(L.Queue.isEmpty());
    }

    void refusedKeyIsReportedOnceAndEndsTheQueue()
    {
        TScriptedLink L;
        L.Repeat = QStringLiteral("#$00\r\n");
        QSignalSpy Results(&L, &TLinkThread::SignCmdResult);
        QSignalSpy States(&L, &TLinkThread::SignDvcStateChanged);
        TCmdData Write(QStringLiteral("W"), QStringLiteral("ZBR"));
        Write.Value = QStringLiteral("1");
        // Three commands, but only the first is sent. The second read and the write share the
        // refused key, so they are dropped without a result of their own.
        L.Queue << TCmdData(QStringLiteral("R"), QStringLiteral("ZBR")) << TCmdData(QStringLiteral("R"), QStringLiteral("ZZ"))
                << Write;
        L.RunAll();

        // The first read and its retries only; a report of the refusal after this one would
        // reach the screens after they have reset, as a refusal of the next attempt.
        QCOMPARE(L.Frames.size(), TLinkThread::kLinkErrMaxAttempt + 1);
        QCOMPARE(Results.count(), 1);
        QCOMPARE(states(States).count(int(DvcStat::WrongPwd)), 1);
        QCOMPARE(states(States).last(), int(DvcStat::WrongPwd));
        QVERIFY(L.Queue.isEmpty());
        QVERIFY(L.KeyRefused);

        // A new selection may bring another password, so taking it must clear the refusal;
        // otherwise the link would go on treating the key as wrong.
        TDvcSelInfo Again;
        Again.DvcType = DvcModel::Ramsel;
        Again.Link = DvcLinkUSB;
        L.TakeSelection(Again);
        QVERIFY(!L.KeyRefused);
    }

    void garbledReplyRetriedIsNoRefusal()
    {
        TScriptedLink L;
        // One undecryptable reply, then a good one. The refusal may be reported only after the
        // last retry; reporting it at once would show a wrong password for a mere transmission
        // error.
        L.Replies = QStringList{QStringLiteral("#$00\r\n")};
        L.Repeat = QStringLiteral("#5\r\n");
        QSignalSpy Results(&L, &TLinkThread::SignCmdResult);
        QSignalSpy States(&L, &TLinkThread::SignDvcStateChanged);
        L.Queue << TCmdData(QStringLiteral("R"), QStringLiteral("ZBR"));
        L.RunAll();

        QCOMPARE(L.Frames.size(), 2);
        QCOMPARE(Results.count(), 1);
        QCOMPARE(result(Results, 0).Error, 0);
        QVERIFY(!states(States).contains(int(DvcStat::WrongPwd)));
        QCOMPARE(L.DvcState, int(DvcStat::Ok));
        QVERIFY(!L.KeyRefused);
    }

    void busyRetryWaitsBeforeResending()
    {
        constexpr int kShortPauseMs = 150;
        TScriptedLink L;
        // This test needs the real sleep, so the pause is cut from the usual 1000 ms to 150.
        L.RealPause = true;
        L.SetBusyPauseMs(kShortPauseMs);
        L.Replies << QStringLiteral("#ERR 21\r\n") << QStringLiteral("#OK\r\n");
        QElapsedTimer Clock;
        QList<qint64> SentAt;
        // Notes the moment of each exchange. The clock has to be started before the queue runs, or
        // the times would mean nothing.
        L.DuringExchange = [&] { SentAt << Clock.elapsed(); };
        Clock.start();
        L.Queue << TCmdData(QStringLiteral("W"), QStringLiteral("A"));
        L.RunAll();
        QCOMPARE(SentAt.size(), 2);
        // Checks only the lower limit, because a sleep may last longer on a loaded machine.
        QVERIFY2(SentAt.at(1) - SentAt.at(0) >= kShortPauseMs, qPrintable(QString::number(SentAt.at(1) - SentAt.at(0))));
    }

    void failureReactionSeesEveryAttempt()
    {
        TScriptedLink L;
        L.Repeat = QString();
        L.Queue << TCmdData(QStringLiteral("V"));
        L.RunAll();
        // The flag says whether the command will be sent again: three failures lead to a resend,
        // the fourth gives up.
        QCOMPARE(L.Failures, (QList<bool>{true, true, true, false}));
        QCOMPARE(L.Successes, 0);
    }

    void resultKeepsTheRequest()
    {
        TScriptedLink L;
        L.Replies << QStringLiteral("#ERR 21\r\n") << QStringLiteral("#7\r\n");
        QSignalSpy Results(&L, &TLinkThread::SignCmdResult);
        // The request passes through a busy reply and a resend before the result comes out. The
        // receiver matches the result by these fields, so none of them may be lost on the way;
        // Answer, Error and Attempt are what the link adds.
        TCmdData C(QStringLiteral("W"), QStringLiteral("IP"));
        C.Value = QStringLiteral("192.168.0.1");
        C.CharId = 0x601105;
        C.Format = 0x0304;
        L.Queue << C;
        L.RunAll();
        QCOMPARE(Results.count(), 1);
        const TCmdData R = result(Results, 0);
        QCOMPARE(R.Cmd, C.Cmd);
        QCOMPARE(R.Prm, C.Prm);
        QCOMPARE(R.Number, C.Number);
        QCOMPARE(R.CharId, C.CharId);
        QCOMPARE(R.Format, C.Format);
        QCOMPARE(R.Value, C.Value);
        QCOMPARE(R.Answer, QStringLiteral("7"));
        QCOMPARE(R.Error, 0);
        QCOMPARE(R.Attempt, 2);
    }

    // Both kinds of retry are covered: the one with a pause and the one without.
    void staleRetryIsDropped_data()
    {
        QTest::addColumn<QString>("Reply");
        QTest::newRow("busy") << QStringLiteral("#ERR 21\r\n");
        QTest::newRow("silence") << QString();
    }

    void staleRetryIsDropped()
    {
        QFETCH(QString, Reply);
        TScriptedLink L;
        L.Repeat = Reply;
        // The change comes while the device is answering, so the command belongs to the old
        // selection by the time its failure is handled. A resend would put the old command to the
        // newly selected device.
        L.DuringExchange = [&L] { ++L.Generation; }; // a new selection arrives meanwhile
        QSignalSpy Results(&L, &TLinkThread::SignCmdResult);
        L.Queue << TCmdData(QStringLiteral("R"), QStringLiteral("ZBR"));
        L.RunAll();
        QCOMPARE(L.Frames.size(), 1);
        QCOMPARE(Results.count(), 0);
        QVERIFY(L.Queue.isEmpty());
        // Holds for the busy reply too: the selection is checked before the pause, so no second is
        // spent on a command that will be dropped.
        QVERIFY(L.Pauses.isEmpty());
    }

    void retryGoesBeforeOtherCommands()
    {
        TScriptedLink L;
        // The busy reply and "1" both belong to A, "2" to B. If the retry went to the end of the
        // queue, B would overtake A, and a later command might rely on the earlier one.
        L.Replies << QStringLiteral("#ERR 21\r\n") << QStringLiteral("#1\r\n") << QStringLiteral("#2\r\n");
        L.Queue << TCmdData(QStringLiteral("R"), QStringLiteral("A")) << TCmdData(QStringLiteral("R"), QStringLiteral("B"));
        L.RunAll();
        QCOMPARE(L.Frames, (QStringList{QStringLiteral("#R A\r"), QStringLiteral("#R A\r"), QStringLiteral("#R B\r")}));
    }

    void stateCodes()
    {
        TScriptedLink L;
        QSignalSpy States(&L, &TLinkThread::SignDvcStateChanged);
        QCOMPARE(L.DvcState, DvcStat::Reset);

        // From -10 and from 0 the link first reports "busy"; after a failure it does not.
        L.Replies << QStringLiteral("#5\r\n") << QStringLiteral("#6\r\n") << QStringLiteral("#ERROR 3\r\n")
                  << QStringLiteral("#7\r\n") << QStringLiteral("#ERROR 20\r\n") << QStringLiteral("#ERROR 7\r\n");
        for (int I = 0; I < 6; ++I)
            L.Queue << TCmdData(QStringLiteral("R"), QStringLiteral("ZBR"));
        L.RunAll();
        // The six commands give 1,0 then 1,0 then 1,2 then 0 then 1,5 then 3. The fourth and the
        // sixth follow a failure (2 and 5), so no 1 comes before their outcome.
        QCOMPARE(states(States), (QList<int>{1, 0, 1, 0, 1, 2, 0, 1, 5, 3}));
    }

    // Only successes without news are kept quiet: "Y", and "GR" with an empty answer. A failure is
    // passed on for both. An empty answer to "R" is passed on as well, since it is the value that
    // was asked for.
    void silentResults_data()
    {
        QTest::addColumn<TCmdData>("C");
        QTest::addColumn<QString>("Reply");
        QTest::addColumn<bool>("Emitted");
        QTest::addColumn<int>("State");

        QTest::newRow("Y") << TCmdData(QStringLiteral("Y")) << QStringLiteral("#OK\r\n") << false << 0;
        QTest::newRow("Y failing") << TCmdData(QStringLiteral("Y")) << QStringLiteral("#ERROR 5\r\n") << true << 2;
        QTest::newRow("empty GR") << monitoring(QStringLiteral("GR"), 3) << QStringLiteral("#\r\n") << false << 0;
        QTest::newRow("GR with an event") << monitoring(QStringLiteral("GR"), 3) << QStringLiteral("#K 00AB12\r\n") << true << 0;
        QTest::newRow("GR failing") << monitoring(QStringLiteral("GR"), 3) << QStringLiteral("#ERROR 5\r\n") << true << 2;
        QTest::newRow("empty R") << TCmdData(QStringLiteral("R"), QStringLiteral("X")) << QStringLiteral("#\r\n") << true << 0;
    }

    void silentResults()
    {
        QFETCH(TCmdData, C);
        QFETCH(QString, Reply);
        QFETCH(bool, Emitted);
        QFETCH(int, State);
        TScriptedLink L;
        L.Repeat = Reply;
        QSignalSpy Results(&L, &TLinkThread::SignCmdResult);
        QSignalSpy States(&L, &TLinkThread::SignDvcStateChanged);
        L.Queue << C;
        L.RunAll();
        QCOMPARE(Results.count(), Emitted ? 1 : 0);
        // The state is reported either way: busy, then the outcome.
        QCOMPARE(states(States), (QList<int>{DvcStat::Busy, State}));
    }

    void monitoringSession()
    {
        TScriptedLink L;
        L.Repeat = QStringLiteral("#OK\r\n");
        QSignalSpy Results(&L, &TLinkThread::SignCmdResult);

        // An accepted "MK" opens the session: its Number becomes PollNumber, and the probe period
        // changes with it.
        L.Queue << monitoring(QStringLiteral("MK"), 3);
        L.RunAll();
        QCOMPARE(L.Parser->PollNumber, 3);
        QCOMPARE(L.Parser->ProbePeriodMs(), TPacketParser::kProbePeriodPollMs);

        // Polls, identification and commands that carry a mode keep the session open.
        L.Queue << monitoring(QStringLiteral("GR"), 3) << TCmdData(QStringLiteral("V")) << monitoring(QStringLiteral("W"), 3);
        L.RunAll();
        QCOMPARE(L.Parser->PollNumber, 3);

        // "MS" carries 0, which closes the session and brings the ordinary probe period back.
        L.Queue << monitoring(QStringLiteral("MS"), 0);
        L.RunAll();
        QCOMPARE(L.Parser->PollNumber, 0);
        QCOMPARE(L.Parser->ProbePeriodMs(), TPacketParser::kProbePeriodLinkedMs);
        QCOMPARE(result(Results, Results.count() - 1).Cmd, QStringLiteral("MS"));
    }

    // Each row starts with mode 1 open. An ordinary read closes it whatever the device answers,
    // while a refused "M" command changes nothing, because the device stayed in the old mode. For
    // "MP 4" the new value 5 comes from Number, not from the argument in the text.
    void monitoringEndsWithOrdinaryCommands_data()
    {
        QTest::addColumn<TCmdData>("C");
        QTest::addColumn<QString>("Reply");
        QTest::addColumn<int>("PollNumber");

        QTest::newRow("read ends it") << TCmdData(QStringLiteral("R"), QStringLiteral("X")) << QStringLiteral("#1\r\n") << 0;
        QTest::newRow("even when it fails") << TCmdData(QStringLiteral("R"), QStringLiteral("X")) << QStringLiteral("#ERROR 3\r\n") << 0;
        QTest::newRow("refused M keeps the old one") << monitoring(QStringLiteral("MT"), 2) << QStringLiteral("#ERROR 3\r\n") << 1;
        QTest::newRow("MP with argument") << monitoring(QStringLiteral("MP 4"), 5) << QStringLiteral("#OK\r\n") << 5;
        QTest::newRow("GR keeps it") << monitoring(QStringLiteral("GR"), 1) << QStringLiteral("#\r\n") << 1;
    }

    void monitoringEndsWithOrdinaryCommands()
    {
        QFETCH(TCmdData, C);
        QFETCH(QString, Reply);
        QFETCH(int, PollNumber);
        TScriptedLink L;
        // Set directly, as if an earlier "M" command had been accepted, so the script holds
        // nothing but the reply under test.
        L.Parser->PollNumber = 1;
        L.Repeat = Reply;
        L.Queue << C;
        L.RunAll();
        QCOMPARE(L.Parser->PollNumber, PollNumber);
    }

    void exchangeRestartsTheProbeTimer()
    {
        TScriptedLink L;
        L.Repeat = QStringLiteral("#OK\r\n");
        // A new parser is due for a probe at once; this makes the change after the exchange
        // visible.
        QVERIFY(L.Parser->ProbeDue());
        L.Queue << TCmdData(QStringLiteral("V"));
        L.RunAll();
        QVERIFY(!L.Parser->ProbeDue());

        TScriptedLink Quiet;
        // The exchange succeeds here as well, but RestartsTimer says no, so the probe stays due.
        Quiet.CountsAsActivity = false;
        Quiet.Repeat = QStringLiteral("#OK\r\n");
        Quiet.Queue << TCmdData(QStringLiteral("R"), QStringLiteral("X"));
        Quiet.RunAll();
        QVERIFY(Quiet.Parser->ProbeDue());
    }

    void stopQueuesTheClosingCommand()
    {
        TScriptedLink L;
        L.Repeat = QStringLiteral("#OK\r\n");
        L.Queue << TCmdData(QStringLiteral("R"), QStringLiteral("X"));
        // Without a stop request the call must leave the queue alone, so it can be made on each
        // turn.
        L.HandleStopRequest(true); // nothing requested yet
        QCOMPARE(L.Queue.size(), 1);

        L.RunState = TLinkThread::kRunStopRequested;
        // The pending read is thrown away and "D" takes its place. RunState goes from
        // kRunStopRequested to kRunCloseQueued here, and reaches kRunFinish only after "D" has
        // been run.
        L.HandleStopRequest(true);
        QCOMPARE(L.RunState.load(), TLinkThread::kRunCloseQueued);
        QCOMPARE(L.Queue.size(), 1);
        QCOMPARE(L.Queue.first().Cmd, QStringLiteral("D"));
        L.RunAll();
        // The space before the CR stays even when a command has no parameter.
        QCOMPARE(L.Frames, QStringList{QStringLiteral("#D \r")});
        QCOMPARE(L.RunState.load(), TLinkThread::kRunFinish);

        // A write and a save already queued are not lost by closing the program.
        TScriptedLink Writing;
        Writing.Repeat = QStringLiteral("#OK\r\n");
        // The read is dropped, the write and the save keep their order, and "D" goes behind them,
        // so the device has the data before the link is closed.
        Writing.Queue << TCmdData(QStringLiteral("R"), QStringLiteral("X"))
                      << TCmdData(QStringLiteral("W"), QStringLiteral("Y"))
                      << TCmdData(QStringLiteral("S"));
        Writing.RunState = TLinkThread::kRunStopRequested;
        Writing.HandleStopRequest(true);
        Writing.RunAll();
        QCOMPARE(Writing.Frames.size(), 3);
        QVERIFY(Writing.Frames.at(0).startsWith(QLatin1String("#W $"))); // encrypted write
        QCOMPARE(Writing.Frames.mid(1), QStringList({QStringLiteral("#S \r"), QStringLiteral("#D \r")}));
        QCOMPARE(Writing.RunState.load(), TLinkThread::kRunFinish);

        TScriptedLink Unlinked;
        Unlinked.Queue << TCmdData(QStringLiteral("R"), QStringLiteral("X"));
        Unlinked.RunState = TLinkThread::kRunStopRequested;
        // Without a link there is nobody to send "D" to: the queue is just emptied. RunState moves
        // on all the same, so the stop is not held up.
        Unlinked.HandleStopRequest(false);
        QVERIFY(Unlinked.Queue.isEmpty());
        QCOMPARE(Unlinked.RunState.load(), TLinkThread::kRunCloseQueued);
    }

    void clearFlushesOnlyClosingCommands()
    {
        TScriptedLink L;
        // "OK" answers the write; the empty reply makes the save fail by silence, which calls for
        // a retry.
        L.Replies << QStringLiteral("#OK\r\n") << QString();
        L.Queue << TCmdData(QStringLiteral("R"), QStringLiteral("A")) << TCmdData(QStringLiteral("W"), QStringLiteral("B"))
                << TCmdData(QStringLiteral("GR")) << TCmdData(QStringLiteral("S")) << TCmdData(QStringLiteral("D"));
        // Drops "R" and "GR" and keeps "W", "S" and "D" in their order.
        L.KeepOnlyClosingCmds();
        QCOMPARE(L.Queue.size(), 3);

        // The link is lost at "S": flushing stops there and "D" stays behind.
        bool Linked = true;
        // The frame is already noted when this runs, so last() is the one being exchanged. Linked
        // becomes false during "S", before its reply is handled.
        L.DuringExchange = [&] { Linked = !L.Frames.last().startsWith(QLatin1String("#S")); };
        // The condition has to be asked again between commands. Checked only at the start, it
        // would let "S" be retried and "D" be sent over a lost link.
        L.FlushQueue([&] { return Linked; });
        QCOMPARE(L.Frames.size(), 2);
        QVERIFY(L.Frames.at(0).startsWith(QLatin1String("#W $")));
        QCOMPARE(L.Frames.at(1), QStringLiteral("#S \r"));
        QCOMPARE(L.Queue.size(), 2); // "S" back for its retry, then "D"
    }
};

// Runs the slots in the order of their declaration, with a core application and no GUI; a slot
// with a matching _data slot runs once per row.
QTEST_GUILESS_MAIN(TCmdCycleTest)
#include "tst_cmdcycle.moc"
