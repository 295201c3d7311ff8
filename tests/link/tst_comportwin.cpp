// The serial port of the USB link on real pseudo-terminals: the simulated device served
// by the pty server, and a scripted peer where the bytes themselves matter.
#include "link/ComPortWin.h"
#include "link/LinkTypes.h"
#include "tools/devsim/PtyServer.h"
#include "tools/devsim/SimDevice.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QSerialPortInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// The serving loops wait at most this long for input, so on a quiet line a peer notices Stop
// within about 20 ms and its destructor does not hang in the join.
constexpr int kPollMs = 20;
/// An answer that comes only after a short exchange has given up.
constexpr int kLateReplyMs = 2 * TComPortWin::kShortIdleMs;

/// A raw pseudo-terminal whose far end runs a serving function in a thread of its own,
/// until the object goes. Owners declare it last, so the thread stops before the rest.
class TPeerPty {
public:
    using TServe = std::function<void(int Master, const std::atomic<bool> &Stop)>;

    // If no terminal can be opened, the object stays inert: the name is empty, both descriptors
    // are -1 and no thread runs. Otherwise the thread is already serving when the constructor
    // returns, so whatever Serve uses must exist by then.
    TPeerPty(bool NonBlocking, TServe Serve)
    {
        if (::openpty(&Master, &Slave, nullptr, nullptr, nullptr) != 0)
            return;
        // Raw mode must be set before anyone talks. A terminal in its default mode echoes input
        // and translates carriage returns and line feeds, which would spoil comparisons of exact
        // bytes.
        termios T{};
        ::tcgetattr(Slave, &T);
        ::cfmakeraw(&T);
        ::tcsetattr(Slave, TCSANOW, &T);
        // Needed by a serving function that reads until nothing is left; on a blocking master that
        // last read would wait for the port to send something.
        if (NonBlocking)
            ::fcntl(Master, F_SETFL, ::fcntl(Master, F_GETFL) | O_NONBLOCK);
        Name = QString::fromLocal8Bit(::ttyname(Slave));
        // Serve is copied into the thread because the parameter dies with the constructor. Stop is
        // declared after Thread but is already initialised, since the members are set up before
        // this body runs.
        Thread = std::thread([this, Serve] { Serve(Master, Stop); });
    }
    // The order matters: the flag first, then the join, and the descriptors last. Closing them
    // earlier would let the thread read or write a number that is closed or already reused. The
    // serving function has to watch Stop, or the join never returns.
    ~TPeerPty()
    {
        Stop = true;
        if (Thread.joinable())
            Thread.join();
        if (Master >= 0)
            ::close(Master);
        if (Slave >= 0)
            ::close(Slave);
    }
    TPeerPty(const TPeerPty &) = delete;
    TPeerPty &operator=(const TPeerPty &) = delete;

    QString PortName() const { return Name; }

private:
    int Master = -1;
    // Held open for the object's whole life although nothing here reads it. On Linux the master
    // reports a hang-up once the last slave descriptor closes, which would otherwise happen
    // whenever the tested port closes its own.
    int Slave = -1;
    QString Name;
    std::thread Thread;
    std::atomic<bool> Stop{false};
};

/// A pseudo-terminal whose far end answers each frame (up to its carriage return) with
/// the bytes a script gives; an empty answer is silence. Records every byte it receives.
class TScriptedPty {
public:
    using TScript = std::function<QByteArray(const QByteArray &Frame)>;

    explicit TScriptedPty(TScript S)
        : Script(std::move(S))
    {
    }

