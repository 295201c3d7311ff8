// The byte-level fault proxy between a link's port and the simulated device on a real
// pseudo-terminal: what it passes, what each fault does to the bytes and their timing,
// and which replies a fault picks. The links' own tests drive it further.

#include "link/LinkTypes.h"
#include "tools/devsim/FaultProxy.h"
#include "tools/devsim/PtyServer.h"
#include "tools/devsim/SimDevice.h"

#include <QElapsedTimer>
#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <unistd.h>

Q_DECLARE_METATYPE(TProxyFault)

namespace {

/// Far above anything the proxy needs, so that load cannot fail a test.
constexpr int kWaitMs = 5000;

/// The link's end of the proxy, as plain as it gets, with the time each byte came.
struct TLinkEnd {
    int Fd = -1;
    QElapsedTimer Clock;

    explicit TLinkEnd(const QString &Path)
    {
        Fd = ::open(Path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        Clock.start();
    }
    ~TLinkEnd()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    TLinkEnd(const TLinkEnd &) = delete;
    TLinkEnd &operator=(const TLinkEnd &) = delete;

    /// Writes the request; returns the time it went, on Clock.
    qint64 Send(const QByteArray &B) const
    {
        const qint64 At = Clock.elapsed();
        return ::write(Fd, B.constData(), size_t(B.size())) == B.size() ? At : -1;
    }
    /// Reads until the bytes end with "\r\n" (or WaitMs of silence); Last is when the
    /// last of them came.
    QByteArray Reply(qint64 *Last = nullptr, int WaitMs = kWaitMs) const
    {
        QByteArray Got;
        while (!Got.endsWith("\r\n")) {
            pollfd P{Fd, POLLIN, 0};
            if (::poll(&P, 1, WaitMs) <= 0)
                break;
            char Buf[4096];
            const ssize_t N = ::read(Fd, Buf, sizeof Buf);
            if (N <= 0)
                break;
            Got.append(Buf, int(N));
            if (Last)
                *Last = Clock.elapsed();
        }
        return Got;
    }
};

struct TRig {
    std::shared_ptr<TSimDevice> Device;
    TPtyServer Server;
    std::unique_ptr<TFaultProxy> Proxy;
    bool Started = false;

    TRig()
        : Device(std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("42"), QStringLiteral("1234"))),
          Server(Device)
    {
        Device->SetParam(QStringLiteral("ZBR-5"), QStringLiteral("123"));
        if (!Server.Start())
            return;
        Proxy = std::make_unique<TFaultProxy>(Server.PortName());
        Started = Proxy->Start();
    }
};

} // namespace

class TestFaultProxy : public QObject {
    Q_OBJECT
private slots:
    void passesBothWays()
    {
        TRig R;
        QVERIFY(R.Started);
        TLinkEnd Link(R.Proxy->PortName());
        QVERIFY(Link.Send("#FR\r\n") >= 0);
        QCOMPARE(Link.Reply(), QByteArray("#42\r\n"));
        QVERIFY(Link.Send("#R ZBR-5\r") >= 0);
        QCOMPARE(Link.Reply(), QByteArray("#123\r\n"));
        QCOMPARE(R.Proxy->Requests(), (QStringList{QStringLiteral("FR"), QStringLiteral("R ZBR-5")}));
        QCOMPARE(R.Device->Requests(), (QStringList{QStringLiteral("FR"), QStringLiteral("R ZBR-5")}));
        QCOMPARE(R.Proxy->Faulted(), 0);
    }

    void faultShapesTheReply_data()
    {
        QTest::addColumn<TProxyFault>("Fault");
        QTest::addColumn<QByteArray>("Seen");
            QTest::addColumn<int>("RestAfterMs");
        const QByteArray Read("#R ZBR-5\r");
        QTest::newRow("tear") << TProxyFault::Tear(Read, 3, 600) << QByteArray("#123\r\n") << 600;
        QTest::newRow("delay") << TProxyFault::Delay(Read, 700) << QByteArray("#123\r\n") << 700;
        QTest::newRow("prefix garbage") << TProxyFault::Prefix(Read, "\x01zz") << QByteArray("\x01zz#123\r\n") << 0;
        QTest::newRow("replace") << TProxyFault::Replace(Read, "#ERROR 3\r\n") << QByteArray("#ERROR 3\r\n") << 0;
        QTest::newRow("replace, torn") << TProxyFault::Replace(Read, "#ERROR 3\r\n").TornAt(1, 600)
                                       << QByteArray("#ERROR 3\r\n") << 600;
    }

    void faultShapesTheReply()
    {
        QFETCH(TProxyFault, Fault);
        QFETCH(QByteArray, Seen);
        QFETCH(int, RestAfterMs);
        TRig R;
        QVERIFY(R.Started);
        R.Proxy->AddFault(Fault);
        TLinkEnd Link(R.Proxy->PortName());

        const qint64 Sent = Link.Send("#R ZBR-5\r");
        QVERIFY(Sent >= 0);
        // The reply's end comes no sooner than the fault's pause after the request.
        qint64 Last = 0;
        QCOMPARE(Link.Reply(&Last), Seen);
        QVERIFY2(Last - Sent >= RestAfterMs, qPrintable(QString::number(Last - Sent)));
        QCOMPARE(R.Proxy->Faulted(), 1);

        // The fault was for one reply: the next comes as the device sends it.
        QVERIFY(Link.Send("#R ZBR-5\r") >= 0);
        QCOMPARE(Link.Reply(), QByteArray("#123\r\n"));
    }

    void faultPicksItsRequest()
    {
        TRig R;
        QVERIFY(R.Started);
        // Only reads of ZBR-5, and of those the second and third.
        R.Proxy->AddFault(TProxyFault::Replace("#R ZBR-5\r", "#9\r\n").Skipping(1).Times(2));
        TLinkEnd Link(R.Proxy->PortName());
        const QList<QPair<QByteArray, QByteArray>> Exchanges{
            {"#R ZBR-5\r", "#123\r\n"}, {"#FR\r\n", "#42\r\n"},     {"#R ZBR-5\r", "#9\r\n"},
            {"#R ZBR-5\r", "#9\r\n"},   {"#R ZBR-5\r", "#123\r\n"},
        };
        for (const auto &E : Exchanges) {
            QVERIFY(Link.Send(E.first) >= 0);
            QCOMPARE(Link.Reply(), E.second);
        }
        QCOMPARE(R.Proxy->Faulted(), 2);
    }

    void laterRepliesWaitForEarlierOnes()
    {
        TRig R;
        QVERIFY(R.Started);
        R.Proxy->AddFault(TProxyFault::Delay("#R", 600));
        TLinkEnd Link(R.Proxy->PortName());
        // The second request reaches the device at once; its answer still comes second.
        QVERIFY(Link.Send("#R ZBR-5\r") >= 0);
        QVERIFY(Link.Send("#FR\r\n") >= 0);
        QTRY_COMPARE_WITH_TIMEOUT(R.Device->Requests().size(), 2, kWaitMs);
        QByteArray Got = Link.Reply();
        Got += Link.Reply();
        QCOMPARE(Got, QByteArray("#123\r\n#42\r\n"));
    }

    void deviceGoingTakesThePortWithIt()
    {
        TRig R;
        QVERIFY(R.Started);
        QVERIFY(!R.Proxy->PortName().isEmpty());
        R.Server.Unplug();
        QTRY_VERIFY_WITH_TIMEOUT(R.Proxy->PortName().isEmpty(), kWaitMs);
    }
};

QTEST_GUILESS_MAIN(TestFaultProxy)
#include "tst_faultproxy.moc"
