// Value conversions between the device, the model, the tree rows and the editor inputs.
#include "link/LinkTypes.h"
#include "model/ParamEditItem.h"
#include "model/ValueCodecs.h"

#include <QtTest>

#include <memory>

namespace {

// The position in the list is the number the device holds: 0 is "Нет", 1 is "Да". Swapping the two
// texts would turn round what the switch and choice tests expect.
const QStringList kNoYes = {QStringLiteral("Нет"), QStringLiteral("Да")};
const QStringList kNoOn = {QStringLiteral("Нет"), QStringLiteral("Вкл")};

// Builds a node with no parent, items, elements or limits set, so a test fills in whatever else
// its case depends on. The caller owns the node. The state is Valid unless given, because the
// other states can hide the value.
std::unique_ptr<TParamNode> makeNode(int Type, quint32 Flags, const QString &Value,
                                     int State = Valid)
{
    auto N = std::make_unique<TParamNode>();
    N->Type = Type;
    N->Flags = Flags;
    N->Value = Value;
    N->State = State;
    N->Name = QStringLiteral("1Value");
    N->USBName = QStringLiteral("XYZ");
    return N;
}

// The editor-side counterpart of makeNode. Items and MaxLen keep their defaults, and tests that
// depend on them set them afterwards. Mind the order of the arguments: limits come before the
// value.
TParamEditItem makeItem(int Kind, quint32 Flags, int Min, int Max, const QString &Value = QString())
{
    TParamEditItem I;
    I.EditKind = Kind;
    I.Flags = Flags;
    I.MinVal = Min;
    I.MaxVal = Max;
    I.Value = Value;
    return I;
}

} // namespace

// Checks each conversion on its own, with hand-built nodes and edit items and no device or model
// behind them. Qt Test pairs a slot with the one of the same name ending in _data and runs it once
// for each row of that table. QFETCH finds a column by its name and type, so a change to an
// addColumn line has to be made in the matching slot too. Several tables are two halves of one
// round trip: decode with encode, and IntEditText with IntFromEditText.
class TValueCodecsTest : public QObject {
    Q_OBJECT
private slots:
    void displayTexts_data();
    void displayTexts();
    void displayOfGroupRowSkipsButtons();
    void decodeReadValue_data();
    void decodeReadValue();
    void encodeWriteValue_data();
    void encodeWriteValue();
    void readFormat_data();
    void readFormat();
    void intEditText_data();
    void intEditText();
    void intFromEditText_data();
    void intFromEditText();
    void editTextRoundTrip_data();
    void editTextRoundTrip();
    void textInputValue_data();
    void textInputValue();
    void filterPhoneInput_data();
    void filterPhoneInput();
    void formatPhone_data();
    void formatPhone();
    void macAndNibbles_data();
    void macAndNibbles();
    void isValidMac_data();
    void isValidMac();
    void itemText_data();
    void itemText();
    void hasOnlyChars_data();
    void hasOnlyChars();
    void unquote_data();
    void unquote();
    void ipFromEditText_data();
    void ipFromEditText();
    void editorValueAssembly();
    void editItemTextRoundTrip();
    void editItemRejectsMalformedText_data();
    void editItemRejectsMalformedText();
    void invalidInputColour();
    void charsDeviceLacks_data();
    void charsDeviceLacks();
};