    QString PortName() const { return Pty.PortName(); }
    // Returns a copy taken under the lock, since the serving thread may be appending. Line ends
    // are included here, while the frames given to the script lack them: "#V\r\n" is recorded
    // whole but handed over as "#V".
    QByteArray Received() const
    {
        QMutexLocker L(&Mutex);
        return Got;
    }

private:
    // Runs in the thread of Pty. Bytes gather in Pending until a carriage return completes a
    // frame; a partial frame waits there for the next read, and one read holding several frames
    // has them answered in order.
    void serve(int Master, const std::atomic<bool> &Stop)
    {
        QByteArray Pending;
        while (!Stop) {
            pollfd P{Master, POLLIN, 0};
            if (::poll(&P, 1, kPollMs) <= 0 || !(P.revents & POLLIN))
                continue;
            char Buf[256];
            const ssize_t N = ::read(Master, Buf, sizeof Buf);
            if (N <= 0)
                continue;
            {
                // The lock covers the append alone. A script may sleep for a long time before it
                // answers, and Received must not be blocked meanwhile.
                QMutexLocker L(&Mutex);
                Got.append(Buf, int(N));
            }
            Pending.append(Buf, int(N));
            int End;
            while ((End = Pending.indexOf('\r')) >= 0) {
                QByteArray Frame = Pending.left(End);
                Pending.remove(0, End + 1);
                // Requests end with "\r\n" or with "\r" alone, so a line feed right behind the
                // carriage return is dropped. Left in place it would open the next frame, which
                // would then no longer equal "#V".
                if (Pending.startsWith('\n'))
                    Pending.remove(0, 1);
                const QByteArray Reply = Script(Frame);
                if (!Reply.isEmpty() && ::write(Master, Reply.constData(), size_t(Reply.size())) < 0)
                    return;
            }
        }
    }

    const TScript Script;
    mutable QMutex Mutex;
    QByteArray Got;
    // Declared last for both ends of life: its thread starts when Script, Mutex and Got are
    // already built, and it is joined before they are destroyed. The lambda holds this, so the
    // object must stay at one address.
    TPeerPty Pty{false, [this](int Master, const std::atomic<bool> &Stop) { serve(Master, Stop); }};
};

/// A pseudo-terminal whose far end never stops talking: a chunk of bytes without a line
/// end every GapMs, whatever it is sent, until FloodMs have passed.
class TFloodPty {
public:
    // Has to be well above the limits under test; otherwise the peer's own silence could end an
    // exchange and hide a limit that does not work.
    static constexpr int kFloodMs = 6000;

    TFloodPty(QByteArray C, int Gap)
        : Chunk(std::move(C))
        , GapMs(Gap)
    {
    }

    QString PortName() const { return Pty.PortName(); }

private:
    void serve(int Master, const std::atomic<bool> &Stop)
    {
        QElapsedTimer Clock;
        Clock.start();
        while (!Stop && !Clock.hasExpired(kFloodMs)) {
            char Buf[256];
            // Discards whatever the port has sent. The master is non-blocking, so the read fails
            // at once when nothing is waiting and the loop goes on to talk.
            while (::read(Master, Buf, sizeof Buf) > 0) {
            }
            // A full terminal buffer only drops this chunk.
            if (::write(Master, Chunk.constData(), size_t(Chunk.size())) < 0 && errno != EAGAIN)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(GapMs));
        }
    }

    const QByteArray Chunk;
    const int GapMs;
    // Last member, so that Chunk and GapMs are set before the thread uses them. True asks for the
    // non-blocking master that the draining loop relies on.
    TPeerPty Pty{true, [this](int Master, const std::atomic<bool> &Stop) { serve(Master, Stop); }};
};

// Answers the identity query alone and stays silent on other frames; an empty IdentityReply makes
// a peer that is silent throughout. The reply is captured by value because the script outlives
// this call, and the peer lives on the heap because it cannot be moved.
std::unique_ptr<TScriptedPty> peerAnswering(const QByteArray &IdentityReply)
{
    return std::make_unique<TScriptedPty>([IdentityReply](const QByteArray &Frame) {
        return Frame == "#V" ? IdentityReply : QByteArray();
    });
}

} // namespace

