/*
 * Opens parameter rows in the editor of a whole parameters screen, works their inputs by mouse,
 * keys or direct calls, and checks which values a save sends. init() builds a new rig for each
 * test: a screen, a device with a store of values and a recorder of sounds. The usual path is
 * open(), input(), save(), then saved() or refused(), and last writes(), which gathers the
 * commands of the whole test in order. Values are checked twice, as the editor shows them and as
 * the device gets them, since scaling, quoting and splitting happen between the two. Message boxes
 * are answered by a handler set before the click that raises them.
 */
#include "link/VirtualDevice.h"
#include "model/SchemaLoader.h"
#include "model/ValueCodecs.h"
#include "params/IPEdit.h"
#include "params/ParamEdit.h"
#include "params/WiFiListModel.h"
#include "tests/params/EditorRows.h"
#include "tests/support/KeyboardDrive.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/ParamsScreen.h"
#include "ui/AppStyle.h"
#include "ui/AppleSwitch.h"
#include "ui/DesktopIntegration.h"
#include "ui/ExtSlider.h"
#include "ui/KeyboardUse.h"
#include "ui/ScreenShadow.h"
#include "ui/SelectDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTextDocumentFragment>
#include <QtTest>

#include <memory>

namespace {
const QString kSave = QStringLiteral("Сохранить");

// Captions and links hold markup, so they are compared by the text a user would read.
QString plain(const QString &Rich)
{
    return QTextDocumentFragment::fromHtml(Rich).toPlainText();
}

/// What an input shows: the text of an edit, link or switch, the value of a slider.
QString shown(QWidget *W)
{
    // An address edit is a line edit too and is answered here, with its padded text.
    if (auto *E = qobject_cast<QLineEdit *>(W))
        return E->text();
    if (auto *S = qobject_cast<TAppleSwitch *>(W))
        return S->text() + (S->IsOn() ? QStringLiteral(" [on]") : QStringLiteral(" [off]"));
    if (auto *L = qobject_cast<QLabel *>(W))
        return plain(L->text());
    if (auto *S = qobject_cast<TExtSlider *>(W))
        return QString::number(S->Value());
    // Buttons end up here, which is why the tables expect an empty string for them.
    return QString();
}

/// Replaces the edit's text as typed keys do (Cyrillic ones included).
void typeInto(QLineEdit *E, const QString &Text)
{
    // The selection makes the first key replace the old text. An empty text sends no key at all,
    // so Backspace has to remove the selection instead.
    E->selectAll();
    if (Text.isEmpty())
        QTest::keyClick(E, Qt::Key_Backspace);
    // Cyrillic letters have no key code of their own here; the edit takes the letter from the
    // event's text.
    for (const QChar C : Text)
        QTest::sendKeyEvent(QTest::Click, E, Qt::Key_unknown, QString(C), Qt::NoModifier);
}

bool marked(const QWidget *W)
{
    return W->palette().color(QPalette::Base) == InvalidInputColour;
}
} // namespace

class TestParamEdit : public QObject
{
    Q_OBJECT

    std::unique_ptr<TParamsRig> Rig;

    TParamEdit *editor() const { return Rig->Screen.Editor(); }
    // Names follow the item's place in its row: P0 for the first, P0-0 and up for the switches of
    // a bit set. Tests look an input up again after each open(), since another opening may have
    // replaced it.
    QWidget *input(const QString &Name) const { return editor()->FindInput(Name); }
    // Null both when there is no such input and when it is of another kind.
    template <typename T> T *input(const QString &Name) const { return qobject_cast<T *>(input(Name)); }
    int page() const { return Rig->Screen.CurrentPage(); }
    // Grows through the whole test and is not emptied by save(), so a test that saves twice
    // expects both commands or looks at the last.
    QStringList writes() const { return Rig->Device.Writes(); }

    // The path is the captions from the top of the tree down. A path that leads nowhere gives
    // false before the screen is touched.
    bool open(const QStringList &Path)
    {
        const QModelIndex Row = Rig->Row(Path);
        return Row.isValid() && OpenRow(Rig->Screen, Row);
    }
    bool open(const QString &Caption) { return open(QStringList{Caption}); }