// The expected list holds one text per line shown. An empty list means that no line is shown at
// all, while a list holding one empty string means one blank line. The rows below keep the two
// apart on purpose.
void TValueCodecsTest::displayTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("elements");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected");

    const QStringList None;
    const QString Plain = QStringLiteral("1Value");
    const QStringList Three = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    const QStringList Six = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                             QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
    const QStringList Two = {QStringLiteral("Отказ тлф"), QStringLiteral("Отказ GPRS")};
    // Wraps a single expected line in a list. The literals hold Cyrillic text, so they go through
    // fromUtf8 explicitly.
    auto Q = [](const char *Text) { return QStringList{QString::fromUtf8(Text)}; };

    // These four rows all hold the value 5, so only the state decides what is shown. A value not
    // read or only requested is covered by the request text, a failed one by the error text, and
    // one being refreshed keeps showing its old value.
    QTest::newRow("not read") << int(Int) << 0u << None << None << Plain << int(NotRead) << "5" << Q("Запрос...");
    QTest::newRow("requested") << int(Int) << 0u << None << None << Plain << int(Requested) << "5" << Q("Запрос...");
    QTest::newRow("failed") << int(Int) << 0u << None << None << Plain << int(Failed) << "5" << Q("Ошибка!");
    QTest::newRow("refreshing keeps value") << int(Int) << 0u << None << None << Plain << int(Refreshing) << "5" << Q("5");

    // A temperature is held with 127 added: 152 shows as 25 and 100 as -27. With ZeroAsNo a stored
    // 0 means no value and is tested before the subtraction; without it the same 0 is a real
    // reading of -127.
    const quint32 TempNo = ViewAsTemp | ZeroAsNo;
    QTest::newRow("temp zero is none") << int(Int) << TempNo << None << None << Plain << int(Valid) << "0" << Q("Нет");
    QTest::newRow("temp 152") << int(Int) << TempNo << None << None << Plain << int(Valid) << "152" << Q("25");
    QTest::newRow("temp 100") << int(Int) << TempNo << None << None << Plain << int(Valid) << "100" << Q("-27");
    QTest::newRow("temp zero without none") << int(Int) << quint32(ViewAsTemp) << None << None << Plain << int(Valid) << "0" << Q("-127");
    // 4660 is 0x1234. The next row shows the fixed width: 175 is 0xAF and is padded with zeros to
    // four upper-case digits.
    QTest::newRow("hex") << int(Int) << quint32(ViewAsHex) << None << None << Plain << int(Valid) << "4660" << Q("1234");
    QTest::newRow("hex pads and upper-cases") << int(Int) << quint32(ViewAsHex) << None << None << Plain << int(Valid) << "175" << Q("00AF");
    // The device holds tens, so 25 is shown as 250. IntFromEditText divides again on the way back.
    QTest::newRow("multi10") << int(Int) << quint32(Multi10) << None << None << Plain << int(Valid) << "25" << Q("250");
    QTest::newRow("auto zero") << int(Int) << quint32(EmptyAsAuto) << None << None << Plain << int(Valid) << "0" << Q("Автоматически");
    // Text that is not a number is shown as 0 and not as an error, because the state is Valid and
    // only the state brings up the error text.
    QTest::newRow("int unreadable is 0") << int(Int) << 0u << None << None << Plain << int(Valid) << "x" << Q("0");
    QTest::newRow("int negative") << int(Int) << 0u << None << None << Plain << int(Valid) << "-48" << Q("-48");

    // With UseSwitch any non-zero number counts as on, so 7 gives the second text although the
    // list has only two.
    QTest::newRow("switch non-zero") << int(Select) << quint32(UseSwitch) << kNoYes << None << Plain << int(Valid) << "7" << Q("Да");
    // Without the switch flag the number is an index, held inside the list: 9 gives the last of
    // three items, -1 the first.
    QTest::newRow("select out of range") << int(Select) << 0u << Three << None << Plain << int(Valid) << "9" << Q("c");
    QTest::newRow("select unreadable") << int(Select) << 0u << Three << None << Plain << int(Valid) << "-1" << Q("a");
    // This number does not fit in 32 bits. It still has to end at the last item, so it must
    // neither wrap round nor be taken for an unreadable 0.
    QTest::newRow("select huge index") << int(Select) << 0u << Three << None << Plain << int(Valid) << "99999999999" << Q("c");
    // With SelAsValue the stored value is the item's text itself and no index lookup takes place.
    QTest::newRow("select as value") << int(Select) << quint32(SelAsValue) << Three << None << Plain << int(Valid) << "b" << Q("b");

    // Zeros are left out entirely and take no blank line, so four stored entries become two lines.
    QTest::newRow("list zero as none") << int(List) << quint32(ZeroAsNo) << None << None << Plain << int(Valid) << "0,123,0,456"
                                       << QStringList{QStringLiteral("123"), QStringLiteral("456")};
    QTest::newRow("list with items") << int(List) << quint32(UseSwitch) << kNoOn << None << Plain << int(Valid) << "1,0,5"
                                     << QStringList{QStringLiteral("Вкл"), QStringLiteral("Нет"), QStringLiteral("Вкл")};
    // An empty list that has item texts shows the first of them, as if it held a single 0. Without
    // item texts it shows one blank line, even with ZeroAsNo, so the row does not lose its value
    // line.
    QTest::newRow("empty list with items") << int(List) << 0u << kNoOn << None << Plain << int(Valid) << "" << Q("Нет");
    QTest::newRow("empty list without items") << int(List) << quint32(ZeroAsNo) << None << None << Plain << int(Valid) << ""
                                              << QStringList{QString()};
    QTest::newRow("list keeps zeros without flag") << int(List) << 0u << None << None << Plain << int(Valid) << "0,7"
                                                   << QStringList{QStringLiteral("0"), QStringLiteral("7")};

    // 5 is binary 101, so bits 0 and 2 are set and the first and third element names are joined on
    // one line. With no bit set there is still one line, a blank one.
    QTest::newRow("bit fields") << int(BitFields) << 0u << None << Six << Plain << int(Valid) << "5" << Q("1, 3");
    QTest::newRow("bit fields none set") << int(BitFields) << 0u << None << Six << Plain << int(Valid) << "0" << QStringList{QString()};
    // Here each element gets its own line, and its bit picks the item text. 2 is binary 10: bit 0
    // is clear and gives "Нет", bit 1 is set and gives "Вкл". The number of elements sets the
    // number of lines, so the next row, which has none, shows nothing whatever its value.
    QTest::newRow("list by bits") << int(ListByBits) << 0u << kNoOn << Two << Plain << int(Valid) << "2"
                                  << QStringList{QStringLiteral("Нет"), QStringLiteral("Вкл")};
    QTest::newRow("list by bits without elements") << int(ListByBits) << 0u << kNoOn << None << Plain << int(Valid) << "3" << QStringList();

    // Both flags together test the order of the checks: an empty password shows the automatic text
    // and not a mask. The mask is four asterisks for a text of six letters, so it does not give
    // away the length.
    const quint32 AutoPwd = EmptyAsAuto | Pwd;
    QTest::newRow("string auto") << int(String) << AutoPwd << None << None << Plain << int(Valid) << "" << Q("Автоматически");
    QTest::newRow("string masked") << int(String) << AutoPwd << None << None << Plain << int(Valid) << "secret" << Q("****");
    QTest::newRow("string plain") << int(String) << 0u << None << None << Plain << int(Valid) << "abc" << Q("abc");
    QTest::newRow("ip") << int(IP) << 0u << None << None << Plain << int(Valid) << "10.0.0.1" << Q("10.0.0.1");

    QTest::newRow("phone grouped") << int(Phone) << 0u << None << None << Plain << int(Valid) << "80001234567" << Q("8(000)123-4567");
    // An empty phone whose name carries a "#" number takes no line, while one with a plain name
    // keeps a blank line. This is why the name is a column of the table.
    QTest::newRow("empty phone instance") << int(Phone) << 0u << None << None << QStringLiteral("Phone#2") << int(Valid) << "" << QStringList();
    QTest::newRow("empty phone") << int(Phone) << 0u << None << None << Plain << int(Valid) << "" << QStringList{QString()};

    QTest::newRow("group") << int(Group) << 0u << None << None << Plain << int(Valid) << "x" << QStringList();
    QTest::newRow("wifi button") << int(ButtonWiFi) << 0u << None << None << Plain << int(Valid) << "x" << QStringList();
}

// Items, elements and name are set after makeNode, which gives every node the same fixed name.
void TValueCodecsTest::displayTexts()
{
    QFETCH(int, type);
    QFETCH(quint32, flags);
    QFETCH(QStringList, items);
    QFETCH(QStringList, elements);
    QFETCH(QString, name);
    QFETCH(int, state);
    QFETCH(QString, value);
    QFETCH(QStringList, expected);

    auto N = makeNode(type, flags, value, state);
    N->Items = items;
    N->ListElements = elements;
    N->Name = name;
    QCOMPARE(DisplayTexts(*N), expected);
}

