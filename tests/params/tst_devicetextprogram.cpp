// Cyrillic text through the whole program: a Pelkan zone's name typed in the editor reaches
// the device as typed and reads back so, in clear and encrypted replies, and is recorded so;
// a character the device cannot take is refused with a message before anything is sent.

#include "link/LinkTypes.h"
#include "register/Register.h"
#include "model/ValueCodecs.h"
#include "params/ParamEdit.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/ParamsScreen.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TestScreen.h"
#include "tools/devsim/SimDevice.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

constexpr int kWaitMs = 10000;
const QString kPassword = QStringLiteral("1234");
/// A serial number of its own: the history folder is shared with other tests.
const QString kSerial = QStringLiteral("25077");
const QStringList kZone1{QStringLiteral("Датчики"), QStringLiteral("Зоны охраны"), QStringLiteral("Зона 1")};
const QStringList kZone2{QStringLiteral("Датчики"), QStringLiteral("Зоны охраны"), QStringLiteral("Зона 2")};
/// The editor input of a zone's "Название".
const QString kNameInput = QStringLiteral("P6");

std::shared_ptr<TSimDevice> pelkan(bool EncryptedReplies)
{
    auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, kPassword);
    Device->SetEncryptReplies(EncryptedReplies);
    return Device;
}

void runWith(std::shared_ptr<TSimDevice> Device, const std::function<void()> &Drive)
{
    ProgramRig::Run(ProgramRig::UsbSeams(std::move(Device)), Drive);
}

QLineEdit *nameInput(TParamsWidget &Screen)
{
    return qobject_cast<QLineEdit *>(Screen.Editor()->FindInput(kNameInput));
}

/// Connects the listed device and opens zone 1's editor; its name input, or null.
QLineEdit *openZone1Name(TParamsWidget *&Screen)
{
    Screen = ConnectListedDevice(kPassword, kWaitMs);
    if (!Screen || !OpenRow(*Screen, RowAt(*DvcParamsModel, kZone1), kWaitMs))
        return nullptr;
    return nameInput(*Screen);
}

void typeName(QLineEdit *Name, const QString &Text)
{
    Name->selectAll();
    TypeText(Name, Text);
}

int writesTo(const TSimDevice &Device)
{
    int N = 0;
    for (const QString &F : Device.Requests())
        N += F.startsWith(QLatin1String("W ")) ? 1 : 0;
    return N;
}

} // namespace

