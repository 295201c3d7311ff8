// The link log: what it masks, how it writes its file, and what it refuses to write to.
#include "link/LinkLog.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

// Opens a log whose secrets are picked by parameter name. While the returned object lives, the
// global LinkLog points to it, so the tests hold it in an inner scope and read the file after it
// is gone.
std::unique_ptr<TLinkLog> openLog(const QString &Path, QString *Error = nullptr)
{
    // Two secrets, as the schemas would mark them: an installer password and a user code.
    return TLinkLog::Open(Path, [](const QString &Name) {
        // Whole names are compared, so ZBR-5 in the rows below is an ordinary parameter and its
        // value stays readable.
        return Name == QLatin1String("UPW-2") || Name == QLatin1String("UKF-7");
    }, Error);
}

// A file that cannot be opened gives an empty list, the same as an empty file. Empty parts are
// dropped, so the line end after the last record does not add to the count.
QStringList lines(const QString &Path)
{
    QFile F(Path);
    if (!F.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(F.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// The tests share one temporary folder, which is removed with the object, and keep apart by using
// different file names in it.
class TestLinkLog : public QObject {
    Q_OBJECT

    QTemporaryDir Dir;

private slots:
    void masking_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("shownRequest");
        QTest::addColumn<QString>("shownReply");
        QTest::newRow("probe") << "#V\r\n" << "#Pelkan 1.00\r\n" << "#V\r\n" << "#Pelkan 1.00\r\n";
        QTest::newRow("read") << "#R ZBR-5\r" << "#2\r\n" << "#R ZBR-5\r" << "#2\r\n";
        // The reply does not name the parameter. MaskedReply() gets the request as well, and from
        // UPW-2 there it knows that "4321" must be hidden.
        QTest::newRow("read of a secret") << "#R UPW-2\r" << "#\"4321\"\r\n" << "#R UPW-2\r" << "#****\r\n";
        // When the reply repeats the command, the echo is covered together with the value; the
        // leading # and the line end stay.
        QTest::newRow("read of a secret, echoed") << "#RUPW-2\r" << "#RUPW-2 \"4321\"\r\n" << "#RUPW-2\r"
                                                  << "#****\r\n";
        // An empty reply stays empty even for a secret, so the log still tells that nothing came.
        QTest::newRow("secret read fails") << "#R UKF-7\r" << "" << "#R UKF-7\r" << "";
        // Encrypted text is covered whatever parameter it holds, as its name cannot be read from
        // the frame. The $ stays to show that the frame was encrypted.
        QTest::newRow("encrypted write") << "#W $0a1b2c3d4e5f60718293a4b5c6d7e8f9\r" << "#OK\r\n"
                                         << "#W $****\r" << "#OK\r\n";
        QTest::newRow("encrypted reply") << "#R ZBR-5\r" << "#$00112233445566778899aabbccddeeff\r\n" << "#R ZBR-5\r"
                                         << "#$****\r\n";
        QTest::newRow("clear write") << "#WZBR-5 2\r" << "#WZBR-5 OK\r\n" << "#WZBR-5 2\r" << "#WZBR-5 OK\r\n";
        // A write hides the value in the request, while its reply holds just a status and is shown
        // in full.
        QTest::newRow("clear write of a secret") << "#WUPW-2 \"4321\"\r" << "#WUPW-2 OK\r\n" << "#WUPW-2 ****\r"
                                                 << "#WUPW-2 OK\r\n";
        QTest::newRow("bound key") << "#W UKF-7 0000012A3F5C\r" << "#OK\r\n" << "#W UKF-7 ****\r" << "#OK\r\n";
        // Here the request is masked by field: the network name stays and the last quoted field is
        // covered.
        QTest::newRow("wifi join") << "#WWFI 3,\"Office\",\"secret key\"\r" << "#OK\r\n"
                                   << "#WWFI 3,\"Office\",\"****\"\r" << "#OK\r\n";
        QTest::newRow("monitoring poll is no read") << "#GR 1\r" << "#GR 1,2\r\n" << "#GR 1\r" << "#GR 1,2\r\n";
    }
    void masking()
    {
        QFETCH(QString, request);
        QFETCH(QString, reply);
        const std::unique_ptr<TLinkLog> Log = openLog(Dir.filePath(QStringLiteral("mask.log")));
        QVERIFY(Log);
        // QTEST compares with the column of the given name, so the expected texts need no QFETCH.
        QTEST(Log->MaskedRequest(request), "shownRequest");
        QTEST(Log->MaskedReply(reply, request), "shownReply");
    }

    void linesWithTimesOwnerOnly()
    {
        const QString Path = Dir.filePath(QStringLiteral("link.log"));
        {
            // The inner scope destroys the log before the file is read, and lets the check after
            // it see LinkLog back at null.
            const std::unique_ptr<TLinkLog> Log = openLog(Path);
            QVERIFY(Log);
            QCOMPARE(LinkLog, Log.get());
            Log->Sent("USB", QStringLiteral("#W UPW-2 \"4321\"\r"));
            Log->Received("USB", QStringLiteral("#OK\r\n"), QStringLiteral("#W UPW-2 \"4321\"\r"));
            // An empty reply is written as a note in words, checked at index 2 below, so a timeout
            // is not mistaken for a blank line.
            Log->Received("USB", QString(), QStringLiteral("#V\r\n"));
            Log->Note("USB", QStringLiteral("порт открыт"));
        }
        QCOMPARE(LinkLog, nullptr);
        const QStringList L = lines(Path);
        QCOMPARE(L.size(), 4);
        const QRegularExpression Time(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} USB "));
        for (const QString &Line : L)
            QVERIFY2(Time.match(Line).hasMatch(), qPrintable(Line));
        // The log holds a backslash and the letter r here, two characters, not a carriage return.
        QVERIFY(L.at(0).endsWith(QStringLiteral(" -> #W UPW-2 ****\\r")));
        QVERIFY(L.at(1).endsWith(QStringLiteral(" <- #OK\\r\\n")));
        QVERIFY(L.at(2).endsWith(QStringLiteral(" <- (нет ответа)")));
        QVERIFY(L.at(3).endsWith(QStringLiteral(" -- порт открыт")));
        QVERIFY(!QString(L.join(QLatin1Char('\n'))).contains(QStringLiteral("4321")));
        // Serial numbers and what was written are no one else's business.
        struct stat St {};
        QCOMPARE(::stat(QFile::encodeName(Path).constData(), &St), 0);
        // The mask drops the file type bits, leaving the permissions: read and write for the
        // owner, nothing for others.
        QCOMPARE(St.st_mode & 0777, mode_t(0600));

        // A second run appends.
        {
            const std::unique_ptr<TLinkLog> Log = openLog(Path);
            Log->Note("Bluetooth", QStringLiteral("ещё"));
        }
        // Four lines from the first run and one from the second; a log that truncated on opening
        // would leave 1.
        QCOMPARE(lines(Path).size(), 5);
    }

    void controlBytesStayOnOneLine()
    {
        const QString Path = Dir.filePath(QStringLiteral("control.log"));
        {
            const std::unique_ptr<TLinkLog> Log = openLog(Path);
            // The reply has a line feed in its middle, which would split the record, and an escape
            // sequence that a terminal would obey. \n, \r, 0x07 and 0x1b come out as visible text;
            // the printable "[2J" after them is kept as it is.
            Log->Received("USB", QStringLiteral("#1\n2\x07\x1b[2J\r\n"), QStringLiteral("#R ZBR-5\r"));
        }
        const QStringList L = lines(Path);
        QCOMPARE(L.size(), 1);
        QVERIFY2(L.first().endsWith(QStringLiteral("<- #1\\n2\\x07\\x1b[2J\\r\\n")), qPrintable(L.first()));
    }

    void twoLinksWriteWholeLines()
    {
        const QString Path = Dir.filePath(QStringLiteral("threads.log"));
        constexpr int kLines = 2000;
        {
            const std::unique_ptr<TLinkLog> Log = openLog(Path);
            auto write = [&](const char *Link) {
                for (int I = 0; I < kLines; ++I)
                    Log->Sent(Link, QStringLiteral("#R ZBR-%1\r").arg(I));
            };
            // The threads are declared after Log and so destroyed before it; both are waited for
            // first, since they write through it.
            std::unique_ptr<QThread> A(QThread::create([&] { write("USB"); }));
            std::unique_ptr<QThread> B(QThread::create([&] { write("Bluetooth"); }));
            A->start();
            B->start();
            QVERIFY(A->wait(30000));
            QVERIFY(B->wait(30000));
        }
        const QStringList L = lines(Path);
        // 2 * 2000 = 4000 lines: a lost record or two run together would change the count.
        QCOMPARE(L.size(), 2 * kLines);
        // Anchored at both ends, so a line holding pieces of two records fails even if the count
        // is right. The four backslashes reach the regular expression as two and match one.
        const QRegularExpression Whole(QStringLiteral("^\\S+ \\S+ (USB|Bluetooth) -> #R ZBR-\\d+\\\\r$"));
        for (const QString &Line : L)
            QVERIFY2(Whole.match(Line).hasMatch(), qPrintable(Line));
    }

    void refusedPlaces_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("why");
        QTest::newRow("missing folder") << Dir.filePath(QStringLiteral("none/link.log")) << "нет такой папки";
        QTest::newRow("a folder") << Dir.path() << "это папка, а не файл";
        QTest::newRow("a device") << "/dev/null" << "не обычный файл";
        QTest::newRow("a FIFO without reader") << Dir.filePath(QStringLiteral("fifo")) << "не обычный файл";
    }
    void refusedPlaces()
    {
        QFETCH(QString, path);
        QFETCH(QString, why);
        // Made just for its own row and before the log is opened; otherwise the path would be a
        // plain missing file.
        if (path.endsWith(QLatin1String("fifo")))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QString Error;
        // Refused, not waited on: a FIFO nobody reads would hold the program for ever.
        QVERIFY(!openLog(path, &Error));
        // The message starts with the refused path, so the user can tell which place was meant.
        QCOMPARE(Error, path + QStringLiteral(": ") + why);
        // A refused open must not leave the global pointer set, as the links would then write to a
        // log that does not exist.
        QCOMPARE(LinkLog, nullptr);
    }
};

QTEST_GUILESS_MAIN(TestLinkLog)
#include "tst_linklog.moc"