// A group row shows its children's lines one after another but leaves out children that are drawn
// as buttons. Code that counts lines in a group row has to skip the same children, or its
// positions drift from the texts.
void TValueCodecsTest::displayOfGroupRowSkipsButtons()
{
    TParamNode Row;
    Row.Type = GroupVal;
    // release() gives up the smart pointer's ownership, so the child outlives this lambda and is
    // held by the row's Children. Parent points at the local Row, as it would in a real tree.
    auto add = [&Row](int Type, quint32 Flags, const QString &Value, int State) {
        auto *C = makeNode(Type, Flags, Value, State).release();
        C->Parent = &Row;
        Row.Children.append(C);
    };
    add(Int, 0, QStringLiteral("3"), Valid);
    // A button is told either by one of the three flags or by the ButtonWiFi type. The values 77
    // and 5 are there only to show up in the result if a button were let through.
    add(Int, BtLink, QStringLiteral("77"), Valid);
    add(ButtonWiFi, 0, QString(), NotRead);
    add(Int, BtRSens, QStringLiteral("5"), Valid);
    add(Int, BtTermo, QStringLiteral("5"), Valid);
    // A child still waiting for its answer keeps its place with the request text, so later lines
    // do not move when the answer comes.
    add(Int, 0, QString(), Requested);
    QCOMPARE(DisplayTexts(Row), (QStringList{QStringLiteral("3"), QStringLiteral("Запрос...")}));
}

void TValueCodecsTest::decodeReadValue_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");

    QTest::newRow("quoted string") << int(String) << 0u << "\"abc\"" << "abc";
    // Blanks outside the quotes are trimmed before the quotes are taken off, while blanks inside
    // them belong to the text and stay.
    QTest::newRow("string trimmed") << int(String) << 0u << " \"a b\" " << "a b";
    QTest::newRow("control characters dropped") << int(String) << 0u << "\"a\rb\n\"" << "ab";
    QTest::newRow("ip") << int(IP) << 0u << "192,168,1,5" << "192.168.1.5";
    // Each number is one hex digit, highest first: 1*4096 + 2*256 + 3*16 + 4 = 4660.
    QTest::newRow("nibbles") << int(Int) << quint32(ViewAsHex | SpecHexFmt) << "1,2,3,4" << "4660";
    // One unreadable part spoils the whole answer. The result is empty, not a number made from the
    // parts that could be read.
    QTest::newRow("bad nibble") << int(Int) << quint32(SpecHexFmt) << "1,x,3,4" << "";
    // The device gives only the last three octets, as decimal numbers; 171 is AB. The first three,
    // 00:73:11, are fixed and put in front. Fewer than three numbers, or one above 255, gives an
    // empty result.
    QTest::newRow("mac") << int(MAC) << 0u << "1,2,171" << "00:73:11:01:02:AB";
    QTest::newRow("mac too short") << int(MAC) << 0u << "1,2" << "";
    QTest::newRow("mac octet too big") << int(MAC) << 0u << "1,256,3" << "";
    QTest::newRow("int") << int(Int) << 0u << " 42 " << "42";
    QTest::newRow("list") << int(List) << 0u << "1,0,0,0" << "1,0,0,0";
}

void TValueCodecsTest::decodeReadValue()
{
    QFETCH(int, type);
    QFETCH(quint32, flags);
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    // The node supplies only the type and flags here. Its own value is left empty, so whatever
    // comes out must have been made from the answer.
    const auto N = makeNode(type, flags, QString());
    QCOMPARE(DecodeReadValue(*N, answer), expected);
}

// The limit is a column because it chooses between Byte and Word for plain numbers: 255 still fits
// a byte, 256 does not. A limit of 0 gives Byte.
void TValueCodecsTest::encodeWriteValue_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<int>("maxVal");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("format");

    QTest::newRow("string quoted") << int(String) << 0u << 0 << "abc" << "\"abc\"" << int(CmdFormat::Text);
    // Quotes and control characters inside the text are dropped before the outer quotes are added,
    // so the text cannot end its own quoting early. The "#W X" part stays, as ordinary characters.
    QTest::newRow("string quote and CR dropped") << int(String) << 0u << 0 << "a\"b\r#W X" << "\"ab#W X\"" << int(CmdFormat::Text);
    QTest::newRow("phone quoted") << int(Phone) << 0u << 0 << "70001234567" << "\"70001234567\"" << int(CmdFormat::Text);
    QTest::newRow("ip") << int(IP) << 0u << 0 << "192.168.1.5" << "192,168,1,5" << int(CmdFormat::Address);
    // SpecHexFmt alone asks for the four-part form; the next row leaves ViewAsHex out and is still
    // split.
    QTest::newRow("nibbles") << int(Int) << quint32(ViewAsHex | SpecHexFmt) << 65535 << "4660" << "1,2,3,4" << int(CmdFormat::Word);
    QTest::newRow("nibbles max") << int(Int) << quint32(SpecHexFmt) << 65535 << "65535" << "15,15,15,15" << int(CmdFormat::Word);
    QTest::newRow("mac") << int(MAC) << 0u << 0 << "00:73:11:01:02:AB" << "1,2,171" << int(CmdFormat::Text);
    QTest::newRow("byte int") << int(Int) << 0u << 255 << "12" << "12" << int(CmdFormat::Byte);
    QTest::newRow("word int") << int(Int) << 0u << 256 << "300" << "300" << int(CmdFormat::Word);
    QTest::newRow("select") << int(Select) << 0u << 0 << "2" << "2" << int(CmdFormat::Byte);
    QTest::newRow("list") << int(List) << 0u << 16777215 << "1,2" << "1,2" << int(CmdFormat::Word);
    QTest::newRow("bit mask") << int(BitFields) << 0u << 0 << "5" << "5" << int(CmdFormat::Byte);
}