    // The sounds are cleared first because saved() and refused() judge by the first sound played;
    // one left from opening the row would mislead them.
    void save()
    {
        Rig->Recorder->Played.clear();
        QTest::mouseClick(VisibleButton(editor(), kSave), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Tells only that the editor accepted its values and closed. A save that had nothing to write
    // counts as well, so writes() is compared separately.
    bool saved() const { return page() == TParamsWidget::TreePage && Rig->Recorder->Played.value(0) == TSound::Switch; }
    bool refused() const { return page() == TParamsWidget::EditPage && Rig->Recorder->Played.value(0) == TSound::Error; }

private slots:
    void initTestCase()
    {
        // The yes and the no are Qt's own buttons, in Russian as the program has them.
        QVERIFY(!InstallQtTranslations(qApp).isEmpty());
    }

    void init()
    {
        // Each rig gets its own store, so values changed by one test are not there for the next.
        Rig = std::make_unique<TParamsRig>(EditorRowsFile(), EditorRowsStore());
        QVERIFY(QTest::qWaitForWindowExposed(&Rig->Screen));
    }
    void cleanup()
    {
        Rig.reset();
        // Both pointers are global. One left set after the rig is gone would mean a dialog or a
        // shadow outlived its screen, and the next test would start with it.
        QCOMPARE(SelectDialog, nullptr);
        QCOMPARE(ScreenShadow, nullptr);
    }

    // The row column is a caption at the top of the tree, the name column an input of its editor.
    // Between them the rows cover each kind of input and the way its stored value is turned into
    // what is shown.
    void inputsByKind_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("shown");
        QTest::newRow("number") << "Раздел" << "P0" << "QLineEdit" << "1";
        // Temperatures are held with 127 added, as the limits in typedValues_data() show, so 23 on
        // screen stands for 150 on the device.
        QTest::newRow("temperature") << "Порог" << "P0" << "QLineEdit" << "23";
        // The device holds 25 and the editor shows ten times that.
        QTest::newRow("times ten") << "Задержка" << "P0" << "QLineEdit" << "250";
        QTest::newRow("slider") << "Громкость" << "P0" << "TExtSlider" << "50";
        QTest::newRow("choice") << "Рубеж" << "P0" << "QLabel" << "Периметр";
        QTest::newRow("switch") << "Вход/выход" << "P0" << "TAppleSwitch" << "Нет [off]";
        // Bits 0 and 2 are on and bit 1 is off, which makes a stored 5; bitSetSwitches() starts
        // from the same value.
        QTest::newRow("bit 0") << "Разделы" << "P0-0" << "TAppleSwitch" << "Вкл [on]";
        QTest::newRow("bit 1") << "Разделы" << "P0-1" << "TAppleSwitch" << "Выкл [off]";
        QTest::newRow("bit 2") << "Разделы" << "P0-2" << "TAppleSwitch" << "Вкл [on]";
        QTest::newRow("text") << "Название" << "P0" << "QLineEdit" << "Склад";
        QTest::newRow("phone") << "Телефон" << "P0" << "QLineEdit" << "80001234567";
        QTest::newRow("address") << "Сервер" << "P0" << "TIPEdit" << "192.168.1__.5__";
        QTest::newRow("MAC") << "MAC" << "P0" << "QLineEdit" << "00:73:11:01:02:03";
        QTest::newRow("list part") << "Расширители" << "P1" << "QLineEdit" << "1";
        QTest::newRow("list by bits part") << "Неисправности" << "P2" << "TAppleSwitch" << "Да [on]";
        QTest::newRow("erase") << "Зона 1" << "P1" << "QPushButton" << "";
        QTest::newRow("live value") << "Термодатчик" << "P1" << "QLineEdit" << "21.5";
        QTest::newRow("WiFi networks") << "WiFi" << "BtNetsWiFi" << "QPushButton" << "";
    }
    void inputsByKind()
    {
        QFETCH(QString, row);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QVERIFY(open(row));
        QWidget *W = input(name);
        QVERIFY2(W, qPrintable(name));
        // The exact class is compared because a cast would not do: an address edit would also pass
        // as a plain line edit.
        QCOMPARE(QString::fromLatin1(W->metaObject()->className()), type);
        QTEST(shown(W), "shown");
        QVERIFY(!W->accessibleName().isEmpty());
    }

    // The stops are listed by name in the order Tab must reach them, with the save button last.
    void tabStopsInReadingOrder_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("stops");
        const QString Save = kSave;
        QTest::newRow("number") << "Раздел" << QStringList{QStringLiteral("Раздел"), Save};
        QTest::newRow("slider") << "Громкость" << QStringList{QStringLiteral("Громкость"), Save};
        QTest::newRow("choice") << "Рубеж" << QStringList{QStringLiteral("Рубеж"), Save};
        // Each bit is a stop of its own, numbered from 1 in its name although the inputs count
        // from P0-0.
        QTest::newRow("bits") << "Разделы"
                              << QStringList{QStringLiteral("Разделы 1"), QStringLiteral("Разделы 2"),
                                             QStringLiteral("Разделы 3"), Save};
        QTest::newRow("address") << "Сервер" << QStringList{QStringLiteral("Сервер"), Save};
        // The unset key's "Стереть" is disabled, no stop.
        QTest::newRow("user") << "Пользователь"
                              << QStringList{QStringLiteral("Код"), QStringLiteral("Раздел"),
                                             QStringLiteral("Привязать: Ключ"), Save};
        // This zone has a sensor bound, so the buttons for its parameters and for erasing are
        // enabled and take part in the round.
        QTest::newRow("zone") << "Зона 1"
                              << QStringList{QStringLiteral("Рубеж"), QStringLiteral("Привязать: Радиодатчик"),
                                             QStringLiteral("Параметры"), QStringLiteral("Стереть"), Save};
        QTest::newRow("WiFi") << "WiFi"
                              << QStringList{QStringLiteral("Использовать"), QStringLiteral("Очистить"),
                                             QStringLiteral("Сети WiFi"), QStringLiteral("WPS"), Save};
    }
    void tabStopsInReadingOrder()
    {
        QFETCH(QString, row);
        QFETCH(QStringList, stops);
        // Keyboard focus is given only in an active window, so the test waits for that before
        // opening the row.
        QVERIFY(QTest::qWaitForWindowActive(&Rig->Screen));
        QVERIFY(open(row));
        // The keys start on the first control; Tab goes down the editor and round.
        QCOMPARE(KeyboardDrive::FocusName(), stops.first());
        QCOMPARE(KeyboardDrive::TabRound(), stops);
    }