class TestComPortWin : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openTakesFirstIdentifyingPort_data();
    void openTakesFirstIdentifyingPort();
    void openFailsWithoutKnownModel();
    void openIsKeptOnceOpen();
    void splitReplyIsJoinedAndEndsAtOnce();
    void steadyTrickleIsNotCutOff();
    void quietLineEndsExchange_data();
    void quietLineEndsExchange();
    void repliesAndWritesAreWindows1251();
    void tornReplyIsNoReplyAndItsTailAnswersNothing();
    void bytesBeforeTheReplyAreDropped_data();
    void bytesBeforeTheReplyAreDropped();
    void closedPortGivesEmptyReply();
    void lateReplyIsNotTakenForTheNext();
    void unpluggedDeviceGivesEmptyReplyAndReopens();
    void replyCutByHangUpIsNoReply();
    void endlessChatterIsGivenUp_data();
    void endlessChatterIsGivenUp();
    void systemPortsAreOnlyUsbOnes();
    void mayFindOnlyWithSomethingToTry();
    void givenPortsFirstThenSystemUsbOnes();

private:
    /// Starts a pty server for Device; its LinkPath names the current terminal.
    TPtyServer *serve(std::shared_ptr<TSimDevice> Device);

    std::unique_ptr<QTemporaryDir> Dir;
    // Owns the servers whose plain pointers serve hands out; these stay valid until cleanup, also
    // when the vector grows, since only the owning pointers move.
    std::vector<std::unique_ptr<TPtyServer>> Servers;
};

void TestComPortWin::init()
{
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(Dir->isValid());
}

// Servers go first because their links lie in Dir. The test's own port is a local variable and is
// already gone by now.
void TestComPortWin::cleanup()
{
    Servers.clear();
    Dir.reset();
}

// Links are numbered by the servers so far: port0, port1 and so on. A failed start is only logged,
// since QVERIFY cannot return from a function with a result; the pointer is still returned, and
// the test fails at its own next check.
TPtyServer *TestComPortWin::serve(std::shared_ptr<TSimDevice> Device)
{
    const QString Link = Dir->filePath(QStringLiteral("port%1").arg(Servers.size()));
    Servers.push_back(std::make_unique<TPtyServer>(std::move(Device), Link));
    QString Error;
    if (!Servers.back()->Start(&Error))
        qWarning("pty server: %s", qPrintable(Error));
    return Servers.back().get();
}

// Ways in which a first port fails to identify itself. The garbage ends with a proper line end, so
// it is refused for its content and not for a timeout, and the model in the wrong case shows that
// names are compared case-sensitively.
void TestComPortWin::openTakesFirstIdentifyingPort_data()
{
    QTest::addColumn<QByteArray>("FirstReply");
    QTest::addColumn<bool>("FirstExists");
    QTest::newRow("first silent") << QByteArray() << true;
    QTest::newRow("first answers garbage") << QByteArray("\x01\xff#?? 7\r\n") << true;
    QTest::newRow("first names a model in other case") << QByteArray("#pelkan 1.00\r\n") << true;
    QTest::newRow("first does not exist") << QByteArray() << false;
}

void TestComPortWin::openTakesFirstIdentifyingPort()
{
    QFETCH(QByteArray, FirstReply);
    QFETCH(bool, FirstExists);

    auto First = peerAnswering(FirstReply);
    QVERIFY(!First->PortName().isEmpty());
    // The path lies in the fresh temporary directory and is never created. The peer still runs in
    // that row, but the port is not told of it.
    const QString FirstName = FirstExists ? First->PortName() : Dir->filePath(QStringLiteral("none"));
    TPtyServer *Second = serve(std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("42"), QStringLiteral("1234")));
    QVERIFY(Second->IsRunning());

    TComPortWin Port({FirstName, Second->LinkPath()});
    QVERIFY(Port.Open());
    // The port reports the name it was given, the link, and not the terminal behind it.
    QCOMPARE(Port.OpenPortName(), Second->LinkPath());
    // Exact equality shows that the refused port got one query and no retry. The simulated device
    // lists its requests without the leading "#" and the line end, hence the plain "V" below.
    if (FirstExists)
        QCOMPARE(First->Received(), QByteArray("#V\r\n"));
    QCOMPARE(Second->Device()->Requests(), QStringList{QStringLiteral("V")});
}

