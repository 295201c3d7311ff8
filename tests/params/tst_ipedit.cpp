/*
 * Drives the IPv4 address edit through its setters, key clicks, input-method events and paste,
 * then compares its text, cursor, colour or pixels with what is expected. The form under test is
 * fifteen characters long: four groups of three, padded on the right with underscores and joined
 * by dots, so groups start at 0, 4, 8 and 12. init() makes a new edit for each test and cleanup()
 * drops it, so no text, cursor or mark carries over. SetIPText() and IPText() are held to
 * different rules: the first turns bad parts into zeros, the second refuses the whole address.
 */
#include "model/ValueCodecs.h"
#include "params/IPEdit.h"
#include "tests/support/TestScreen.h"
#include "ui/ScreenParams.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QPalette>
#include <QtTest>

#include <memory>

namespace {
const QString kEmpty = QStringLiteral("___.___.___.___");

// A refused address is told by the palette's base colour alone. This is not the opposite of
// isWhite(): a third colour would fail both checks.
bool isMarked(const TIPEdit &E) { return E.palette().color(QPalette::Base) == InvalidInputColour; }
bool isWhite(const TIPEdit &E) { return E.palette().color(QPalette::Base) == QColor(Qt::white); }

// Counts exact matches only, so the blended shades at the edges of drawn text do not count. The
// mask drops the alpha byte, which may differ between a grabbed image and a qRgb() value.
int countPixels(const QImage &Image, QRgb Colour)
{
    int N = 0;
    for (int y = 0; y < Image.height(); ++y) {
        for (int x = 0; x < Image.width(); ++x)
            N += (Image.pixel(x, y) & 0xFFFFFF) == (Colour & 0xFFFFFF);
    }
    return N;
}
}

class TestIPEdit : public QObject
{
    Q_OBJECT

    std::unique_ptr<TScreenParams> Params;
    // Declared after Params, so the edit is destroyed first even when the test object goes away
    // without cleanup().
    std::unique_ptr<TIPEdit> Edit;

private slots:
    void init()
    {
        // The screen parameters exist before the edit and outlive it; cleanup() takes the two down
        // in the opposite order.
        Params = std::make_unique<TScreenParams>(DesktopScreenFacts());
        Edit = std::make_unique<TIPEdit>();
        Edit->resize(300, 40);
        Edit->show();
    }

    void cleanup()
    {
        Edit.reset();
        Params.reset();
    }

    void startsEmpty()
    {
        QCOMPARE(Edit->text(), kEmpty);
        QCOMPARE(Edit->cursorPosition(), 0);
        QVERIFY(Edit->inputMethodHints() & Qt::ImhDigitsOnly);
    }

