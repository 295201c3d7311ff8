// The simulated device on a real pseudo-terminal, reached the way the link reaches a
// port: through QSerialPort, and through a raw descriptor where the writes must be seen.

#include "link/LinkTypes.h"
#include "tests/tools/SerialReply.h"
#include "tools/devsim/PtyServer.h"
#include "tools/devsim/SimDevice.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

/// Longest a reply may take here; far above what the server needs, so load cannot fail it.
constexpr int kReplyWaitMs = 5000;

// Gives every QSerialPort test here the same long limit, so a slow machine lengthens a test
// instead of failing it.
QByteArray readReply(QSerialPort &Port)
{
    return ReadSerialReply(Port, kReplyWaitMs);
}

/// A raw descriptor on the terminal, as plain as it gets.
struct TRawFd {
    int Fd = -1;
    // O_NONBLOCK keeps later reads from hanging, so waiting is left to poll in readOnce. O_NOCTTY
    // stops the terminal from becoming the controlling terminal of the test process. A failed open
    // leaves Fd negative, and the destructor then closes nothing.
    explicit TRawFd(const QString &Path) { Fd = ::open(Path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK); }
    ~TRawFd()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    // A short write counts as a failure, and so does a descriptor that never opened: write then
    // returns -1, which differs from the size.
    bool write(const QByteArray &B) const { return ::write(Fd, B.constData(), size_t(B.size())) == B.size(); }
    /// Waits for the next bytes and returns what one read gives; empty on time-out or error.
    QByteArray readOnce(int WaitMs) const
    {
        // A single read takes only what is buffered at that moment, so a reply sent in two writes
        // with a pause between them comes back as two results. Callers that want the rest must
        // call again.
        pollfd P{Fd, POLLIN, 0};
        if (::poll(&P, 1, WaitMs) <= 0)
            return QByteArray();
        char Buf[4096];
        const ssize_t N = ::read(Fd, Buf, sizeof Buf);
        return N > 0 ? QByteArray(Buf, int(N)) : QByteArray();
    }
};

} // namespace

class TestPtyServer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void serialPortBothWays();
    void queueFilledWhileServed();
    void splitRepliesAreSeparateWrites();
    void trickleArrivesWhole();
    void unplugClosesAndPlugReopens();
    void followsTheDevicesPlug();
    void linkReplacesOnlyATerminalLink_data();
    void linkReplacesOnlyATerminalLink();

private:
    // Shared with the server, so a test can queue events or set faults while the terminal is being
    // served, and cleanup can still read the device after the server is gone.
    std::shared_ptr<TSimDevice> Device;
    std::unique_ptr<QTemporaryDir> Dir;
    std::unique_ptr<TPtyServer> Server;
};

// Runs before each test and each data row, so none of them sees the parameters, faults or requests
// of another. ZBR-5 is given the value 3, which the read tests expect back.
void TestPtyServer::init()
{
    Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("00042"), QStringLiteral("1234"),
                                          QHash<QString, QString>{{QStringLiteral("ZBR-5"), QStringLiteral("3")}});
    Dir = std::make_unique<QTemporaryDir>();
    Server = std::make_unique<TPtyServer>(Device, Dir->filePath(QStringLiteral("ttySIM0")));
    QString Error;
    QVERIFY2(Server->Start(&Error), qPrintable(Error));
    QVERIFY(Server->PortName().startsWith(QLatin1String("/dev/")));
}

void TestPtyServer::cleanup()
{
    // The server goes first, so that the device is no longer being served when its mistakes are
    // read. The folder goes last because the server's link lives in it.
    Server.reset();
    QVERIFY2(Device->Mistakes().isEmpty(), qPrintable(Device->Mistakes().join(QLatin1Char('\n'))));
    Device.reset();
    Dir.reset();
}