// "#Pelkan-X" begins with a known model and is refused all the same, so a matching prefix is not
// enough. After the failure each peer has seen a single query, no name is kept, and an exchange
// returns empty.
void TestComPortWin::openFailsWithoutKnownModel()
{
    auto Silent = peerAnswering(QByteArray());
    auto WrongCase = peerAnswering("#PELKAN 1.00\r\n");
    auto Unknown = peerAnswering("#Pelkan-X 1.00\r\n");

    TComPortWin Port({Silent->PortName(), WrongCase->PortName(), Unknown->PortName()});
    QVERIFY(!Port.Open());
    QVERIFY(Port.OpenPortName().isEmpty());
    QCOMPARE(Silent->Received(), QByteArray("#V\r\n"));
    QCOMPARE(WrongCase->Received(), QByteArray("#V\r\n"));
    QCOMPARE(Unknown->Received(), QByteArray("#V\r\n"));
    QVERIFY(Port.Exchange(QStringLiteral("#FR\r\n"), true).isEmpty());
}

void TestComPortWin::openIsKeptOnceOpen()
{
    TPtyServer *Server = serve(std::make_shared<TSimDevice>(DvcModel::TivorII, QStringLiteral("7"), QString()));
    TComPortWin Port({Server->LinkPath()});
    QVERIFY(Port.Open());
    QVERIFY(Port.Open());
    // The second Open asked nothing.
    QCOMPARE(Server->Device()->Requests().size(), 1);
    QVERIFY(Port.IsReady());
    QVERIFY(Port.IsSupported());
}

void TestComPortWin::splitReplyIsJoinedAndEndsAtOnce()
{
    auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("42"), QStringLiteral("1234"));
    TPtyServer *Server = serve(Device);
    TComPortWin Port({Server->LinkPath()});
    QVERIFY(Port.Open());

    TSimByteFault Split;
    Split.Pieces = 3;
    // With three pieces 150 ms apart the last one is due 300 ms after the first. The reply must be
    // complete before 300 ms plus one long idle limit; waiting for silence after the line end
    // would take at least that long.
    Split.PieceDelayMs = 150;
    Device->SetByteFault(Split);

    QElapsedTimer T;
    T.start();
    const QString Reply = Port.Exchange(QStringLiteral("#V\r\n"), false);
    const qint64 Took = T.elapsed();
    QCOMPARE(Reply, QStringLiteral("#Pelkan 1.00\r\n"));
    // The line end came with the last piece: no waiting for the silence after it.
    const int LastPieceMs = Split.PieceDelayMs * (Split.Pieces - 1);
    QVERIFY2(Took < LastPieceMs + TComPortWin::kLongIdleMs, qPrintable(QString::number(Took)));
}

// The idle limit has to start anew with each byte. If it ran from the request, this reply would be
// cut off although the line is never quiet for more than about 80 ms.
void TestComPortWin::steadyTrickleIsNotCutOff()
{
    auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("42"), QStringLiteral("1234"));
    TPtyServer *Server = serve(Device);
    TComPortWin Port({Server->LinkPath()});
    QVERIFY(Port.Open());

    // Fourteen bytes 80 ms apart take longer than the short idle limit in total.
    TSimByteFault Trickle;
    Trickle.TrickleMs = 80;
    Device->SetByteFault(Trickle);
    QCOMPARE(Port.Exchange(QStringLiteral("#V\r\n"), true), QStringLiteral("#Pelkan 1.00\r\n"));
}

void TestComPortWin::quietLineEndsExchange_data()
{
    QTest::addColumn<bool>("ShortWait");
    QTest::addColumn<bool>("Silent");
    QTest::addColumn<QString>("Expected");
    QTest::addColumn<int>("AtLeastMs");
    QTest::addColumn<int>("AtMostMs");
    QTest::newRow("silence, short") << true << true << QString() << 700 << 5000;
    QTest::newRow("silence, long") << false << true << QString() << 2300 << 8000;
    // A reply the line goes quiet in before its "\r\n" is no reply.
    QTest::newRow("no line end, short") << true << false << QString() << 700 << 5000;
}