    // Each part is read as a number by itself. A part that is missing, unreadable or out of range
    // becomes 0 and leaves the others alone, and only four zeros together give the blank form.
    void setIPText_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("shown");
        QTest::newRow("address") << QStringLiteral("192.168.1.5") << QStringLiteral("192.168.1__.5__");
        QTest::newRow("empty") << QString() << kEmpty;
        QTest::newRow("all zero") << QStringLiteral("0.0.0.0") << kEmpty;
        // 300 is not cut to 255 or to its first digits: the group becomes 0 while 1, 2 and 3 stay.
        QTest::newRow("octet above 255") << QStringLiteral("300.1.2.3") << QStringLiteral("0__.1__.2__.3__");
        QTest::newRow("three parts") << QStringLiteral("10.1.2") << QStringLiteral("10_.1__.2__.0__");
        // The padded form is valid input too, so text taken from one edit can be set on another
        // without change.
        QTest::newRow("shown form again") << QStringLiteral("10_.0__.0__.1__") << QStringLiteral("10_.0__.0__.1__");
        // Three of the parts turn into 0, but the 4 survives, so the zeros are shown instead of
        // the blank form.
        QTest::newRow("not numbers") << QStringLiteral("a.b.-1.4") << QStringLiteral("0__.0__.0__.4__");
        QTest::newRow("255 everywhere") << QStringLiteral("255.255.255.255") << QStringLiteral("255.255.255.255");
    }
    void setIPText()
    {
        QFETCH(QString, given);
        // A new edit already has its cursor at 0, so without this move the last check would pass
        // even if SetIPText() left the cursor alone.
        Edit->setCursorPosition(9);
        Edit->SetIPText(given);
        QTEST(Edit->text(), "shown");
        QCOMPARE(Edit->cursorPosition(), 0);
    }

    // An empty address column means that the text is refused, and ipText() then expects the mark
    // as well.
    void ipText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::newRow("blank") << kEmpty << QStringLiteral("0.0.0.0");
        QTest::newRow("partly filled") << QStringLiteral("10_.0__.0__.1__") << QStringLiteral("10.0.0.1");
        QTest::newRow("blank group") << QStringLiteral("192.___.1__.5__") << QStringLiteral("192.0.1.5");
        QTest::newRow("three groups") << QStringLiteral("10_.0__.1__") << QString();
        QTest::newRow("five groups") << QStringLiteral("1.2.3.4.5") << QString();
        // Stricter than SetIPText(), which takes an octet above 255 as 0.
        QTest::newRow("above 255") << QStringLiteral("256.0__.0__.1__") << QString();
        QTest::newRow("letter") << QStringLiteral("1a_.0__.0__.1__") << QString();
        // The digits of a group must stand together; 1_2 is read neither as 12 nor as 1.
        QTest::newRow("digits apart") << QStringLiteral("1_2.0__.0__.1__") << QString();
    }
    void ipText()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        Edit->setText(text);
        QCOMPARE(Edit->IPText(), address);
        // Looked at only after IPText() has run, so that the mark and the result are compared for
        // the same reading.
        QCOMPARE(isMarked(*Edit), address.isEmpty());
    }

    // Cursor positions count the dots: 3, 7 and 11 are in front of a dot and 15 is the end. The
    // third digit of a group carries the cursor over the dot, so 192 typed at 0 leaves it at 4 and
    // not at 3.
    void typing_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursorAfter");
        QTest::newRow("three digits move on") << kEmpty << 0 << QStringLiteral("192") << QStringLiteral("192.___.___.___") << 4;
        QTest::newRow("whole address") << kEmpty << 0 << QStringLiteral("192168001005")
                                       << QStringLiteral("192.168.001.005") << 15;
        // A digit typed at the start of a group begins it anew: 168 becomes 2__, not 268.
        QTest::newRow("retyping clears the group") << QStringLiteral("192.168.1__.5__") << 4 << QStringLiteral("2")
                                                   << QStringLiteral("192.2__.1__.5__") << 5;
        // A separator only moves the cursor, here from 5 to 8; the digits to the right of it, 68,
        // are kept.
        QTest::newRow("dot moves to next group") << QStringLiteral("192.168.1__.5__") << 5 << QStringLiteral(".")
                                                 << QStringLiteral("192.168.1__.5__") << 8;
        QTest::newRow("letter moves to next group") << QStringLiteral("1__.___.___.___") << 1 << QStringLiteral("x")
                                                    << QStringLiteral("1__.___.___.___") << 4;
        QTest::newRow("dot in last group stays at end") << QStringLiteral("1__.2__.3__.4__") << 13 << QStringLiteral(".")
                                                        << QStringLiteral("1__.2__.3__.4__") << 15;
        // The cursor goes 1, 2, 4, 5, 8, 9, 12, 13: each dot skips what is left of its group, so
        // short octets need no padding by the user.
        QTest::newRow("short address then dots") << kEmpty << 0 << QStringLiteral("10.0.0.1")
                                                 << QStringLiteral("10_.0__.0__.1__") << 13;
        // Position 3 belongs to no group. The digit steps over the dot to 4, and there the rule
        // for a group's start clears 168.
        QTest::newRow("digit on a dot goes into the next group") << QStringLiteral("192.168.1__.5__") << 3
                                                                 << QStringLiteral("7") << QStringLiteral("192.7__.1__.5__") << 5;
        QTest::newRow("digit at the end is ignored") << QStringLiteral("1__.2__.3__.4__") << 15 << QStringLiteral("9")
                                                     << QStringLiteral("1__.2__.3__.4__") << 15;
        // setText() lets unformatted text in. The first key turns 1.2 into 1__.2__.0__.0__, and
        // only then does the 5 replace the 1.
        QTest::newRow("short text is formatted first") << QStringLiteral("1.2") << 0 << QStringLiteral("5")
                                                       << QStringLiteral("5__.2__.0__.0__") << 1;
    }
    void typing()
    {
        QFETCH(QString, start);
        QFETCH(int, cursor);
        QFETCH(QString, keys);
        Edit->setText(start);
        // Must follow setText(), which moves a line edit's cursor to the end.
        Edit->setCursorPosition(cursor);
        QTest::keyClicks(Edit.get(), keys);
        QTEST(Edit->text(), "text");
        QTEST(Edit->cursorPosition(), "cursorAfter");
    }

    void editingKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursorAfter");
        const QString Start = QStringLiteral("192.168.1__.5__");
        // Backspace leaves a hole instead of closing the group: 168 becomes 1_8, a form IPText()
        // refuses until it is filled. Delete, further down, shifts the digits.
        QTest::newRow("backspace in a group") << int(Qt::Key_Backspace) << 6 << QStringLiteral("192.1_8.1__.5__") << 5;
        QTest::newRow("backspace after a group") << int(Qt::Key_Backspace) << 3 << QStringLiteral("19_.168.1__.5__") << 2;
        // The character before the cursor is a dot, which has to stay, so only the cursor moves.
        QTest::newRow("backspace at a group start") << int(Qt::Key_Backspace) << 4 << Start << 3;
        QTest::newRow("backspace at the start") << int(Qt::Key_Backspace) << 0 << Start << 0;
        QTest::newRow("backspace at the end") << int(Qt::Key_Backspace) << 15 << QStringLiteral("192.168.1__.5__") << 14;
        // The 1 goes, 68 moves left and an underscore fills the group, so the dots keep their
        // places.
        QTest::newRow("delete shifts the group") << int(Qt::Key_Delete) << 4 << QStringLiteral("192.68_.1__.5__") << 4;
        QTest::newRow("delete in the middle") << int(Qt::Key_Delete) << 5 << QStringLiteral("192.18_.1__.5__") << 5;
        QTest::newRow("delete on a dot") << int(Qt::Key_Delete) << 3 << Start << 3;
        QTest::newRow("delete at the end") << int(Qt::Key_Delete) << 15 << Start << 15;
        QTest::newRow("arrow moves") << int(Qt::Key_Left) << 5 << Start << 4;
        QTest::newRow("end moves") << int(Qt::Key_End) << 5 << Start << 15;
    }
    void editingKeys()
    {
        QFETCH(int, key);
        QFETCH(int, cursor);
        Edit->setText(QStringLiteral("192.168.1__.5__"));
        Edit->setCursorPosition(cursor);
        QTest::keyClick(Edit.get(), Qt::Key(key));
        QTEST(Edit->text(), "text");
        QTEST(Edit->cursorPosition(), "cursorAfter");
    }

    void onScreenKeyboard_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QStringList>("commits");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursorAfter");
        QTest::newRow("digits one by one") << kEmpty << 0 << QStringList{QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("2")}
                                           << QStringLiteral("192.___.___.___") << 4;
        QTest::newRow("dot moves to next group") << QStringLiteral("1__.___.___.___") << 1 << QStringList{QStringLiteral(".")}
                                                 << QStringLiteral("1__.___.___.___") << 4;
        // A commit of several characters is formatted as a whole and puts the cursor at 0, unlike
        // the same kind of address typed key by key, which leaves it after the last digit.
        QTest::newRow("a whole address at once is formatted") << kEmpty << 0 << QStringList{QStringLiteral("10.1.2.3")}
                                                              << QStringLiteral("10_.1__.2__.3__") << 0;
    }
    void onScreenKeyboard()
    {
        // On-screen keyboards commit what is typed through input-method events, not keys.
        QFETCH(QString, start);
        QFETCH(int, cursor);
        QFETCH(QStringList, commits);
        Edit->setText(start);
        Edit->setCursorPosition(cursor);
        // One event for each commit: joined into one string, the digits would be handled as a
        // whole address and not as typing.
        for (const QString &C : commits) {
            QInputMethodEvent E;
            E.setCommitString(C);
            QCoreApplication::sendEvent(Edit.get(), &E);
        }
        QTEST(Edit->text(), "text");
        QTEST(Edit->cursorPosition(), "cursorAfter");
    }

    void onScreenCompositionEnds()
    {
        // A keyboard that first shows a character as a composition, then commits another: the
        // composition must not stay on show.
        Edit->clearFocus();
        Edit->setText(QStringLiteral("1__.___.___.___"));
        Edit->setCursorPosition(1);
        QTest::keyClick(Edit.get(), Qt::Key_Period);
        // The reference picture: the same text and cursor position reached by a key. Focus was
        // cleared before, so a blinking cursor cannot make the two pictures differ.
        const QImage Typed = Edit->grab().toImage();

        Edit->setText(QStringLiteral("1__.___.___.___"));
        Edit->setCursorPosition(1);
        // Carries a composition and no commit, so the x is only drawn and does not belong to
        // text().
        QInputMethodEvent Composing(QStringLiteral("x"), {});
        QCoreApplication::sendEvent(Edit.get(), &Composing);
        QInputMethodEvent Commit;
        Commit.setCommitString(QStringLiteral("."));
        QCoreApplication::sendEvent(Edit.get(), &Commit);
        QCOMPARE(Edit->text(), QStringLiteral("1__.___.___.___"));
        QCOMPARE(Edit->cursorPosition(), 4);
        // A composition left behind would not show in text(), so only the picture can reveal it.
        QCOMPARE(Edit->grab().toImage(), Typed);
    }

    void onScreenBackspace()
    {
        // The keyboard's erase key removes the character before the cursor as a replacement.
        Edit->setText(QStringLiteral("192.168.1__.5__"));
        Edit->setCursorPosition(6);
        QInputMethodEvent E;
        // Replaces one character, starting one before the cursor, with nothing. With the cursor at
        // 6 that is the 6 of 168, and the result must equal that of the Backspace key.
        E.setCommitString(QString(), -1, 1);
        QCoreApplication::sendEvent(Edit.get(), &E);
        QCOMPARE(Edit->text(), QStringLiteral("192.1_8.1__.5__"));
        QCOMPARE(Edit->cursorPosition(), 5);
    }

    void editingClearsTheMark()
    {
        Edit->setText(QStringLiteral("1.2.3"));
        QVERIFY(Edit->IPText().isEmpty());
        QVERIFY(isMarked(*Edit));
        Edit->setCursorPosition(0);
        QTest::keyClick(Edit.get(), Qt::Key_4);
        // Checked before IPText() is called again, so it is the keystroke itself that must have
        // restored the white.
        QVERIFY(isWhite(*Edit));
        QCOMPARE(Edit->IPText(), QStringLiteral("4.2.3.0"));
    }

    void pastedTextIsFormatted()
    {
        QApplication::clipboard()->setText(QStringLiteral("10.20.30.40"));
        // With all selected, the paste replaces the padded text instead of being inserted into it.
        Edit->selectAll();
        Edit->paste();
        QCOMPARE(Edit->text(), QStringLiteral("10_.20_.30_.40_"));
        QCOMPARE(Edit->IPText(), QStringLiteral("10.20.30.40"));
    }

    void separatorsAreGrey()
    {
        // Compared with a plain line edit showing the same text in the same colours: only the
        // address edit has pixels in the separator grey.
        Edit->SetIPText(QStringLiteral("192.168.1.5"));
        QLineEdit Plain;
        Plain.setPalette(Edit->palette());
        Plain.setFont(Edit->font());
        Plain.resize(Edit->size());
        Plain.setText(Edit->text());
        Plain.setCursorPosition(0);
        Plain.show();
        const QRgb Grey = qRgb(0x96, 0x96, 0x96);
        const QRgb Blue = qRgb(0x00, 0x00, 0xFF);
        const QImage Mine = Edit->grab().toImage();
        const QImage Theirs = Plain.grab().toImage();
        // Shows that neither the frame nor the text brings this grey by itself; otherwise the next
        // check would prove nothing about the separators.
        QCOMPARE(countPixels(Theirs, Grey), 0);
        QVERIFY(countPixels(Mine, Grey) > 0);
        QVERIFY(countPixels(Mine, Blue) > 0);
    }
};

// The tests show widgets and use the clipboard, so they need the application object this macro
// creates.
QTEST_MAIN(TestIPEdit)
#include "tst_ipedit.moc"