class TestDeviceTextProgram : public QObject, TSettingsPerTest {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        QVERIFY(FreshSettings());
    }
    void cleanup() { DropSettings(); }

    void zoneNameReachesTheDeviceAndReadsBack_data()
    {
        QTest::addColumn<bool>("EncryptedReplies");
        QTest::newRow("clear replies") << false;
        QTest::newRow("encrypted replies") << true;
    }

    void zoneNameReachesTheDeviceAndReadsBack()
    {
        QFETCH(bool, EncryptedReplies);
        auto Device = pelkan(EncryptedReplies);
        // Zone 2 was named on the device before: its name ends in a Cyrillic letter.
        Device->SetParam(QStringLiteral("ZNM-2"), QStringLiteral("\"Офис, 2-й этаж\""));
        runWith(Device, [&] {
            TParamsWidget *Screen = nullptr;
            QLineEdit *Name = openZone1Name(Screen);
            QVERIFY(Name);
            typeName(Name, QStringLiteral("Склад"));
            QTest::mouseClick(VisibleButton(Screen->Editor(), QStringLiteral("Сохранить")), Qt::LeftButton);
            QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
            QTRY_COMPARE_WITH_TIMEOUT(Device->Param(QStringLiteral("ZNM-1")), QStringLiteral("\"Склад\""), kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(RowAt(*DvcParamsModel, kZone1).data(WriteMarkRole).toInt(), int(WrittenMark),
                                      kWaitMs);

            // Read from the device: the editor and the summary show the name as it is.
            QVERIFY(OpenRow(*Screen, RowAt(*DvcParamsModel, kZone2), kWaitMs));
            QCOMPARE(nameInput(*Screen)->text(), QStringLiteral("Офис, 2-й этаж"));
            QVERIFY(FrameTexts(Screen->View()->Frame()).join(QLatin1Char('|')).contains(QStringLiteral("Офис, 2-й этаж")));
            QCOMPARE(Device->Mistakes(), QStringList());
        });

        // A new connection reads the name back as the device keeps it.
        runWith(Device, [&] {
            TParamsWidget *Screen = nullptr;
            QLineEdit *Name = openZone1Name(Screen);
            QVERIFY(Name);
            QCOMPARE(Name->text(), QStringLiteral("Склад"));
        });

        // The history holds what the device holds.
        TRegister Kept;
        QVERIFY(Kept.Open(Settings->RegisterPath()));
        QStringList Recorded;
        for (const THistorySession &S : Kept.Sessions(Kept.FindDevice(DvcModel::Pelkan, kSerial)))
            for (const THistoryEntry &E : S.Entries)
                Recorded << E.Cmd + QLatin1Char('=') + E.NewValue;
        QVERIFY2(Recorded.contains(QStringLiteral("ZNM-1=Склад")), qPrintable(Recorded.join(QLatin1Char(' '))));
    }

    void userNamesBothWaysWithEncryptedReplies()
    {
        auto Device = pelkan(true);
        Device->SetParam(QStringLiteral("UNA-2"), QStringLiteral("\"Пётр, охрана\""));
        runWith(Device, [&] {
            QVERIFY(ConnectListedDevice(kPassword, kWaitMs));
            QVERIFY(DvcParamsModel->SetParamValueByCmd(QStringLiteral("UNA-1"), QStringLiteral("Иван «Сторож»")));
            QTRY_COMPARE_WITH_TIMEOUT(Device->Param(QStringLiteral("UNA-1")), QStringLiteral("\"Иван «Сторож»\""),
                                      kWaitMs);
            const TParamNode *Read = DvcParamsModel->FindByCmd(QStringLiteral("UNA-2"));
            QVERIFY(Read);
            QVERIFY(DvcParamsModel->RequestValue(Read));
            QTRY_COMPARE_WITH_TIMEOUT(Read->State, Valid, kWaitMs);
            QCOMPARE(Read->Value, QStringLiteral("Пётр, охрана"));
        });
    }

    void textTheDeviceCannotTakeIsRefusedBeforeSending()
    {
        auto Device = pelkan(false);
        runWith(Device, [&] {
            TParamsWidget *Screen = nullptr;
            QLineEdit *Name = openZone1Name(Screen);
            QVERIFY(Name);
            // The zone's type changes too: nothing of the editor may go out.
            qobject_cast<QAbstractButton *>(Screen->Editor()->FindInput(QStringLiteral("P1")))->click();
            typeName(Name, QStringLiteral("Café ☺"));
            QString Shown;
            WhenMessageBoxShown([&](QMessageBox *Box) {
                Shown = Box->text();
                Box->accept();
            });
            QTest::mouseClick(VisibleButton(Screen->Editor(), QStringLiteral("Сохранить")), Qt::LeftButton);
            QVERIFY2(Shown.contains(QStringLiteral("«é», «☺»")), qPrintable(Shown));
            QVERIFY(Shown.contains(QStringLiteral("ничего не записано")));
            QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::EditPage));
            QCOMPARE(Name->palette().color(QPalette::Base), InvalidInputColour);
            QVERIFY(!DvcParamsModel->HasWrites());

            // Corrected, it is saved with the rest.
            typeName(Name, QStringLiteral("Кафе"));
            QTest::mouseClick(VisibleButton(Screen->Editor(), QStringLiteral("Сохранить")), Qt::LeftButton);
            QCOMPARE(Screen->CurrentPage(), int(TParamsWidget::TreePage));
            QTRY_COMPARE_WITH_TIMEOUT(Device->Param(QStringLiteral("ZNM-1")), QStringLiteral("\"Кафе\""), kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(writesTo(*Device), 2, kWaitMs);
        });
    }
};

QTEST_APPLESS_MAIN(TestDeviceTextProgram)
#include "tst_devicetextprogram.moc"