// The read-back check at the end leaves out bit masks, lists and any row with a "#" in its
// expected text. The "#" marks the row that loses characters on the way out and so cannot come
// back the same. A new row that loses characters needs an exception too.
void TValueCodecsTest::encodeWriteValue()
{
    QFETCH(int, type);
    QFETCH(quint32, flags);
    QFETCH(int, maxVal);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QFETCH(int, format);
    auto N = makeNode(type, flags, value);
    N->MaxVal = maxVal;
    const TDeviceValue D = EncodeWriteValue(*N);
    QCOMPARE(D.Value, expected);
    QCOMPARE(int(D.Format), format);

    // What was written reads back as the same model form.
    if (type != BitFields && type != List && !expected.contains(QLatin1Char('#')))
        QCOMPARE(DecodeReadValue(*N, D.Value), value);
}

void TValueCodecsTest::readFormat_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("maxVal");
    QTest::addColumn<int>("format");
    QTest::newRow("string") << int(String) << 0 << int(CmdFormat::Text);
    QTest::newRow("phone") << int(Phone) << 0 << int(CmdFormat::Text);
    QTest::newRow("ip") << int(IP) << 0 << int(CmdFormat::Address);
    QTest::newRow("int 255") << int(Int) << 255 << int(CmdFormat::Byte);
    QTest::newRow("int 256") << int(Int) << 256 << int(CmdFormat::Word);
    // A MAC address is read as Byte although it is written as Text, so the read and write formats
    // of a type cannot be taken from one another.
    QTest::newRow("mac") << int(MAC) << 0 << int(CmdFormat::Byte);
    QTest::newRow("list by bits") << int(ListByBits) << 0 << int(CmdFormat::Byte);
}

void TValueCodecsTest::readFormat()
{
    QFETCH(int, type);
    QFETCH(int, maxVal);
    QFETCH(int, format);
    auto N = makeNode(type, 0, QString());
    N->MaxVal = maxVal;
    QCOMPARE(int(ReadFormat(*N)), format);
}

// A zero that stands for "none" or "automatic" is given as empty text, with its meaning in the
// placeholder. The placeholder is filled for non-zero values too, so it is ready as soon as the
// user clears the field.
void TValueCodecsTest::intEditText_data()
{
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("placeholder");

    QTest::newRow("zero as none") << quint32(ZeroAsNo) << "0" << "" << "Нет";
    QTest::newRow("zero as none, non-zero") << quint32(ZeroAsNo) << "12" << "12" << "Нет";
    QTest::newRow("auto") << quint32(EmptyAsAuto) << "0" << "" << "Автоматически";
    QTest::newRow("temp") << quint32(ViewAsTemp | ZeroAsNo) << "152" << "25" << "Нет";
    QTest::newRow("temp zero is a temperature") << quint32(ViewAsTemp) << "0" << "-127" << "";
    QTest::newRow("hex") << quint32(ViewAsHex) << "4660" << "1234" << "";
    QTest::newRow("hex zero as none") << quint32(ViewAsHex | ZeroAsNo) << "0" << "" << "Нет";
    QTest::newRow("multi10") << quint32(Multi10) << "25" << "250" << "";
    QTest::newRow("plain") << 0u << "-48" << "-48" << "";
}

void TValueCodecsTest::intEditText()
{
    QFETCH(quint32, flags);
    QFETCH(QString, value);
    QFETCH(QString, text);
    QFETCH(QString, placeholder);
    const TIntEditText E = IntEditText(makeItem(EditKind::Number, flags, 0, 0, value));
    QCOMPARE(E.Text, text);
    QCOMPARE(E.Placeholder, placeholder);
    QVERIFY(E.Enabled);
    // OnlyRead is added to the flags of every row, to show that it disables the field whatever the
    // number format is.
    QVERIFY(!IntEditText(makeItem(EditKind::Number, flags | OnlyRead, 0, 0, value)).Enabled);
}

void TValueCodecsTest::intFromEditText_data()
{
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<int>("minVal");
    QTest::addColumn<int>("maxVal");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // empty: refused

    // Limits are checked on the stored value, not on the typed one. 25 becomes 152; 128 becomes
    // 255 and just fits; 129 would become 256 and is refused.
    const quint32 TempNo = ViewAsTemp | ZeroAsNo;
    QTest::newRow("temp 25") << TempNo << 0 << 255 << "25" << "152";
    QTest::newRow("temp empty") << TempNo << 0 << 255 << "" << "0";
    QTest::newRow("temp -127") << quint32(ViewAsTemp) << 0 << 255 << "-127" << "0";
    QTest::newRow("temp 128") << quint32(ViewAsTemp) << 0 << 255 << "128" << "255";
    QTest::newRow("temp 129") << quint32(ViewAsTemp) << 0 << 255 << "129" << "";
    QTest::newRow("hex ffff") << quint32(ViewAsHex) << 0 << 65535 << "ffff" << "65535";
    // 10000 is read as hex here, which makes 65536, one above the limit.
    QTest::newRow("hex 10000") << quint32(ViewAsHex) << 0 << 65535 << "10000" << "";
    QTest::newRow("hex not hex") << quint32(ViewAsHex) << 0 << 65535 << "12G4" << "";
    // The division drops the remainder: 255 becomes 25 and not 25.5. In the next row 2560 becomes
    // 256, which is above the limit of 255.
    QTest::newRow("multi10") << quint32(Multi10) << 0 << 255 << "255" << "25";
    QTest::newRow("multi10 too big") << quint32(Multi10) << 0 << 255 << "2560" << "";
    QTest::newRow("below min") << 0u << 100 << 999 << "99" << "";
    QTest::newRow("min") << 0u << 100 << 999 << "100" << "100";
    QTest::newRow("max") << 0u << 100 << 999 << "999" << "999";
    QTest::newRow("above max") << 0u << 100 << 999 << "1000" << "";
    // An upper limit of 0 means there is none. The lower limit of 0 still holds, so the next row
    // refuses -1.
    QTest::newRow("no upper limit") << 0u << 0 << 0 << "123456789" << "123456789";
    QTest::newRow("min 0 forbids negatives") << 0u << 0 << 0 << "-1" << "";
    QTest::newRow("negative range") << 0u << -48 << 48 << " -48 " << "-48";
    // Empty text is accepted as 0 only when a flag gives zero a meaning of its own. Text made of
    // blanks alone counts as empty.
    QTest::newRow("empty without none") << 0u << 0 << 10 << "" << "";
    QTest::newRow("auto empty") << quint32(EmptyAsAuto) << 0 << 10 << "  " << "0";
    QTest::newRow("letters") << 0u << 0 << 0 << "12a" << "";
    // A number too large to read is refused, not cut down to a limit, unlike the huge index in the
    // display table, which is moved to the last item.
    QTest::newRow("overflow") << 0u << 0 << 0 << "99999999999999999999" << "";
}