void TestComPortWin::quietLineEndsExchange()
{
    QFETCH(bool, ShortWait);
    QFETCH(bool, Silent);
    QFETCH(QString, Expected);
    QFETCH(int, AtLeastMs);
    QFETCH(int, AtMostMs);

    auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("00042"), QStringLiteral("1234"));
    TPtyServer *Server = serve(Device);
    TComPortWin Port({Server->LinkPath()});
    QVERIFY(Port.Open());
    if (Silent) {
        Device->SetNoAnswer(-1);
    } else {
        TSimByteFault NoEnd;
        NoEnd.NoEnd = true;
        Device->SetByteFault(NoEnd);
    }

    QElapsedTimer T;
    T.start();
    const QString Reply = Port.Exchange(QStringLiteral("#FR\r\n"), ShortWait);
    const qint64 Took = T.elapsed();
    QCOMPARE(Reply, Expected);
    QVERIFY2(Took >= AtLeastMs && Took <= AtMostMs, qPrintable(QString::number(Took)));
}

void TestComPortWin::repliesAndWritesAreWindows1251()
{
    TScriptedPty Peer([](const QByteArray &Frame) -> QByteArray {
        if (Frame == "#V")
            return "#Ramsel 2.10\r\n";
        if (Frame.startsWith("#W"))
            return "#\xcf\xf0\xe8\xe2\xe5\xf2\r\n"; // "Привет" in Windows-1251
        return QByteArray();
    });
    TComPortWin Port({Peer.PortName()});
    QVERIFY(Port.Open());

    // "Склад" and "№" as the code page has them; "é" it has not (the editor refuses it).
    const QString Reply = Port.Exchange(QStringLiteral("#W A \"Склад\" № é\r"), false);
    QCOMPARE(Reply, QStringLiteral("#Привет\r\n"));
    QCOMPARE(Peer.Received(), QByteArray("#V\r\n#W A \"\xd1\xea\xeb\xe0\xe4\" \xb9 ?\r"));
}

void TestComPortWin::tornReplyIsNoReplyAndItsTailAnswersNothing()
{
    auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("42"), QStringLiteral("1234"));
    Device->SetParam(QStringLiteral("ZBR-5"), QStringLiteral("123"));
    TPtyServer *Server = serve(Device);
    TComPortWin Port({Server->LinkPath()});
    QVERIFY(Port.Open());

    // "#12", then a pause longer than the idle limit, then "3\r\n".
    TSimByteFault Torn;
    Torn.Pieces = 2;
    Torn.PieceDelayMs = TComPortWin::kShortIdleMs + 400;
    Torn.Replies = 1;
    Torn.Cmd = QStringLiteral("R");
    Device->SetByteFault(Torn);
    QCOMPARE(Port.Exchange(QStringLiteral("#R ZBR-5\r"), true), QString());
    // The next request goes out while the tail is still to come: the tail is not its answer.
    QCOMPARE(Port.Exchange(QStringLiteral("#FR\r\n"), true), QStringLiteral("#42\r\n"));
    QCOMPARE(Port.Exchange(QStringLiteral("#R ZBR-5\r"), true), QStringLiteral("#123\r\n"));
}

void TestComPortWin::bytesBeforeTheReplyAreDropped_data()
{
    QTest::addColumn<QByteArray>("Garbage");
    QTest::newRow("noise") << QByteArray("\x01\xff\x7fxx");
    QTest::newRow("a tail without its start") << QByteArray("3\r\n");
    QTest::newRow("Cyrillic letters") << QByteArray("\xd1\xea\xeb\xe0\xe4");
}

void TestComPortWin::bytesBeforeTheReplyAreDropped()
{
    QFETCH(QByteArray, Garbage);
    auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("42"), QStringLiteral("1234"));
    TPtyServer *Server = serve(Device);
    TComPortWin Port({Server->LinkPath()});
    QVERIFY(Port.Open());

    TSimByteFault F;
    F.Before = Garbage;
    Device->SetByteFault(F);
    QCOMPARE(Port.Exchange(QStringLiteral("#FR\r\n"), true), QStringLiteral("#42\r\n"));
    QCOMPARE(Port.Exchange(QStringLiteral("#V\r\n"), false), QStringLiteral("#Pelkan 1.00\r\n"));
}

