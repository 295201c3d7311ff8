// The catalogue tables: known codes, the defaults for unknown ones, and the text forms.
#include "link/LinkTypes.h"
#include "model/Catalogues.h"

#include <QtTest>

// Qt Test pairs a slot X with X_data: the data slot builds a table, then X runs once per row and
// fetches the columns by name. The lookups are called directly with no shared state, so rows and
// slots can be reordered freely. The class is declared in a .cpp file, which is why the .moc file
// has to be included at the end.
class TCataloguesTest : public QObject {
    Q_OBJECT
private slots:
    void deviceNames_data()
    {
        // A value streamed into a row must have exactly the type of its column, or the test
        // aborts. Hence the u suffix below: a plain 0 is an int and does not fit an unsigned
        // column.
        QTest::addColumn<unsigned>("code");
        QTest::addColumn<QString>("latin");
        QTest::addColumn<QString>("full");
        QTest::newRow("none") << 0u << QStringLiteral("Unknown") << QStringLiteral("Неизвестное устройство");
        QTest::newRow("Ramsel") << 1u << QStringLiteral("Ramsel") << QStringLiteral("УОО Рамсел");
        QTest::newRow("Tivor-II") << 2u << QStringLiteral("Tivor-II") << QStringLiteral("Коммуникатор Тивор-II");
        QTest::newRow("Nemba-III") << 3u << QStringLiteral("Nemba-III") << QStringLiteral("МТК Немба-III");
        QTest::newRow("Pelkan") << 4u << QStringLiteral("Pelkan") << QStringLiteral("УОО Пелкан");
        // 5 is the first code after the last known one, and 0xFFFFFFFF would be -1 if the code
        // were handled as signed. Both must give the same pair of names as code 0.
        QTest::newRow("5") << 5u << QStringLiteral("Unknown") << QStringLiteral("Неизвестное устройство");
        QTest::newRow("huge") << 0xFFFFFFFFu << QStringLiteral("Unknown") << QStringLiteral("Неизвестное устройство");
    }
    void deviceNames()
    {
        QFETCH(unsigned, code);
        QFETCH(QString, latin);
        QFETCH(QString, full);
        QCOMPARE(DeviceLatinName(code), latin);
        QCOMPARE(DeviceFullName(code), full);
    }