void TValueCodecsTest::intFromEditText()
{
    QFETCH(quint32, flags);
    QFETCH(int, minVal);
    QFETCH(int, maxVal);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(IntFromEditText(makeItem(EditKind::Number, flags, minVal, maxVal), text), expected);
}

void TValueCodecsTest::editTextRoundTrip_data()
{
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<QString>("value");
    QTest::newRow("temp 0") << quint32(ViewAsTemp) << "0";
    // The zero passes through empty text here, and through "-127" in the row before. Both ways
    // must end at the stored 0.
    QTest::newRow("temp 0 as none") << quint32(ViewAsTemp | ZeroAsNo) << "0";
    QTest::newRow("temp 200") << quint32(ViewAsTemp | ZeroAsNo) << "200";
    QTest::newRow("hex 0") << quint32(ViewAsHex) << "0";
    QTest::newRow("hex 4660") << quint32(ViewAsHex) << "4660";
    QTest::newRow("multi10") << quint32(Multi10 | ZeroAsNo) << "25";
}

void TValueCodecsTest::editTextRoundTrip()
{
    // Saving an untouched field writes back the value that was read.
    QFETCH(quint32, flags);
    QFETCH(QString, value);
    // The range is wide enough for every value in the table, so a failure points to the conversion
    // and not to the limits.
    const TParamEditItem I = makeItem(EditKind::Number, flags, 0, 65535, value);
    QCOMPARE(IntFromEditText(I, IntEditText(I).Text), value);
}

void TValueCodecsTest::textInputValue_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<int>("maxLen");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("value");

    // The phone kind removes separators and makes "w" upper-case, but any other letter refuses the
    // whole input. A MaxLen of 0 sets no limit on the length.
    QTest::newRow("phone separators") << EditKind::Phone << 0u << 0 << "+7 (000) 123-45-67" << true << "70001234567";
    QTest::newRow("phone w") << EditKind::Phone << 0u << 0 << "8w123" << true << "8W123";
    QTest::newRow("phone letter") << EditKind::Phone << 0u << 0 << "8a123" << false << "";
    QTest::newRow("phone too long") << EditKind::Phone << 0u << 5 << "123456" << false << "";
    // Blanks at the ends are trimmed before the length is checked: five characters typed, three
    // counted, and a limit of 3 is met.
    QTest::newRow("string max length") << EditKind::Text << 0u << 3 << " abc " << true << "abc";
    QTest::newRow("string too long") << EditKind::Text << 0u << 3 << "abcd" << false << "";
    // The editor refuses a quote or control character outright, while EncodeWriteValue drops it
    // silently. The user gets to know of it here, before the value is on its way.
    QTest::newRow("string quote") << EditKind::Text << 0u << 0 << "a\"b" << false << "";
    QTest::newRow("string control") << EditKind::Text << 0u << 0 << "a\rb" << false << "";
    QTest::newRow("digits") << EditKind::Text << quint32(Digits) << 0 << "0123" << true << "0123";
    QTest::newRow("digits refuses letters") << EditKind::Text << quint32(Digits) << 0 << "12a" << false << "";
    // These are Arabic-Indic digits. Unicode counts them as digits, so a general digit test would
    // let them in; only 0 to 9 may pass.
    QTest::newRow("digits refuses other scripts") << EditKind::Text << quint32(Digits) << 0 << "١٢" << false << "";
    QTest::newRow("phone symbols") << EditKind::Text << quint32(PhoneSyms) << 0 << "12*#W" << true << "12*#W";
    // A text field limited to phone symbols does not change case, so a small "w" is refused here
    // although the phone kind accepts it.
    QTest::newRow("phone symbols case") << EditKind::Text << quint32(PhoneSyms) << 0 << "12w" << false << "";
    QTest::newRow("mac") << EditKind::Mac << 0u << 0 << " 00:73:11:01:02:ab " << true << "00:73:11:01:02:AB";
    QTest::newRow("mac short") << EditKind::Mac << 0u << 0 << "00:73:11:01:02" << false << "";
    // Single-digit octets are padded, blanks around them are removed and letters are made
    // upper-case, so one address has one stored form.
    QTest::newRow("mac made canonical") << EditKind::Mac << 0u << 0 << "0:73:11:1: 2 :ab" << true << "00:73:11:01:02:AB";
    // The first three octets must be the fixed ones. MacToDevice sends only the last three, so any
    // other beginning would be lost without notice.
    QTest::newRow("mac with other fixed octets") << EditKind::Mac << 0u << 0 << "11:22:33:01:02:AB" << false << "";
}

void TValueCodecsTest::textInputValue()
{
    QFETCH(int, kind);
    QFETCH(quint32, flags);
    QFETCH(int, maxLen);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, value);
    TParamEditItem I = makeItem(kind, flags, 0, 0);
    I.MaxLen = maxLen;
    // A marker that no row expects. After a refusal it must still be there, because a caller
    // relies on its old value being left alone.
    QString Out = QStringLiteral("untouched");
    QCOMPARE(TextInputValue(I, text, Out), valid);
    QCOMPARE(Out, valid ? value : QStringLiteral("untouched"));
}