void TestPtyServer::serialPortBothWays()
{
    QSerialPort Port;
    // Opens by the link in the temporary folder, where most raw-descriptor tests use PortName, the
    // terminal's own name under /dev/.
    Port.setPortName(Server->LinkPath());
    QVERIFY2(Port.open(QIODevice::ReadWrite), qPrintable(Port.errorString()));
    Port.write("#V\r\n");
    QCOMPARE(readReply(Port), QByteArray("#Pelkan 1.00\r\n"));
    Port.write("#R ZBR-5\r");
    QCOMPARE(readReply(Port), QByteArray("#3\r\n"));
    // Requests are kept without the leading "#" and the line end. The exact list also shows that
    // opening the port sent nothing of its own.
    QCOMPARE(Device->Requests(), (QStringList{QStringLiteral("V"), QStringLiteral("R ZBR-5")}));
}

void TestPtyServer::queueFilledWhileServed()
{
    TRawFd Raw(Server->PortName());
    QVERIFY(Raw.Fd >= 0);
    QVERIFY(Raw.write("#MK \r"));
    QCOMPARE(Raw.readOnce(kReplyWaitMs), QByteArray("#OK\r\n"));
    // Queued only after the "#OK" to "MK" has been read, so the device is surely in key mode. The
    // test thread then blocks in poll without an event loop, so the answer has to be made on
    // another thread.
    Device->QueueKey(QStringLiteral("12AB"));
    QVERIFY(Raw.write("#GR \r"));
    QCOMPARE(Raw.readOnce(kReplyWaitMs), QByteArray("#D 12AB N\r\n"));
}

void TestPtyServer::splitRepliesAreSeparateWrites()
{
    // "#3\r\n" is four bytes, so two pieces give "#3" and then "\r\n". The half second between
    // them keeps the first read from picking up both.
    TSimByteFault Split;
    Split.Pieces = 2;
    Split.PieceDelayMs = 500;
    Device->SetByteFault(Split);
    TRawFd Raw(Server->PortName());
    QVERIFY(Raw.write("#R ZBR-5\r"));
    const QByteArray First = Raw.readOnce(kReplyWaitMs);
    QCOMPARE(First, QByteArray("#3"));
    QCOMPARE(First + Raw.readOnce(kReplyWaitMs), QByteArray("#3\r\n"));
}

void TestPtyServer::trickleArrivesWhole()
{
    TSimByteFault Trickle;
    Trickle.TrickleMs = 10;
    Device->SetByteFault(Trickle);
    QSerialPort Port;
    Port.setPortName(Server->PortName());
    QVERIFY(Port.open(QIODevice::ReadWrite));
    Port.write("#V\r\n");
    QCOMPARE(readReply(Port), QByteArray("#Pelkan 1.00\r\n"));
}

void TestPtyServer::unplugClosesAndPlugReopens()
{
    TRawFd Raw(Server->PortName());
    QVERIFY(Raw.Fd >= 0);
    // Proves that this descriptor is served before the plug is pulled, so the failures below can
    // only come from the hang-up.
    QVERIFY(Raw.write("#Y\r\n"));
    QCOMPARE(Raw.readOnce(kReplyWaitMs), QByteArray("#OK\r\n"));

    Server->Unplug();
    QVERIFY(Server->PortName().isEmpty());
    QVERIFY(!QFileInfo::exists(Server->LinkPath()));
    // The peer's end sees the hang-up: reads fail instead of waiting for data.
    pollfd P{Raw.Fd, POLLIN, 0};
    QCOMPARE(::poll(&P, 1, kReplyWaitMs), 1);
    // poll reports these two flags even though only POLLIN was asked for.
    QVERIFY(P.revents & (POLLHUP | POLLERR));
    char Byte = 0;
    const ssize_t N = ::read(Raw.Fd, &Byte, 1);
    // On a line that is alive but silent, this non-blocking read would fail with EAGAIN. End of
    // file or EIO means that the other end is gone.
    QVERIFY(N == 0 || (N < 0 && errno == EIO));

    QSerialPort Gone;
    Gone.setPortName(Server->LinkPath());
    QVERIFY(!Gone.open(QIODevice::ReadWrite));

    Server->Plug();
    QVERIFY(QFileInfo::exists(Server->LinkPath()));
    QSerialPort Back;
    // Reopened through the link, which keeps its path, while the terminal behind it may have
    // another name after Plug.
    Back.setPortName(Server->LinkPath());
    QVERIFY2(Back.open(QIODevice::ReadWrite), qPrintable(Back.errorString()));
    Back.write("#FR\r\n");
    QCOMPARE(readReply(Back), QByteArray("#00042\r\n"));
}