// Covers a port before its first Open and one after Close. In both states an exchange returns
// empty and writes nothing: at the end the peer has seen only the query sent by Open.
void TestComPortWin::closedPortGivesEmptyReply()
{
    auto Peer = peerAnswering("#Pelkan 1.00\r\n");
    TComPortWin Port({Peer->PortName()});
    QElapsedTimer T;
    T.start();
    QVERIFY(Port.Exchange(QStringLiteral("#V\r\n"), false).isEmpty());
    // Not even one idle limit is waited for.
    QVERIFY(T.elapsed() < TComPortWin::kLongIdleMs);
    QVERIFY(Peer->Received().isEmpty());

    QVERIFY(Port.Open());
    Port.Close();
    QVERIFY(Port.OpenPortName().isEmpty());
    QVERIFY(Port.Exchange(QStringLiteral("#V\r\n"), false).isEmpty());
    QCOMPARE(Peer->Received(), QByteArray("#V\r\n"));
}

// Counted in short idle limits: the request goes out at 0, the exchange gives up at about 1, "#5"
// arrives at 2 and the next request leaves at about 3. The stale "#5" then waits in the input and
// has to be discarded, or it would be returned as the answer to "#FR".
void TestComPortWin::lateReplyIsNotTakenForTheNext()
{
    TScriptedPty Peer([](const QByteArray &Frame) -> QByteArray {
        if (Frame == "#V")
            return "#Pelkan 1.00\r\n";
        if (Frame == "#FR")
            return "#42\r\n";
        if (Frame == "#R SLOW") {
            std::this_thread::sleep_for(std::chrono::milliseconds(kLateReplyMs));
            return "#5\r\n";
        }
        return QByteArray();
    });
    TComPortWin Port({Peer.PortName()});
    QVERIFY(Port.Open());

    QVERIFY(Port.Exchange(QStringLiteral("#R SLOW\r"), true).isEmpty());
    // Let the late answer arrive between the exchanges.
    QThread::msleep(kLateReplyMs);
    QCOMPARE(Port.Exchange(QStringLiteral("#FR\r\n"), true), QStringLiteral("#42\r\n"));
}

void TestComPortWin::unpluggedDeviceGivesEmptyReplyAndReopens()
{
    auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("42"), QStringLiteral("1234"));
    TPtyServer *Server = serve(Device);
    TComPortWin Port({Server->LinkPath()});
    QVERIFY(Port.Open());

    Server->Unplug();
    QVERIFY(Port.Exchange(QStringLiteral("#FR\r\n"), false).isEmpty());
    // Closing comes before reopening because Open on a port that is already open returns true
    // without asking the device, which would prove nothing about the new connection.
    Port.Close();
    QVERIFY(!Port.Open());

    Server->Plug();
    QVERIFY(Port.Open());
    QCOMPARE(Port.Exchange(QStringLiteral("#FR\r\n"), true), QStringLiteral("#42\r\n"));
}

// The counterpart of the reply without a line end: there a quiet line still yields the text, here
// the connection is lost and the partial "#42" must be dropped.
void TestComPortWin::replyCutByHangUpIsNoReply()
{
    auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("42"), QStringLiteral("1234"));
    TPtyServer *Server = serve(Device);
    TComPortWin Port({Server->LinkPath()});
    QVERIFY(Port.Open());

    // "#42" reaches the port, then the plug is pulled before the line end.
    TSimByteFault F;
    F.NoEnd = true;
    F.HangUp = true;
    // One faulty reply only, for the replugged device has to identify itself and then answer in
    // full.
    F.Replies = 1;
    Device->SetByteFault(F);
    QVERIFY(Port.Exchange(QStringLiteral("#FR\r\n"), false).isEmpty());
    // The server drops its terminal on its own time, so the check is repeated until the name is
    // empty. Plugging in again before that would race with the unplugging.
    QTRY_VERIFY(Server->PortName().isEmpty());

    Port.Close();
    Server->Plug();
    QVERIFY(Port.Open());
    QCOMPARE(Port.Exchange(QStringLiteral("#FR\r\n"), true), QStringLiteral("#42\r\n"));
}