// Separators are removed without an error, while any other foreign character is removed and
// reported. The usable symbols are returned in both cases. A dot does not count as a separator.
void TValueCodecsTest::filterPhoneInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("error");
    QTest::newRow("separators") << "+7 (000) 123-45-67" << "70001234567" << false;
    QTest::newRow("symbols") << "*#w9" << "*#W9" << false;
    QTest::newRow("letter") << "12x3" << "123" << true;
    QTest::newRow("dot") << "1.2" << "12" << true;
    QTest::newRow("empty") << "" << "" << false;
}

void TValueCodecsTest::filterPhoneInput()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(bool, error);
    // Starts as the opposite of what is expected, so the function has to write the flag itself in
    // both cases; leaving it alone would fail.
    bool Error = !error;
    QCOMPARE(FilterPhoneInput(text, &Error), expected);
    QCOMPARE(Error, error);
}

// Grouping works from the right: the last four symbols, the three before them, then three in
// brackets, with the rest left in front. So "+7W80001234567" keeps "+7W8" as its prefix. Seven
// symbols are enough for the dash, and six or fewer stay as they are.
void TValueCodecsTest::formatPhone_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("11 digits") << "80001234567" << "8(000)123-4567";
    QTest::newRow("7 digits") << "1234567" << "123-4567";
    QTest::newRow("6 digits") << "123456" << "123456";
    QTest::newRow("5 digits") << "12345" << "12345";
    QTest::newRow("3 digits") << "123" << "123";
    QTest::newRow("10 digits") << "0001234567" << "(000)123-4567";
    QTest::newRow("14 symbols") << "+7W80001234567" << "+7W8(000)123-4567";
}

void TValueCodecsTest::formatPhone()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(FormatPhone(text), expected);
}

// All four functions turn one text into another, so they share a table and the first column names
// the one to call. A new function needs its own branch in the slot below, because a name that
// matches none of the branches goes to MacToDevice.
void TValueCodecsTest::macAndNibbles_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nibbles") << "NibblesToNumber" << "1,2,3,4" << "4660";
    // Empty parts are skipped and do not count as a zero digit: the digits are 1 and 2, giving
    // 1*16 + 2 = 18.
    QTest::newRow("nibbles blanks and empties") << "NibblesToNumber" << " 1 ,,2" << "18";
    QTest::newRow("nibbles sign") << "NibblesToNumber" << "-1,2" << "";
    QTest::newRow("nibbles empty") << "NibblesToNumber" << "" << "0";
    QTest::newRow("nibbles only commas") << "NibblesToNumber" << ",," << "0";
    // Seventeen hex digits need 68 bits, more than a 64-bit number holds, so the result is empty
    // and not a wrapped number.
    QTest::newRow("nibbles overflow") << "NibblesToNumber" << "15,15,15,15,15,15,15,15,15,15,15,15,15,15,15,15,15" << "";
    QTest::newRow("to nibbles") << "NumberToNibbles" << "4660" << "1,2,3,4";
    QTest::newRow("to nibbles max") << "NumberToNibbles" << "65535" << "15,15,15,15";
    // 65536 is 0x10000. Only the low four hex digits are sent, and they are all zero; keeping a
    // value in range is up to the caller.
    QTest::newRow("to nibbles low 16 bits") << "NumberToNibbles" << "65536" << "0,0,0,0";
    QTest::newRow("mac from device") << "MacFromDevice" << "1,2,171" << "00:73:11:01:02:AB";
    // Parts after the third are ignored, while too few parts or an unreadable one refuse the
    // answer.
    QTest::newRow("mac from device extra parts") << "MacFromDevice" << "1,2,3,4" << "00:73:11:01:02:03";
    QTest::newRow("mac from device not a number") << "MacFromDevice" << "1,b,3" << "";
    QTest::newRow("mac to device") << "MacToDevice" << "00:73:11:01:02:AB" << "1,2,171";
    // An empty field between two colons is skipped before the octets are counted, which leaves the
    // usual six.
    QTest::newRow("mac to device empty field") << "MacToDevice" << "00:73::11:01:02:AB" << "1,2,171";
    QTest::newRow("mac to device short") << "MacToDevice" << "00:73:11:01" << "";
    QTest::newRow("mac to device not hex") << "MacToDevice" << "00:73:11:01:02:XY" << "";
}

void TValueCodecsTest::macAndNibbles()
{
    QFETCH(QString, function);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QString Out;
    if (function == QLatin1String("NibblesToNumber"))
        Out = NibblesToNumber(input);
    else if (function == QLatin1String("NumberToNibbles"))
        Out = NumberToNibbles(input);
    else if (function == QLatin1String("MacFromDevice"))
        Out = MacFromDevice(input);
    else
        Out = MacToDevice(input);
    QCOMPARE(Out, expected);
}

void TValueCodecsTest::isValidMac_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<bool>("valid");
    QTest::newRow("good") << "00:73:11:01:02:AB" << true;
    QTest::newRow("lower case") << "00:73:11:01:02:ab" << true;
    QTest::newRow("five octets") << "00:73:11:01:02" << false;
    QTest::newRow("seven octets") << "00:73:11:01:02:03:04" << false;
    QTest::newRow("octet above FF") << "00:73:11:01:02:100" << false;
    QTest::newRow("not hex") << "00:73:11:01:02:GG" << false;
    // Number parsers commonly accept a leading plus, so reading the octet as hex is not enough of
    // a check; the sign has to be refused separately.
    QTest::newRow("sign") << "00:73:11:01:02:+1" << false;
    QTest::newRow("empty") << "" << false;
}

void TValueCodecsTest::isValidMac()
{
    QFETCH(QString, mac);
    QFETCH(bool, valid);
    QCOMPARE(IsValidMac(mac), valid);
}

// An index outside the list is moved to the nearest end, and an empty list gives empty text.
// DisplayTexts shows the same rule for its select rows.
void TValueCodecsTest::itemText_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("expected");
    const QStringList Three = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("inside") << 1 << Three << "b";
    QTest::newRow("below") << -1 << Three << "a";
    QTest::newRow("above") << 3 << Three << "c";
    QTest::newRow("empty list") << 0 << QStringList() << "";
}