    void focusIsSeenOnEveryStop_data()
    {
        QTest::addColumn<QString>("row");
        // Fields, a slider, a choice link, switches, bind and WiFi buttons, "Сохранить".
        for (const char *Row : {"Раздел", "Громкость", "Рубеж", "Разделы", "Сервер", "Пользователь", "Зона 1", "WiFi"})
            QTest::newRow(Row) << QString::fromUtf8(Row);
    }
    void focusIsSeenOnEveryStop()
    {
        QFETCH(QString, row);
        // The style sheet the program runs with, which draws the focus of most controls.
        qApp->setStyleSheet(AppStyleSheet(Rig->Params));
        // The style sheet belongs to the application, not to the rig. A failed check returns from
        // the test at once, and the guard resets the sheet on that way out too.
        const auto Plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        QVERIFY(QTest::qWaitForWindowActive(&Rig->Screen));
        QVERIFY(open(row));
        // The helper returns the stops whose focus cannot be seen, so a failure prints their
        // names.
        QCOMPARE(KeyboardDrive::StopsWithUnseenFocus(), QStringList());
    }

    void keysInTheEditor()
    {
        TKeyboardUse Keys(qApp);
        QVERIFY(QTest::qWaitForWindowActive(&Rig->Screen));
        QVERIFY(open(QStringLiteral("Рубеж")));
        // Return on the choice opens its card, the arrows and Return take another entry.
        QVERIFY(KeyboardDrive::Press(Qt::Key_Return));
        QVERIFY(SelectDialog);
        // The choice stands on the second of four entries, so one step down takes the third, the
        // one written below as BRD=2.
        QVERIFY(KeyboardDrive::Press(Qt::Key_Down));
        QVERIFY(KeyboardDrive::Press(Qt::Key_Return));
        // The closed dialog goes away with the pending deletions, so they are run before its
        // pointer is checked.
        FlushDeletions();
        QCOMPARE(SelectDialog, nullptr);
        QCOMPARE(shown(input(QStringLiteral("P0"))), QStringLiteral("Внутренняя"));
        // The focus must come back to the choice link; otherwise the next Space would not reach
        // it.
        QCOMPARE(QApplication::focusWidget(), input(QStringLiteral("P0")));
        // Space opens it too; Escape leaves the choice as it is.
        QVERIFY(KeyboardDrive::Press(Qt::Key_Space));
        QVERIFY(SelectDialog);
        QVERIFY(KeyboardDrive::Press(Qt::Key_Escape));
        FlushDeletions();
        QCOMPARE(shown(input(QStringLiteral("P0"))), QStringLiteral("Внутренняя"));
        QCOMPARE(writes(), QStringList());
        // Return on "Сохранить" saves.
        QVERIFY(KeyboardDrive::TabTo(kSave));
        // This save is made by a key and does not pass through save(), so the sounds are cleared
        // here for saved() to judge.
        Rig->Recorder->Played.clear();
        QVERIFY(KeyboardDrive::Press(Qt::Key_Return));
        QVERIFY(saved());
        QCOMPARE(writes(), QStringList{QStringLiteral("BRD=2")});

        // A switch turns by Space; Return on "Сохранить" writes it.
        QVERIFY(open(QStringLiteral("Вход/выход")));
        QCOMPARE(QApplication::focusWidget(), input(QStringLiteral("P0")));
        QVERIFY(KeyboardDrive::Press(Qt::Key_Space));
        QVERIFY(input<TAppleSwitch>(QStringLiteral("P0"))->IsOn());
        QVERIFY(KeyboardDrive::TabTo(kSave));
        QVERIFY(KeyboardDrive::Press(Qt::Key_Enter));
        QVERIFY(saved());
        // The BRD=2 of the first save is still in the list, hence the last entry and not the
        // whole.
        QCOMPARE(writes().last(), QStringLiteral("ZIO=1"));

        // Return on a bind button goes on to its screen.
        QSignalSpy Wait(editor(), &TParamEdit::SignStartWaitForm);
        QVERIFY(open(QStringLiteral("Пользователь")));
        QVERIFY(KeyboardDrive::TabTo(QStringLiteral("Привязать: Ключ")));
        QVERIFY(KeyboardDrive::Press(Qt::Key_Return));
        QCOMPARE(Wait.count(), 1);
        // The form is asked for with the code of the thing to bind as its first argument.
        QCOMPARE(Wait.first().at(0).toString(), QStringLiteral("UKY"));
    }

    void layoutPieces()
    {
        QVERIFY(open(QStringLiteral("Раздел")));
        QCOMPARE(editor()->objectName(), QStringLiteral("ParamEdit"));
        // Hidden labels are left out of the count, since only the hints a user can see matter.
        int Hints = 0;
        for (const QLabel *L : editor()->findChildren<QLabel *>())
            Hints += L->isVisible() && L->text().contains(QStringLiteral("Номер раздела"));
        // The row's own hint under the title and the item's under its input.
        QCOMPARE(Hints, 2);
        QVERIFY(input(QStringLiteral("P0"))->hasFocus());
        QCOMPARE(VisibleButton(editor(), kSave)->height(), Rig->Params.ControlPx());
        // Live values are shown and never edited.
        QVERIFY(open(QStringLiteral("Термодатчик")));
        QVERIFY(!input(QStringLiteral("P1"))->isEnabled());
    }

