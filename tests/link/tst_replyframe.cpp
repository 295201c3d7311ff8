// Taking a reply off a text link a piece at a time: where it starts, where it ends, what is
// dropped, and that nothing without its line end passes for a reply.

#include "link/ReplyFrame.h"

#include <QtTest>

// Feeds a TReplyFrame the pieces of a text reply and checks what it makes of them. Each row of
// pieces_data names the line end to use, the pieces in order and the expected outcome; pieces
// builds a fresh frame per row, so no bytes carry over between rows.
class TestReplyFrame : public QObject {
    Q_OBJECT
private slots:
    void pieces_data()
    {
        QTest::addColumn<bool>("Usb");
        QTest::addColumn<QList<QByteArray>>("Pieces");
        QTest::addColumn<bool>("Whole");
        QTest::addColumn<QByteArray>("Reply");
        QTest::addColumn<int>("Dropped");
        using L = QList<QByteArray>;
        QTest::newRow("one piece") << true << L{"#42\r\n"} << true << QByteArray("#42\r\n") << 0;
        QTest::newRow("line end across pieces") << true << L{"#42\r", "\n"} << true << QByteArray("#42\r\n") << 0;
        QTest::newRow("carriage return alone is no USB end") << true << L{"#42\r"} << false << QByteArray("#42\r") << 0;
        QTest::newRow("torn by silence") << true << L{"#1"} << false << QByteArray("#1") << 0;
        // Five bytes come before the #: three in the first piece and the space and 7 of the
        // second. The count therefore runs across pieces, and the reply is joined from the last
        // two.
        QTest::newRow("noise before #") << true << L{"\x01zz", " 7#4", "2\r\n"} << true << QByteArray("#42\r\n") << 5;
        QTest::newRow("a late tail, then the reply") << true << L{"3\r\n", "#42\r\n"} << true << QByteArray("#42\r\n") << 3;
        QTest::newRow("what follows the end is no part") << true << L{"#42\r\n#43\r\n"} << true << QByteArray("#42\r\n") << 0;
        QTest::newRow("a # inside the value stays") << true << L{"#\"*100#\"\r\n"} << true << QByteArray("#\"*100#\"\r\n") << 0;
        QTest::newRow("nothing but noise") << true << L{"\r\n", "abc\r\n"} << false << QByteArray() << 7;
        QTest::newRow("Bluetooth ends at the carriage return") << false << L{"zz#4", "2\r\n"} << true << QByteArray("#42\r") << 2;
    }

    void pieces()
    {
        QFETCH(bool, Usb);
        QFETCH(QList<QByteArray>, Pieces);
        QFETCH(bool, Whole);
        QFETCH(QByteArray, Reply);
        QFETCH(int, Dropped);
        TReplyFrame Frame(Usb ? TReplyFrame::kUsbEnd : TReplyFrame::kBtEnd);
        bool Took = false;
        // Took keeps the answer of the last Take alone, so a row's Whole describes the state after
        // its final piece, and IsWhole must agree with it.
        for (const QByteArray &P : Pieces)
            Took = Frame.Take(P);
        QCOMPARE(Took, Whole);
        QCOMPARE(Frame.IsWhole(), Whole);
        QCOMPARE(Frame.Bytes(), Reply);
        QCOMPARE(Frame.Dropped(), Dropped);
    }
};

QTEST_GUILESS_MAIN(TestReplyFrame)
#include "tst_replyframe.moc"