void TestPtyServer::followsTheDevicesPlug()
{
    // A script pulls the device itself out; the server closes the terminal on its own.
    Device->SetPlugged(false);
    // The server notices the change some time after SetPlugged returns, so both directions are
    // polled for instead of being checked once.
    QTRY_VERIFY_WITH_TIMEOUT(Server->PortName().isEmpty(), kReplyWaitMs);
    QVERIFY(!QFileInfo::exists(Server->LinkPath()));
    Device->SetPlugged(true);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(Server->LinkPath()), kReplyWaitMs);
    TRawFd Raw(Server->LinkPath());
    QVERIFY(Raw.write("#Y\r\n"));
    QCOMPARE(Raw.readOnce(kReplyWaitMs), QByteArray("#OK\r\n"));
}

void TestPtyServer::linkReplacesOnlyATerminalLink_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("regular file") << QStringLiteral("file") << false;
    QTest::newRow("link to a file") << QStringLiteral("foreign link") << false;
    QTest::newRow("folder") << QStringLiteral("folder") << false;
    QTest::newRow("stale terminal link") << QStringLiteral("terminal link") << true;
}

void TestPtyServer::linkReplacesOnlyATerminalLink()
{
    // The kind must match one of the strings tested below; anything else falls to the last branch
    // and makes a link into /dev/pts.
    QFETCH(QString, kind);
    QFETCH(bool, replaced);
    const QString Path = Dir->filePath(QStringLiteral("ttyOther"));
    const QString Victim = Dir->filePath(QStringLiteral("precious"));
    QFile File(Victim);
    QVERIFY(File.open(QIODevice::WriteOnly));
    QVERIFY(File.write("keep me") == 7);
    File.close();
    if (kind == QLatin1String("file"))
        QVERIFY(QFile::copy(Victim, Path));
    else if (kind == QLatin1String("foreign link"))
        QVERIFY(QFile::link(Victim, Path));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir(Dir->path()).mkdir(QStringLiteral("ttyOther")));
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/pts/9999"), Path));

    TPtyServer Other(Device, Path);
    QString Error;
    QCOMPARE(Other.Start(&Error), replaced);
    // Made after Start, so it describes what Start left at the path.
    const QFileInfo After(Path);
    if (replaced) {
        QVERIFY(After.isSymLink());
        QCOMPARE(After.symLinkTarget(), Other.PortName());
        Other.Stop();
        // exists() follows links and calls a dangling one missing, so isSymLink is asked as well
        // to prove that the link itself is gone.
        QVERIFY(!QFileInfo::exists(Path) && !QFileInfo(Path).isSymLink());
        return;
    }
    QVERIFY(!Error.isEmpty());
    QVERIFY(!Other.IsRunning());
    // Whatever was there is untouched, and so is what it points to.
    QCOMPARE(After.isSymLink(), kind == QLatin1String("foreign link"));
    QCOMPARE(After.isDir(), kind == QLatin1String("folder"));
    QFile Kept(Victim);
    QVERIFY(Kept.open(QIODevice::ReadOnly));
    QCOMPARE(Kept.readAll(), QByteArray("keep me"));
    // The copy is a separate file, so the check of the original above would not notice it being
    // overwritten.
    if (kind == QLatin1String("file")) {
        QFile Copy(Path);
        QVERIFY(Copy.open(QIODevice::ReadOnly));
        QCOMPARE(Copy.readAll(), QByteArray("keep me"));
    }
}

QTEST_GUILESS_MAIN(TestPtyServer)
#include "tst_ptyserver.moc"