void TValueCodecsTest::itemText()
{
    QFETCH(int, index);
    QFETCH(QStringList, items);
    QFETCH(QString, expected);
    QCOMPARE(ItemText(index, items), expected);
}

void TValueCodecsTest::hasOnlyChars_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("set");
    QTest::addColumn<bool>("expected");
    QTest::newRow("digits") << "0123456789" << CharSet::Digits << true;
    QTest::newRow("digits with blank") << "12 3" << CharSet::Digits << false;
    QTest::newRow("phone syms") << "0123456789W*#" << CharSet::PhoneSyms << true;
    QTest::newRow("phone syms lower w") << "12w" << CharSet::PhoneSyms << false;
    // 7 is not one of the known sets. An unknown set allows no character, so a wrong number
    // refuses input and does not let it all through.
    QTest::newRow("unknown set") << "1" << 7 << false;
}

void TValueCodecsTest::hasOnlyChars()
{
    QFETCH(QString, text);
    QFETCH(int, set);
    QFETCH(bool, expected);
    QCOMPARE(HasOnlyChars(text, set), expected);
}

// At most one quote is taken off each end, and the two ends are handled separately. In the row
// with a lone quote the same character is both first and last, and must be removed only once.
void TValueCodecsTest::unquote_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("both") << "\"abc\"" << "abc";
    QTest::newRow("only one of each") << "\"\"abc\"\"" << "\"abc\"";
    QTest::newRow("leading only") << "\"abc" << "abc";
    QTest::newRow("single quote char") << "\"" << "";
    QTest::newRow("none") << "abc" << "abc";
}

void TValueCodecsTest::unquote()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Unquote(text), expected);
}

void TValueCodecsTest::ipFromEditText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blank") << "___.___.___.___" << "0.0.0.0";
    QTest::newRow("padded") << "10_.0__.0__.1__" << "10.0.0.1";
    QTest::newRow("three groups") << "10_.0__.1__" << "";
    QTest::newRow("above 255") << "256.0__.0__.1__" << "";
    QTest::newRow("letters") << "1a_.0__.0__.1__" << "";
    // A gap between two digits is refused. Closing it up would turn "1_2" into 12, a number the
    // user never typed.
    QTest::newRow("digits split by blank") << "1_2.0__.0__.1__" << "";
}

void TValueCodecsTest::ipFromEditText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(IpFromEditText(text), expected);
}

