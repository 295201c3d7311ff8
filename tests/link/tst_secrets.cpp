// Passwords in the process: none left in memory once the connection that used it ends, and
// the process kept out of core dumps and debuggers from the moment one comes in.

#include "link/LinkTypes.h"
#include "link/MetaTypes.h"
#include "tests/support/UsbLinkRig.h"

#include <QFile>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Only in the program's read-only data: a search for them finds no copy of its own.
const char kPasswordUtf8[] = "Qz7-wpR4-Kv9m";
const char16_t kPasswordUtf16[] = u"Qz7-wpR4-Kv9m";
const QString kSerial = QStringLiteral("00042");
/// Regions larger than this are the sanitizers' reserves, not memory the program wrote.
constexpr quint64 kMaxRegionBytes = quint64(1) << 30;

/// Whether any writable memory of the process holds the bytes: its heap, stacks and data,
/// freed blocks not yet handed out again included.
bool memoryHolds(const void *Needle, size_t Size)
{
    QFile Maps(QStringLiteral("/proc/self/maps"));
    if (!Maps.open(QIODevice::ReadOnly))
        return true;
    const QList<QByteArray> Lines = Maps.readAll().split('\n');
    const int Mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (Mem < 0)
        return true;
    std::vector<char> Buf;
    bool Found = false;
    for (const QByteArray &Line : Lines) {
        const QList<QByteArray> F = Line.simplified().split(' ');
        if (F.size() < 2 || !F.at(1).startsWith("rw"))
            continue;
        const QList<QByteArray> Range = F.at(0).split('-');
        const quint64 From = Range.value(0).toULongLong(nullptr, 16);
        const quint64 To = Range.value(1).toULongLong(nullptr, 16);
        if (To <= From || To - From > kMaxRegionBytes)
            continue;
        Buf.resize(size_t(To - From));
        const ssize_t N = ::pread(Mem, Buf.data(), Buf.size(), off_t(From));
        if (N > 0 && ::memmem(Buf.data(), size_t(N), Needle, Size) != nullptr) {
            Found = true;
            break;
        }
    }
    ::close(Mem);
    return Found;
}

bool passwordInMemory()
{
    return memoryHolds(kPasswordUtf8, std::strlen(kPasswordUtf8))
        || memoryHolds(kPasswordUtf16, sizeof kPasswordUtf16 - sizeof(char16_t));
}

/// Runs Fn in the link's thread after everything queued to it before, and waits for it.
bool inLinkThread(TUSBThread *Link, const std::function<void()> &Fn)
{
    std::atomic<bool> Done{false};
    QMetaObject::invokeMethod(Link, [&] {
        Fn();
        Done = true;
    }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return Done.load(); }, TUsbLinkRig::kWaitMs);
}

} // namespace

class TestSecrets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterMetaTypes(); }

    void noCoreDumpOnceAPasswordIsHeld()
    {
        if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 1)
            QSKIP("this process was started undumpable");
        {
            // A device without a password changes nothing.
            TUsbLinkRig Rig(std::make_shared<TSimDevice>(DvcModel::TivorII, QString(), QString()));
            QVERIFY(Rig.Select());
            QCOMPARE(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);
        }
        TUsbLinkRig Rig(std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, QStringLiteral("1234")));
        QVERIFY(Rig.Select(QStringLiteral("1234")));
        QCOMPARE(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
        rlimit Core{};
        QCOMPARE(::getrlimit(RLIMIT_CORE, &Core), 0);
        QCOMPARE(quint64(Core.rlim_cur), quint64(0));
        QCOMPARE(quint64(Core.rlim_max), quint64(0));
    }

    void noPasswordLeftOnceTheConnectionEnds()
    {
        QString Password = QString::fromUtf8(kPasswordUtf8);
        // The device keeps a copy of its own, taken away before memory is looked at.
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial,
                                                   QString(Password.constData(), Password.size()));
        {
            TUsbLinkRig Rig(Device);
            QVERIFY(Rig.Select(Password));
            Password.clear();
            // Encrypted writes key the cipher from the password, once per message.
            for (int I = 1; I <= 3; ++I) {
                TCmdData W(QStringLiteral("W"));
                W.Prm = QStringLiteral("ZBR-%1").arg(I);
                W.Value = QStringLiteral("1");
                Rig.Hub.OnSendCmd(W);
            }
            QVERIFY(Rig.WaitResult(QStringLiteral("W"), 3));
            QVERIFY(Rig.Results.last().Error == 0);
            QCOMPARE(Device->Param(QStringLiteral("ZBR-3")), QStringLiteral("1"));

            // The installer disconnects; the link thread lives on, as in the program.
            Rig.Hub.OnClearDvcConnect();
            QVERIFY(inLinkThread(Rig.Link, [] {}));
            Device->SetPassword(QStringLiteral("other"));
            QVERIFY(!passwordInMemory());
        }
        QVERIFY(!passwordInMemory());
    }

};

QTEST_GUILESS_MAIN(TestSecrets)
#include "tst_secrets.moc"