    // The first word must equal a known Latin name in full. The second word is handed back whether
    // or not the first one was recognised, so "ramsel 1.0" gives None together with "1.0".
    void deviceTypeFromName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("second");
        // The DvcModel constants go into an int column without a cast, so they have to be plain
        // int; turning them into an enum would make these rows abort.
        QTest::newRow("Pelkan") << QStringLiteral("Pelkan 1.23") << DvcModel::Pelkan << QStringLiteral("1.23");
        QTest::newRow("Ramsel") << QStringLiteral("Ramsel 1.0") << DvcModel::Ramsel << QStringLiteral("1.0");
        QTest::newRow("Nemba-III alone") << QStringLiteral("Nemba-III") << DvcModel::NembaIII << QString();
        QTest::newRow("case matters") << QStringLiteral("ramsel 1.0") << DvcModel::None << QStringLiteral("1.0");
        // Leading blanks and runs of blanks must not count as empty words, or the second word here
        // would come back empty or as the device name instead of 2.05.
        QTest::newRow("extra blanks") << QStringLiteral("  Tivor-II   2.05") << DvcModel::TivorII << QStringLiteral("2.05");
        QTest::newRow("third word ignored") << QStringLiteral("Pelkan 2.1 beta") << DvcModel::Pelkan << QStringLiteral("2.1");
        // "Tivor" is only the beginning of "Tivor-II", and "XRamsel" in the next row contains a
        // known name. Neither may match, which rules out a search by prefix or substring.
        QTest::newRow("prefix only") << QStringLiteral("Tivor 2.05") << DvcModel::None << QStringLiteral("2.05");
        QTest::newRow("name inside a word") << QStringLiteral("XRamsel 1") << DvcModel::None << QStringLiteral("1");
        QTest::newRow("empty") << QString() << DvcModel::None << QString();
        QTest::newRow("blanks only") << QStringLiteral("   ") << DvcModel::None << QString();
    }
    void deviceTypeFromName()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(QString, second);
        // The output starts with a value that no row expects. Rows without a second word, such as
        // "Nemba-III" or blanks only, therefore pass only if the function clears the string rather
        // than leaving it untouched.
        QString Second = QStringLiteral("stale");
        QCOMPARE(DeviceTypeFromName(text, &Second), type);
        // QString treats null and empty as equal, so a row expecting QString() accepts either.
        QCOMPARE(Second, second);
        // The output argument may be omitted, and the type found must not depend on it.
        QCOMPARE(DeviceTypeFromName(text), type);
    }

    void linkName_data()
    {
        QTest::addColumn<int>("link");
        QTest::addColumn<QString>("text");
        // The cast is needed because the column is int and an enum value would be rejected as
        // another type. The literals 3 and -1 below are int already.
        QTest::newRow("auto") << int(DvcLinkAuto) << QStringLiteral("Автоматически");
        QTest::newRow("bt") << int(DvcLinkBT) << QStringLiteral("Bluetooth");
        QTest::newRow("usb") << int(DvcLinkUSB) << QStringLiteral("USB");
        // Values on either side of the known range give an empty text, not a word for "unknown" as
        // the device and sensor names do.
        QTest::newRow("3") << 3 << QString();
        QTest::newRow("-1") << -1 << QString();
    }
    void linkName()
    {
        QFETCH(int, link);
        QFETCH(QString, text);
        QCOMPARE(LinkName(link), text);
    }

    void radioSensorName_data()
    {
        QTest::addColumn<unsigned>("model");
        QTest::addColumn<QString>("text");
        // The known models are not contiguous: 1 to 3, 16 to 19, and 80. The rows 0, 4 and 20
        // probe the edges of the first two runs, where a lookup by plain index or range would go
        // wrong.
        QTest::newRow("1") << 1u << QStringLiteral("Вилта");
        QTest::newRow("2") << 2u << QStringLiteral("Рамсел");
        QTest::newRow("3") << 3u << QStringLiteral("Пелкан");
        QTest::newRow("16") << 16u << QStringLiteral("Дорин");
        QTest::newRow("17") << 17u << QStringLiteral("Сагил");
        QTest::newRow("18") << 18u << QStringLiteral("Хамир");
        QTest::newRow("19") << 19u << QStringLiteral("Ортен");
        QTest::newRow("80") << 80u << QStringLiteral("Рамсел-Е");
        QTest::newRow("0") << 0u << QStringLiteral("Неизвестно");
        QTest::newRow("4") << 4u << QStringLiteral("Неизвестно");
        QTest::newRow("20") << 20u << QStringLiteral("Неизвестно");
    }
    void radioSensorName()
    {
        QFETCH(unsigned, model);
        QFETCH(QString, text);
        QCOMPARE(RadioSensorName(model), text);
    }

    void sensorSerialText_data()
    {
        QTest::addColumn<unsigned>("number");
        QTest::addColumn<QString>("text");
        // The last four decimal digits go after the dash and the rest before it, padded with zeros
        // to at least three: 1230045 / 10000 = 123, remainder 45, hence 123-0045.
        QTest::newRow("1230045") << 1230045u << QStringLiteral("123-0045");
        QTest::newRow("45") << 45u << QStringLiteral("000-0045");
        QTest::newRow("0") << 0u << QStringLiteral("000-0000");
        // Three digits is a minimum width, not a limit: 1234 stays whole on the left. The largest
        // value, 4294967295, gives 429496-7295 and would come out negative if formatted as signed.
        QTest::newRow("12345678") << 12345678u << QStringLiteral("1234-5678");
        QTest::newRow("max") << 0xFFFFFFFFu << QStringLiteral("429496-7295");
    }
    void sensorSerialText()
    {
        QFETCH(unsigned, number);
        QFETCH(QString, text);
        QCOMPARE(SensorSerialText(number), text);
    }

    void thermoSensorName_data()
    {
        QTest::addColumn<quint64>("code");
        QTest::addColumn<QString>("text");
        // The lowest byte selects the family name, the next six bytes are printed as twelve hex
        // digits, and the top byte is dropped. Here 0x28 gives DS1820, 0000000012AB is the number,
        // and C5 does not appear.
        QTest::newRow("DS1820, CRC ignored") << Q_UINT64_C(0xC50000000012AB28) << QStringLiteral("DS1820 0000000012AB");
        QTest::newRow("DS1990") << Q_UINT64_C(0x00FEDCBA98765401) << QStringLiteral("DS1990 FEDCBA987654");
        QTest::newRow("DS1822") << Q_UINT64_C(0xFF00000000000122) << QStringLiteral("DS1822 000000000001");
        // An unlisted family, here 0x10, replaces only the name; the number is still shown so that
        // the sensor can be told apart.
        QTest::newRow("unknown family") << Q_UINT64_C(0x0000A1B2C3D4E510) << QStringLiteral("Неизв. 00A1B2C3D4E5");
        QTest::newRow("zero") << Q_UINT64_C(0) << QStringLiteral("Неизв. 000000000000");
    }
    void thermoSensorName()
    {
        QFETCH(quint64, code);
        QFETCH(QString, text);
        QCOMPARE(ThermoSensorName(code), text);
    }

    void errorText_data()
    {
        QTest::addColumn<unsigned>("code");
        QTest::addColumn<QString>("text");
        const QString Unknown = QStringLiteral("Неизвестная ошибка");
        // Zero stands for no error and gives an empty text, unlike the unlisted codes, which get
        // the Unknown text.
        QTest::newRow("0") << 0u << QString();
        QTest::newRow("1") << 1u << QStringLiteral("Ошибка формата");
        QTest::newRow("2") << 2u << QStringLiteral("Неверный параметр");
        QTest::newRow("3") << 3u << QStringLiteral("Недопустимое значение");
        QTest::newRow("4") << 4u << QStringLiteral("Ошибка вычисления");
        QTest::newRow("5") << 5u << QStringLiteral("Неверная длинна");
        QTest::newRow("6") << 6u << QStringLiteral("Ошибка шифрования");
        QTest::newRow("7") << 7u << QStringLiteral("Должно быть зашифровано");
        // 8 and 19 are the two ends of the gap between the known runs 1 to 7 and 20 to 24; 25 and
        // 108 check the first code after a run in the same way.
        QTest::newRow("8") << 8u << Unknown;
        QTest::newRow("19") << 19u << Unknown;
        QTest::newRow("20") << 20u << QStringLiteral("Не разрешено");
        QTest::newRow("21") << 21u << QStringLiteral("Занят");
        QTest::newRow("22") << 22u << QStringLiteral("Недопустимая команда");
        QTest::newRow("23") << 23u << QStringLiteral("Датчик не в режиме привязки");
        QTest::newRow("24") << 24u << QStringLiteral("Ошибка при выполнении операции");
        QTest::newRow("25") << 25u << Unknown;
        QTest::newRow("unspecified") << unsigned(DvcErr::Unspecified) << Unknown;
        // The tag is only a label in the test output; the code looked up is the value of the
        // constant, cast to match the unsigned column.
        QTest::newRow("100") << unsigned(LinkErr::NoReply) << QStringLiteral("Устройство отключено");
        QTest::newRow("101") << unsigned(LinkErr::TimeOut) << QStringLiteral("Истекло время");
        QTest::newRow("102") << 102u << QStringLiteral("Превышена длинна");
        QTest::newRow("103") << 103u << QStringLiteral("Неверный ответ");
        QTest::newRow("104") << unsigned(LinkErr::Decrypt) << QStringLiteral("Ошибка дешифрования");
        QTest::newRow("105") << 105u << QStringLiteral("Неизвестная команда");
        QTest::newRow("106") << unsigned(LinkErr::BadValue) << QStringLiteral("Недопустимое значение");
        QTest::newRow("107") << unsigned(LinkErr::WriteFailed) << QStringLiteral("Ошибка записи");
        QTest::newRow("108") << 108u << Unknown;
    }
    void errorText()
    {
        QFETCH(unsigned, code);
        QFETCH(QString, text);
        // The comparison is exact to the letter, so a change of wording in the catalogue has to be
        // made in the table above too.
        QCOMPARE(ErrorText(code), text);
    }
};

// No application object is created, which is enough because nothing here waits for events or
// signals.
QTEST_APPLESS_MAIN(TCataloguesTest)
#include "tst_catalogues.moc"