void TValueCodecsTest::editorValueAssembly()
{
    // The first box is the lowest bit: 1 + 4 = 5. Without any boxes the mask is 0, which is still
    // a value that can be written.
    QCOMPARE(BitMaskValue({true, false, true}), QStringLiteral("5"));
    QCOMPARE(BitMaskValue({}), QStringLiteral("0"));
    QCOMPARE(ListValue({QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}, false),
             QStringLiteral("1,0,0,0"));
    // The second argument chooses the form: the same kind of inputs become a comma list with false
    // and a bit mask with true, here 1 + 4 = 5.
    QCOMPARE(ListValue({QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1")}, true), QStringLiteral("5"));
    QCOMPARE(ListValue({}, true), QStringLiteral("0"));
    // One input without a value makes the whole result empty in both forms, so a half-filled
    // editor does not produce a shortened list or a mask with a bit missing.
    QCOMPARE(ListValue({QStringLiteral("1"), QString()}, false), QString());
    QCOMPARE(ListValue({QString(), QStringLiteral("1")}, true), QString());

    TParamEditItem Choice = makeItem(EditKind::Choice, 0, 0, 0, QStringLiteral("7"));
    Choice.Items = kNoYes;
    QCOMPARE(ChoiceText(Choice), QStringLiteral("Да"));
    QCOMPARE(ChoiceValue(Choice, 1), QStringLiteral("1"));
    // From here the same item works with texts: the stored value is the text shown, and a choice
    // gives back the item's text and not its index.
    Choice.Flags = SelAsValue;
    Choice.Value = QStringLiteral("Нет");
    QCOMPARE(ChoiceText(Choice), QStringLiteral("Нет"));
    QCOMPARE(ChoiceValue(Choice, 1), QStringLiteral("Да"));
    // Choosing outside the list gives nothing, while showing a value outside it moves to the
    // nearest item. A stored 7 can be displayed, but a choice of 5 must not be written.
    QCOMPARE(ChoiceValue(Choice, 5), QString());

    const TParamEditItem Slider = makeItem(EditKind::Number, Multi10 | UseSlider, 0, 255);
    QCOMPARE(SliderScale(Slider), 10);
    // With Multi10 the slider moves in shown units, so position 257 is divided by 10 and its
    // remainder dropped.
    QCOMPARE(SliderValue(Slider, 257), QStringLiteral("25"));
    // Without Multi10 the position is the value itself. 257 is above the item's limit of 255 and
    // still comes back unchanged, so SliderValue does not check the range.
    QCOMPARE(SliderValue(makeItem(EditKind::Number, UseSlider, 0, 255), 257), QStringLiteral("257"));
}

void TValueCodecsTest::editItemTextRoundTrip()
{
    TParamEditItem I;
    I.EditKind = EditKind::Switch;
    I.Label = QStringLiteral("Отказ GPRS");
    I.Items = kNoOn;
    I.Hint = QStringLiteral("&nbsp; Подсказка");
    I.Flags = ListHeader | UseSwitch | Pwd;
    I.MinVal = -20000;
    I.MaxVal = 20000;
    I.MaxLen = 11;
    I.Value = QStringLiteral("1,0");
    // The empty middle element checks that positions survive the trip; dropping it would move "c"
    // to the second place.
    I.Elements = QStringList{QStringLiteral("a"), QString(), QStringLiteral("c")};
    I.NodeKey = QStringLiteral("Zone#5");
    I.GroupKey = QStringLiteral("3NoLinkFault");
    I.USBName = QStringLiteral("M23");

    const QString Text = I.ToText();
    // Twelve carriage returns separate thirteen fields. A field added to the item changes this
    // count and the malformed texts tested below.
    QCOMPARE(Text.count(QLatin1Char('\r')), 12);
    // Flags are the fifth field and are written as a signed 32-bit decimal, although the item
    // holds them unsigned.
    QCOMPARE(Text.section(QLatin1Char('\r'), 4, 4), QString::number(qint32(I.Flags)));

    TParamEditItem R;
    QVERIFY(TParamEditItem::FromText(Text, R));
    QCOMPARE(R.EditKind, I.EditKind);
    QCOMPARE(R.Label, I.Label);
    QCOMPARE(R.Items, I.Items);
    QCOMPARE(R.Hint, I.Hint);
    QCOMPARE(R.Flags, I.Flags);
    QCOMPARE(R.MinVal, I.MinVal);
    QCOMPARE(R.MaxVal, I.MaxVal);
    QCOMPARE(R.MaxLen, I.MaxLen);
    QCOMPARE(R.Value, I.Value);
    QCOMPARE(R.Elements, I.Elements);
    QCOMPARE(R.NodeKey, I.NodeKey);
    QCOMPARE(R.GroupKey, I.GroupKey);
    QCOMPARE(R.USBName, I.USBName);

    // Bit 31 travels as a negative number and comes back.
    I.Flags = 0x80000001u;
    // As a signed number 0x80000001 is written as -2147483647, so the reader has to accept a minus
    // sign and turn it back into the same bits.
    QVERIFY(TParamEditItem::FromText(I.ToText(), R));
    QCOMPARE(R.Flags, 0x80000001u);

    // A carriage return inside a text cannot shift the fields.
    I.Value = QStringLiteral("a\rb");
    // FromText refuses a text with too many fields, so a carriage return written out as it stands
    // would make this call fail.
    QVERIFY(TParamEditItem::FromText(I.ToText(), R));
    QCOMPARE(R.USBName, I.USBName);

    const TParamEditItem Empty;
    QVERIFY(TParamEditItem::FromText(Empty.ToText(), R));
    // Splitting an empty text normally gives one empty piece. Empty lists must come back with no
    // entries, or an item without choices would gain a blank one.
    QVERIFY(R.Items.isEmpty() && R.Elements.isEmpty());
    // An entry that cannot be read is left out and the ones around it are kept, so three texts
    // give two items.
    QCOMPARE(ParseEditItems({Empty.ToText(), QStringLiteral("junk"), I.ToText()}).size(), 2);
}

void TValueCodecsTest::editItemRejectsMalformedText_data()
{
    QTest::addColumn<QString>("text");
    const QString Good = TParamEditItem().ToText();
    // Fields 0 to 11 make twelve, one too few. The next row adds one separator and so has
    // fourteen, one too many.
    QTest::newRow("too few fields") << Good.section(QLatin1Char('\r'), 0, 11);
    QTest::newRow("too many fields") << Good + QLatin1Char('\r');
    QString BadKind = Good;
    // The kind is the first field, so changing the first character of the text spoils it and
    // leaves the field count right.
    BadKind.replace(0, 1, QStringLiteral("x"));
    QTest::newRow("kind not a number") << BadKind;
    QTest::newRow("empty") << QString();
}

void TValueCodecsTest::editItemRejectsMalformedText()
{
    QFETCH(QString, text);
    TParamEditItem R;
    // The label is set beforehand to show that a refused text leaves the target item as it was,
    // with no fields half filled in.
    R.Label = QStringLiteral("kept");
    QVERIFY(!TParamEditItem::FromText(text, R));
    QCOMPARE(R.Label, QStringLiteral("kept"));
}

void TValueCodecsTest::invalidInputColour()
{
    QCOMPARE(InvalidInputColour, QColor(255, 190, 190));
}

void TValueCodecsTest::charsDeviceLacks_data()
{
    QTest::addColumn<int>("Model");
    QTest::addColumn<int>("Link");
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QString>("Lacking");
    // Of all these characters only "é" and "☺" are expected back, in the order they stand in the
    // text. The Cyrillic letters, angle quotes, number sign and long dash must all pass.
    const QString Text = QStringLiteral("Склад «Юг», №2 — café ☺");
    QTest::newRow("Pelkan over USB") << int(DvcModel::Pelkan) << int(DvcLinkUSB) << Text << QStringLiteral("é☺");
    QTest::newRow("Ramsel over Bluetooth") << int(DvcModel::Ramsel) << int(DvcLinkBT) << Text << QStringLiteral("é☺");
    // When the link is not known, the answer is the same as for the narrower character set.
    QTest::newRow("Tivor-II, link not told") << int(DvcModel::TivorII) << int(DvcLinkAuto) << Text << QStringLiteral("é☺");
    QTest::newRow("Nemba-III over USB") << int(DvcModel::NembaIII) << int(DvcLinkUSB) << Text << QStringLiteral("é☺");
    // The same model lacks two characters over USB and none here, so the model and the link have
    // to be looked at together.
    QTest::newRow("Nemba-III over Low Energy") << int(DvcModel::NembaIII) << int(DvcLinkBT) << Text << QString();
    // The plain quote is not reported here. Refusing it is the work of TextInputValue, which
    // checks what may stand in a value and not what the device can show.
    QTest::newRow("Cyrillic, quotes and commas") << int(DvcModel::Pelkan) << int(DvcLinkUSB)
                                                 << QStringLiteral("\"Склад, Ёлка\" №5") << QString();
}

void TValueCodecsTest::charsDeviceLacks()
{
    QFETCH(int, Model);
    QFETCH(int, Link);
    QFETCH(QString, Text);
    QFETCH(QString, Lacking);
    QCOMPARE(CharsDeviceLacks(Model, Link, Text), Lacking);
}

// Runs the tests with a core application, so no display is needed; QColor works without one. The
// include after it brings in the moc output, which a class with Q_OBJECT needs when it is declared
// in a .cpp file.
QTEST_GUILESS_MAIN(TValueCodecsTest)
#include "tst_valuecodecs.moc"