    void zeroAsNoShowsEmptyAndSavesZero()
    {
        // Changed before the row is opened, so the editor reads the 0 from the device.
        Rig->Device.Store.insert(QStringLiteral("NUM"), QStringLiteral("0"));
        QVERIFY(open(QStringLiteral("Раздел")));
        auto *E = input<QLineEdit>(QStringLiteral("P0"));
        QCOMPARE(E->text(), QString());
        QCOMPARE(E->placeholderText(), QStringLiteral("Нет"));
        typeInto(E, QStringLiteral("3"));
        save();
        QVERIFY(saved());
        QVERIFY(open(QStringLiteral("Раздел")));
        // An emptied field goes out as 0, the reverse of how a 0 is shown. It is not refused as a
        // missing number.
        typeInto(input<QLineEdit>(QStringLiteral("P0")), QString());
        save();
        QVERIFY(saved());
        QCOMPARE(writes(), (QStringList{QStringLiteral("NUM=3"), QStringLiteral("NUM=0")}));
    }

    // The written column holds the whole command expected from a save. The rows stand at the edges
    // of what each kind accepts, with one value inside and one just beyond where there is a limit.
    void typedValues_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written"); // empty: refused
        // 127 is added on the way to the device: -127 gives 0 and 128 gives 255, so the 129 below
        // would need 256, more than a byte holds.
        QTest::newRow("lowest temperature") << "Порог" << "-127" << "TMP=0";
        QTest::newRow("highest temperature") << "Порог" << "128" << "TMP=255";
        QTest::newRow("too warm") << "Порог" << "129" << "";
        // Divided by ten with the rest dropped: 305 becomes 30, not 31 and not 30.5.
        QTest::newRow("tenths") << "Задержка" << "305" << "DLY=30";
        QTest::newRow("beyond the limit") << "Задержка" << "1010" << "";
        QTest::newRow("not a number") << "Раздел" << "2a" << "";
        QTest::newRow("above its maximum") << "Раздел" << "9" << "";
        // Text goes out in quotes, and the quotes are no part of what the user types.
        QTest::newRow("name") << "Название" << "Офис 2" << "TXT=\"Офис 2\"";
        QTest::newRow("name too long") << "Название" << "123456789" << "";
        // Spaces, brackets and the hyphen are dropped and the digits are kept in order. Letters,
        // as in the next row, are refused and not dropped.
        QTest::newRow("phone grouped") << "Телефон" << "8 (000) 765-4321" << "PHN=\"80007654321\"";
        QTest::newRow("phone letters") << "Телефон" << "8000abc" << "";
        // Only the last three bytes are sent, in decimal: 0a, 0b and 0c become 10, 11 and 12. The
        // first three are fixed, so another beginning is refused in the row below.
        QTest::newRow("MAC") << "MAC" << "00:73:11:0a:0b:0c" << "MCA=10,11,12";
        QTest::newRow("MAC of another maker") << "MAC" << "00:11:22:0A:0B:0C" << "";
    }
    void typedValues()
    {
        QFETCH(QString, row);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QVERIFY(open(row));
        auto *E = input<QLineEdit>(QStringLiteral("P0"));
        typeInto(E, typed);
        save();
        // A refusal must leave the editor open, mark the field and send nothing. The return keeps
        // such a row away from the checks for an accepted value.
        if (written.isEmpty()) {
            QVERIFY(refused());
            QVERIFY(marked(E));
            QCOMPARE(writes(), QStringList());
            // The next keystroke clears the mark.
            QTest::keyClick(E, Qt::Key_Backspace);
            QVERIFY(!marked(E));
            return;
        }
        QVERIFY(saved());
        QCOMPARE(writes(), QStringList{written});
    }

    // What counts as a change is decided on the device's value and not on the text: the field
    // showed 250, now reads 255, and both come to 25.
    void untouchedTimesTenValueIsNotWritten()
    {
        QVERIFY(open(QStringLiteral("Задержка")));
        typeInto(input<QLineEdit>(QStringLiteral("P0")), QStringLiteral("255"));
        save();
        QVERIFY(saved());
        // 255 tenths are the 25 the device holds.
        QCOMPARE(writes(), QStringList());
    }

    void sliderSavesItsScaledValue()
    {
        QVERIFY(open(QStringLiteral("Громкость")));
        auto *S = input<TExtSlider>(QStringLiteral("P0"));
        auto *Slider = S->findChild<QSlider *>();
        QCOMPARE(Slider->maximum(), 100);
        // Set on the inner slider, which reports the change as a drag would, so the caption has to
        // follow. The lowest position reads as a word instead of a number.
        Slider->setValue(0);
        QCOMPARE(plain(S->findChild<QLabel *>()->text()), QStringLiteral("Нет"));
        save();
        QVERIFY(saved());
        QCOMPARE(writes(), QStringList{QStringLiteral("VOL=0")});
    }

    // A password is sent when its field was typed in, not when it differs from the stored one.
    // Saving another value of the same row must therefore leave it out.
    void untouchedPasswordNeverWritten()
    {
        QVERIFY(open(QStringLiteral("Пользователь")));
        auto *Code = input<QLineEdit>(QStringLiteral("P0"));
        QCOMPARE(Code->echoMode(), QLineEdit::Password);
        typeInto(input<QLineEdit>(QStringLiteral("P1")), QStringLiteral("3"));
        save();
        QVERIFY(saved());
        QCOMPARE(writes(), QStringList{QStringLiteral("UPR=3")});

        // Retyped, even the same password is written.
        QVERIFY(open(QStringLiteral("Пользователь")));
        typeInto(input<QLineEdit>(QStringLiteral("P0")), QStringLiteral("1234"));
        save();
        QVERIFY(saved());
        // The second save adds one command only: the UPR value, already stored as 3, is not sent
        // again.
        QCOMPARE(writes().size(), 2);
        QVERIFY(writes().last().startsWith(QStringLiteral("UPW=")));
        QVERIFY(writes().last().contains(QStringLiteral("1234")));
    }

    // The two rows show both ways a list is sent. Switches are packed into one number, with P1 as
    // bit 0: on, off, on gives 1 + 4 = 5. Numbers go out as the full list, even when only one part
    // was changed.
    void listValues()
    {
        QVERIFY(open(QStringLiteral("Неисправности")));
        input<TAppleSwitch>(QStringLiteral("P1"))->SetOn(true);
        input<TAppleSwitch>(QStringLiteral("P2"))->SetOn(false);
        input<TAppleSwitch>(QStringLiteral("P3"))->SetOn(true);
        save();
        QVERIFY(saved());

        // All parts are set to zero first, so the written list shows the one typed part and the
        // rest as the device held them.
        Rig->Device.Store.insert(QStringLiteral("LST"), QStringLiteral("0,0,0,0"));
        QVERIFY(open(QStringLiteral("Расширители")));
        typeInto(input<QLineEdit>(QStringLiteral("P1")), QStringLiteral("1"));
        save();
        QVERIFY(saved());
        QCOMPARE(writes(), (QStringList{QStringLiteral("LBB=5"), QStringLiteral("LST=1,0,0,0")}));
    }

    // Checking goes on past the first bad part, so the user sees all of them at once. An empty
    // part counts as bad here and is not read as 0.
    void invalidListPartStopsTheList()
    {
        QVERIFY(open(QStringLiteral("Расширители")));
        auto *Second = input<QLineEdit>(QStringLiteral("P2"));
        auto *Fourth = input<QLineEdit>(QStringLiteral("P4"));
        typeInto(Second, QStringLiteral("x"));
        typeInto(Fourth, QString());
        save();
        QVERIFY(refused());
        // Every bad part is marked, and nothing of the list is written.
        QVERIFY(marked(Second));
        QVERIFY(marked(Fourth));
        QCOMPARE(writes(), QStringList());
    }

    // From the stored 5, bit 0 goes off and bit 1 comes on: 5 - 1 + 2 = 6. Bit 2 is not touched
    // and must survive.
    void bitSetSwitches()
    {
        QVERIFY(open(QStringLiteral("Разделы")));
        input<TAppleSwitch>(QStringLiteral("P0-0"))->SetOn(false);
        input<TAppleSwitch>(QStringLiteral("P0-1"))->SetOn(true);
        save();
        QVERIFY(saved());
        QCOMPARE(writes(), QStringList{QStringLiteral("BTF=6")});
    }

    void addressInput()
    {
        QVERIFY(open(QStringLiteral("Сервер")));
        auto *E = input<TIPEdit>(QStringLiteral("P0"));
        QVERIFY(E->hasFocus());
        E->SetIPText(QStringLiteral("10.0.0.1"));
        save();
        QVERIFY(saved());
        QCOMPARE(writes(), QStringList{QStringLiteral("IPA=10,0,0,1")});
        QVERIFY(open(QStringLiteral("Сервер")));
        // setText() leaves the three groups unformatted, and IPText() gives no address for them.
        // SetIPText() would have filled the fourth with 0, and the save would have passed.
        input<TIPEdit>(QStringLiteral("P0"))->setText(QStringLiteral("10.0.1"));
        save();
        QVERIFY(refused());
        QVERIFY(marked(input(QStringLiteral("P0"))));
    }

    void choiceThroughTheSelectionDialog()
    {
        QVERIFY(open(QStringLiteral("Рубеж")));
        auto *Link = input<QLabel>(QStringLiteral("P0"));
        // Sends the link's own signal, so the test does not depend on where the link is drawn in
        // the label.
        emit Link->linkActivated(QStringLiteral("0"));
        TSelectDialog *D = SelectDialog;
        QVERIFY(D);
        QVERIFY(ScreenShadow);
        // The dialog belongs to the edit area and not to the editor, so it lies over the editor as
        // a card.
        QCOMPARE(D->parentWidget(), Rig->Screen.EditArea());
        QList<QRadioButton *> Entries = D->findChildren<QRadioButton *>();
        QCOMPARE(Entries.size(), 4);
        QVERIFY(Entries.at(1)->isChecked());
        // A second link while the dialog is open does nothing.
        emit Link->linkActivated(QStringLiteral("0"));
        QCOMPARE(SelectDialog, D);

        // Aimed at the left end of the entry, where the radio mark is, at half its height.
        QTest::mouseClick(Entries.at(2), Qt::LeftButton, {}, QPoint(6, Entries.at(2)->height() / 2));
        FlushDeletions();
        QCOMPARE(SelectDialog, nullptr);
        QCOMPARE(ScreenShadow, nullptr);
        QCOMPARE(plain(Link->text()), QStringLiteral("Внутренняя"));
        // Nothing goes to the device before Save.
        QCOMPARE(writes(), QStringList());
        save();
        QVERIFY(saved());
        QCOMPARE(writes(), QStringList{QStringLiteral("BRD=2")});
    }

    // Going back while the card is open must take down the card and its shadow along with the
    // editor, and must not count as choosing an entry.
    void leavingClosesTheDialog()
    {
        QVERIFY(open(QStringLiteral("Рубеж")));
        emit input<QLabel>(QStringLiteral("P0"))->linkActivated(QStringLiteral("0"));
        QVERIFY(SelectDialog);
        Rig->Screen.OnBack();
        FlushDeletions();
        QCOMPARE(SelectDialog, nullptr);
        QCOMPARE(ScreenShadow, nullptr);
        QCOMPARE(page(), int(TParamsWidget::TreePage));
        QCOMPARE(writes(), QStringList());
    }

    // Erasing and binding are two steps on the same value. The erase waits in the editor until the
    // bind button saves it, so the device clears the old sensor before the form for a new one
    // opens.
    void eraseThenBindWritesZeroFirst()
    {
        QVERIFY(open(QStringLiteral("Зона 1")));
        auto *Erase = input<QPushButton>(QStringLiteral("P1"));
        auto *Params = input<QPushButton>(QStringLiteral("SPARAMP1"));
        QVERIFY(Erase->isEnabled());
        QVERIFY(Params->isEnabled());
        // The button keeps the bare serial as its data; the caption shows the same number as
        // 123-4567.
        QCOMPARE(Erase->property("PropParamData").toString(), QStringLiteral("1234567"));

        // Set up before the click, since the click does not return until the box has been
        // answered.
        WhenMessageBoxShown([](QMessageBox *Box) {
            QCOMPARE(Box->text(), QStringLiteral("Удалить привязку?"));
            MessageBoxButton(Box, QStringLiteral("Да"))->click();
        });
        QTest::mouseClick(Erase, Qt::LeftButton);
        QVERIFY(!Erase->isEnabled());
        QVERIFY(!Params->isEnabled());
        QCOMPARE(writes(), QStringList());

        QStringList WrittenBeforeOpen;
        // The writes are copied at the moment the form is asked for. Read after the click, they
        // would be the same even if the zero had gone out too late.
        connect(editor(), &TParamEdit::SignStartWaitForm, this, [&] { WrittenBeforeOpen = writes(); });
        QTest::mouseClick(VisibleButton(editor(), QStringLiteral("Привязать")), Qt::LeftButton);
        QCOMPARE(WrittenBeforeOpen, QStringList{QStringLiteral("ZSN-1=0")});
        QCOMPARE(page(), int(TParamsWidget::WaitLinkPage));
        QCOMPARE(LabelTexts(Rig->Screen.WaitLinkScreen()).value(0),
                 QStringLiteral("<U><FONT COLOR=#00A000>Привязка радиодатчика к зоне 1"));
        FlushDeletions();
        // Once the pending deletions have run, the editor that was left must hold no inputs any
        // more.
        QVERIFY(editor()->EditItems().isEmpty());
    }

    // The later save proves that nothing was changed behind the enabled button: an erase
    // remembered in spite of the refusal would be written here.
    void eraseAnsweredNoKeepsTheBinding()
    {
        QVERIFY(open(QStringLiteral("Зона 1")));
        auto *Erase = input<QPushButton>(QStringLiteral("P1"));
        WhenMessageBoxShown([](QMessageBox *Box) { MessageBoxButton(Box, QStringLiteral("Нет"))->click(); });
        QTest::mouseClick(Erase, Qt::LeftButton);
        QVERIFY(Erase->isEnabled());
        save();
        QVERIFY(saved());
        QCOMPARE(writes(), QStringList());
    }

    void bindingArrivingAfterTheEditorOpened()
    {
        // The zone is ready before its sensor's value is there.
        Rig->Device.HeldNames.insert(QStringLiteral("ZSN-1"));
        // Opening must not wait for the held value. Until it comes, the zone is treated as having
        // no sensor, and its erase button stays disabled.
        QVERIFY(open(QStringLiteral("Зона 1")));
        auto *Erase = input<QPushButton>(QStringLiteral("P1"));
        QVERIFY(!Erase->isEnabled());
        Rig->Device.Release();
        // The released answer may need the event loop, so the state is polled and not checked
        // once. The button and its data must be updated in the editor already open.
        QTRY_VERIFY(Erase->isEnabled());
        QVERIFY(input(QStringLiteral("SPARAMP1"))->isEnabled());
        QCOMPARE(Erase->property("PropParamData").toString(), QStringLiteral("1234567"));
    }

    // The mapped string is a code, a space and a number, and the number may be empty when the code
    // carries its own after a hyphen.
    void bindButtonsCodes_data()
    {
        QTest::addColumn<QString>("mapped");
        QTest::addColumn<QString>("title");
        QTest::newRow("code and number") << "UTS 5" << "<U><FONT COLOR=#00A000>Привязка брелока пользователя 5.";
        QTest::newRow("number in the code") << "UKF-0 " << "<U><FONT COLOR=#00A000>Привязка электронного ключа установщика.";
        // The 0 inside the code is used and the 7 is ignored, so the title is the installer's and
        // not that of user 7.
        QTest::newRow("code's number wins") << "UKF-0 7" << "<U><FONT COLOR=#00A000>Привязка электронного ключа установщика.";
    }
    void bindButtonsCodes()
    {
        QFETCH(QString, mapped);
        // Any row would do: the string is handed to the slot directly, and only an open editor is
        // needed to leave from.
        QVERIFY(open(QStringLiteral("Задержка")));
        editor()->OnMappedButtonString(mapped);
        QCOMPARE(page(), int(TParamsWidget::WaitLinkPage));
        QTEST(LabelTexts(Rig->Screen.WaitLinkScreen()).value(0), "title");
    }

    // A bind button saves the editor first and goes on only if that worked. With 99 refused as a
    // partition, the error sounds, the editor stays and no form is filled.
    void bindAfterFailedSaveOpensNothing()
    {
        QVERIFY(open(QStringLiteral("Зона 2")));
        QVERIFY(!input(QStringLiteral("P1"))->isEnabled());
        QVERIFY(!input(QStringLiteral("SPARAMP1"))->isEnabled());
        QVERIFY(open(QStringLiteral("Пользователь")));
        typeInto(input<QLineEdit>(QStringLiteral("P1")), QStringLiteral("99"));
        Rig->Recorder->Played.clear();
        QTest::mouseClick(VisibleButton(editor(), QStringLiteral("Привязать")), Qt::LeftButton);
        QCOMPARE(Rig->Recorder->Played.value(0), int(TSound::Error));
        QCOMPARE(page(), int(TParamsWidget::EditPage));
        // The waiting screen has no label yet, so the lookup falls back to an empty string.
        QCOMPARE(LabelTexts(Rig->Screen.WaitLinkScreen()).value(0), QString());
    }

    void boundSensorCaptionShowsItsSerial_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("caption");
        QTest::newRow("bound") << "Зона 1" << "Радиодатчик: сн 123-4567";
        QTest::newRow("none") << "Зона 2" << "Радиодатчик: Нет";
    }
    // Captions are compared as plain text with runs of white space folded, so line breaks and
    // padding in the markup do not matter. On failure the message lists the captions that were
    // found.
    void boundSensorCaptionShowsItsSerial()
    {
        QFETCH(QString, zone);
        QFETCH(QString, caption);
        QVERIFY(open(zone));
        QStringList Captions;
        for (const QLabel *L : editor()->findChildren<QLabel *>())
            Captions << plain(L->text()).simplified();
        QVERIFY2(Captions.contains(caption), qPrintable(Captions.join(QLatin1Char('|'))));
    }

    void switchesOfASetReadAsPhrases()
    {
        // The built-in Pelkan schema: the events sent to the monitoring station.
        Rig.reset();
        // The old rig is dropped before this line, because the assignment alone would build the
        // new one while the old still existed.
        Rig = std::make_unique<TParamsRig>(SchemaResourcePath(DvcModel::Pelkan),
                                           QHash<QString, QString>{{QStringLiteral("CFT"), QStringLiteral("3")}});
        QVERIFY(open(QStringList{QStringLiteral("Связь"), QStringLiteral("Передавать на пульт")}));
        QStringList Captions;
        for (const TAppleSwitch *S : editor()->findChildren<TAppleSwitch *>())
            Captions << S->accessibleName();
        // Each name joins the row's caption with the bit's own, in lower case, so a switch makes
        // sense when it is read without its surroundings. The order is that of the bits.
        QCOMPARE(Captions, (QStringList{QStringLiteral("Передавать на пульт тревоги"),
                                        QStringLiteral("Передавать на пульт постановка и снятие"),
                                        QStringLiteral("Передавать на пульт неисправности"),
                                        QStringLiteral("Передавать на пульт восстановления"),
                                        QStringLiteral("Передавать на пульт тесты")}));
    }

    // With no sensor the caption must say so and not stay blank. The row's value is only shown, so
    // saving closes the editor and sends nothing.
    void thermoCaptionNamesNoSensor()
    {
        QVERIFY(open(QStringLiteral("Термодатчик")));
        bool Found = false;
        for (const QLabel *L : editor()->findChildren<QLabel *>())
            Found = Found || plain(L->text()) == QStringLiteral("Датчик: Нет");
        QVERIFY(Found);
        save();
        QVERIFY(saved());
        QCOMPARE(writes(), QStringList());
    }

    // The row mixes a switch with buttons that hold no value. The save must pass over the buttons
    // and still send the switch.
    void wifiButtonDoesNotStopTheSave()
    {
        QVERIFY(open(QStringLiteral("WiFi")));
        input<TAppleSwitch>(QStringLiteral("P0"))->SetOn(false);
        save();
        QVERIFY(saved());
        QCOMPARE(writes(), QStringList{QStringLiteral("NAU=0")});
    }

    // Unlike a bind button, this one leaves without saving: the switch was turned off, yet nothing
    // is written.
    void wifiNetworksSaveNothing()
    {
        QVERIFY(open(QStringLiteral("WiFi")));
        input<TAppleSwitch>(QStringLiteral("P0"))->SetOn(false);
        QTest::mouseClick(input<QPushButton>(QStringLiteral("BtNetsWiFi")), Qt::LeftButton);
        QCOMPARE(page(), int(TParamsWidget::WiFiPage));
        QVERIFY(Rig->Screen.WiFiScreen()->Model()->IsActive());
        QCOMPARE(writes(), QStringList());
    }

    void wifiClearAndWps()
    {
        QVERIFY(open(QStringLiteral("WiFi")));
        // These buttons send commands and not parameter values, so they are watched through the
        // signal; writes() would not show them.
        QSignalSpy Sent(editor(), &TParamEdit::SignSendCmd);
        WhenMessageBoxShown([](QMessageBox *Box) { MessageBoxButton(Box, QStringLiteral("Нет"))->click(); });
        QTest::mouseClick(input<QPushButton>(QStringLiteral("BtClearWiFi")), Qt::LeftButton);
        QCOMPARE(Sent.count(), 0);
        WhenMessageBoxShown([](QMessageBox *Box) {
            QVERIFY(Box->text().startsWith(QStringLiteral("Все ранее установленные")));
            MessageBoxButton(Box, QStringLiteral("Да"))->click();
        });
        QTest::mouseClick(input<QPushButton>(QStringLiteral("BtClearWiFi")), Qt::LeftButton);
        QCOMPARE(Sent.count(), 1);
        QCOMPARE(Sent.at(0).at(0).value<TCmdData>().Cmd, QStringLiteral("NC"));

        QString WpsText;
        QString WpsButton;
        WhenMessageBoxShown([&](QMessageBox *Box) {
            WpsText = Box->text();
            // The ampersand only marks the shortcut letter and is not seen by the user, so it is
            // removed before the caption is compared with the text.
            WpsButton = Box->button(QMessageBox::Ok)->text().remove(QLatin1Char('&'));
            Box->button(QMessageBox::Ok)->click();
        });
        QTest::mouseClick(input<QPushButton>(QStringLiteral("BtWPSWiFi")), Qt::LeftButton);
        // The text names the button as the button reads.
        QCOMPARE(WpsText, QStringLiteral("Включите режим WPS на WiFi роутере и нажмите OK"));
        QVERIFY2(WpsText.endsWith(QStringLiteral("нажмите ") + WpsButton), qPrintable(WpsButton));
        QCOMPARE(Sent.count(), 2);
        QCOMPARE(Sent.at(1).at(0).value<TCmdData>().Cmd, QStringLiteral("NW"));
        // After the command the screen moves on to the page that waits for the connection, with
        // that single line on it.
        QCOMPARE(page(), int(TParamsWidget::PollsPage));
        QCOMPARE(LabelTexts(Rig->Screen.PollsScreen()), QStringList{QStringLiteral("Ожидание подключения...")});
    }

    // A file shown in the device's place: what needs the live device is there, disabled,
    // saying why; the values are edited and saved as on a device.
    void withoutADeviceBindingAndWiFiSayWhy()
    {
        TVirtualDevice File(DvcModel::Pelkan, QString());
        // With a virtual device attached the hub has no live one, and rows opened from here on
        // must show it.
        Rig->Hub.AttachVirtual(&File);
        const QString Reason = QStringLiteral("Нужен подключённый прибор");
        QVERIFY(open(QStringLiteral("Зона 1")));
        QAbstractButton *Bind = VisibleButton(editor(), QStringLiteral("Привязать"));
        auto *Params = input<QPushButton>(QStringLiteral("SPARAMP1"));
        QVERIFY(!Bind->isEnabled());
        QCOMPARE(Bind->toolTip(), Reason);
        QCOMPARE(Bind->accessibleDescription(), Reason);
        // Bound, yet its parameters are the device's to tell.
        QVERIFY(!Params->isEnabled());
        QCOMPARE(Params->toolTip(), Reason);
        // Erasing is an edit of the value: it stays.
        QVERIFY(input(QStringLiteral("P1"))->isEnabled());
        auto *Why = editor()->findChild<QLabel *>(QStringLiteral("LiveOnlyReason"));
        QVERIFY(Why && Why->isVisible());
        QCOMPARE(plain(Why->text()), Reason);
        QSignalSpy Forms(editor(), &TParamEdit::SignStartWaitForm);
        // A disabled button must swallow the click, so no form is asked for.
        QTest::mouseClick(Bind, Qt::LeftButton);
        QCOMPARE(Forms.count(), 0);
        // Even asked for directly, no form that needs the device opens.
        Rig->Screen.OnStartWaitForm(QStringLiteral("UKF"), QStringLiteral("1"));
        // The screen refuses by itself and does not rely on the button being disabled, since the
        // form can be asked for from elsewhere.
        QCOMPARE(page(), int(TParamsWidget::EditPage));

        QVERIFY(open(QStringLiteral("WiFi")));
        for (const char *Name : {"BtClearWiFi", "BtNetsWiFi", "BtWPSWiFi"}) {
            auto *B = input<QPushButton>(QLatin1String(Name));
            QVERIFY2(B && !B->isEnabled() && B->toolTip() == Reason, Name);
        }
        // The three buttons are disabled for want of a device, but the value beside them can still
        // be changed and saved.
        input<TAppleSwitch>(QStringLiteral("P0"))->SetOn(false);
        save();
        QVERIFY(saved());
        QCOMPARE(writes(), QStringList{QStringLiteral("NAU=0")});

        // A device again: everything is there as before.
        Rig->Hub.AttachVirtual(nullptr);
        QVERIFY(open(QStringLiteral("Зона 1")));
        QVERIFY(VisibleButton(editor(), QStringLiteral("Привязать"))->isEnabled());
        QVERIFY(input(QStringLiteral("SPARAMP1"))->isEnabled());
        // Labels of the editor opened earlier may still be waiting for deletion and would be
        // found, so they are removed before the search.
        FlushDeletions();
        QVERIFY(!editor()->findChild<QLabel *>(QStringLiteral("LiveOnlyReason")));
    }

    // The row is opened a second time to show that the typed name is gone from the editor too and
    // was not kept for the next opening.
    void backDiscardsWhatWasNotSaved()
    {
        QVERIFY(open(QStringLiteral("Название")));
        typeInto(input<QLineEdit>(QStringLiteral("P0")), QStringLiteral("Новое"));
        Rig->Screen.OnBack();
        QCOMPARE(page(), int(TParamsWidget::TreePage));
        QCOMPARE(writes(), QStringList());
        QVERIFY(open(QStringLiteral("Название")));
        QCOMPARE(input<QLineEdit>(QStringLiteral("P0"))->text(), QStringLiteral("Склад"));
    }
};

QTEST_MAIN(TestParamEdit)
#include "tst_paramedit.moc"