void TestComPortWin::endlessChatterIsGivenUp_data()
{
    QTest::addColumn<QByteArray>("Chunk");
    QTest::addColumn<int>("GapMs");
    QTest::addColumn<int>("MaxMs");
    QTest::addColumn<int>("MaxChars");
    // Each piece comes well within the idle limit, so only the overall limits end it.
    QTest::newRow("never quiet for long") << QByteArray("Pelkan ") << 50 << 500 << TComPortWin::kMaxReplyChars;
    QTest::newRow("too much") << QByteArray(512, 'x') << 5 << TComPortWin::kMaxReplyMs << 4096;
}

void TestComPortWin::endlessChatterIsGivenUp()
{
    QFETCH(QByteArray, Chunk);
    QFETCH(int, GapMs);
    QFETCH(int, MaxMs);
    QFETCH(int, MaxChars);

    TFloodPty Peer(Chunk, GapMs);
    QVERIFY(!Peer.PortName().isEmpty());
    TComPortWin Port({Peer.PortName()});
    // Must come before Open, whose identity query is the exchange being limited.
    Port.SetReplyLimits(MaxMs, MaxChars);

    QElapsedTimer T;
    T.start();
    QVERIFY(!Port.Open());
    // Given up long before the peer falls silent by itself.
    QVERIFY2(T.elapsed() < TFloodPty::kFloodMs - TComPortWin::kShortIdleMs, qPrintable(QString::number(T.elapsed())));
    QVERIFY(Port.OpenPortName().isEmpty());
}

// Slots run in the order of their declaration, so the tests defined below take part as usual. The
// moc include is needed because the Q_OBJECT class lives in a source file.
QTEST_GUILESS_MAIN(TestComPortWin)
#include "tst_comportwin.moc"

void TestComPortWin::mayFindOnlyWithSomethingToTry()
{
    // A port given by name is tried on every probe, whether it is there or not.
    QVERIFY(TComPortWin({QStringLiteral("/dev/korvisa-no-such-port")}).MayFind());
    // Neither given ports nor the system's: nothing can ever be found.
    QVERIFY(!TComPortWin(QStringList()).MayFind());
    // The system's ports alone: worth a probe exactly when one of them is left to try.
    TComPortWin System;
    // Without arguments the port draws on the system's list, whereas an empty list given
    // explicitly excludes it. The comparison also holds on a machine without USB ports, where both
    // sides are false.
    QCOMPARE(System.MayFind(), !System.Candidates().isEmpty());
}

void TestComPortWin::systemPortsAreOnlyUsbOnes()
{
    // A modem or controller on a built-in port must never be sent "#V". This machine lists
    // such a port (ttyS0, no USB vendor identifier); whatever it lists, only USB ports count.
    const TComPortWin Port;
    const QStringList Tried = Port.Candidates();
    int Listed = 0;
    for (const QSerialPortInfo &Info : QSerialPortInfo::availablePorts()) {
        ++Listed;
        // Checks both directions: a port with a vendor identifier must be among the candidates,
        // and one without must not.
        QCOMPARE(Tried.contains(Info.portName()), Info.hasVendorIdentifier());
    }
    // Matters most when the system lists nothing: the loop then checks no port, and this line
    // still demands an empty candidate list.
    QVERIFY(Tried.size() <= Listed);
}

// The second argument adds the system's ports behind the given ones. The given port answers first,
// so Open settles on it before it reaches real hardware.
void TestComPortWin::givenPortsFirstThenSystemUsbOnes()
{
    auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("00042"), QStringLiteral("1234"));
    TPtyServer *Server = serve(Device);
    TComPortWin Port({Server->LinkPath()}, true);
    const QStringList Tried = Port.Candidates();
    QCOMPARE(Tried.first(), Server->LinkPath());
    QCOMPARE(Tried.mid(1), TComPortWin().Candidates());

    QVERIFY(Port.Open());
    QCOMPARE(Port.OpenPortName(), Server->LinkPath());
}
