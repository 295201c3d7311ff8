// Work without a device through the whole program: a new configuration edited with every
// input kind changes the file as the same edits change the simulated device; a site prepared
// at the desk and written to the device with one comparison list; the open file offered to a
// device of its model, refused for another; files given on the command line; unsaved edits
// and files changed on disk never lost without asking.

#include "connect/DvcWidget.h"
#include "connect/SelDvcWidget.h"
#include "model/ConfigFile.h"
#include "tests/support/ConfigFiles.h"
#include "tests/support/FileBytes.h"
#include "tests/support/MessageBoxes.h"
#include "model/DvcParamsModel.h"
#include "model/OfflineConfig.h"
#include "model/SchemaLoader.h"
#include "panel/ConfigActions.h"
#include "panel/ConfigDiffDialog.h"
#include "panel/FileSession.h"
#include "params/IPEdit.h"
#include "params/ParamEdit.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/TempSettings.h"
#include "tools/devsim/SimDevice.h"
#include "ui/AppleSwitch.h"
#include "ui/SelectDialog.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QMessageBox>
#include <QToolButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

constexpr int kWaitMs = 10000;
const QString kPassword = QStringLiteral("1234");

/// One edit as the installer makes it in the editor of the row that holds the parameter:
/// typing a text, choosing an entry, flipping a switch (Entry: which bit or list element),
/// moving a slider (Text: how many steps).
struct TEdit {
    QString Code;
    QString Text; ///< typed; for a choice the entry's number
    int Entry = -1;
};

QString factoryValue(int DvcType, const QString &Name)
{
    return SchemaDefaults(DvcType).value(Name);
}

/// The panel menu's entry with that text, or null.
QAction *menuEntry(const QString &Text)
{
    for (QAction *A : MainWin->DevicePanel()->findChild<QMenu *>()->actions())
        if (A->text() == Text)
            return A;
    return nullptr;
}

/// The row of the tree that holds the parameter: its own, or its one-row group's.
QModelIndex rowOf(const QString &Code)
{
    const TParamNode *N = DvcParamsModel->FindByCmd(Code);
    if (!N)
        return QModelIndex();
    const TParamNode *Row = N->Parent && N->Parent->Type == GroupVal ? N->Parent : N;
    return DvcParamsModel->IndexOf(Row);
}

void type(QWidget *Input, const QString &Text)
{
    if (auto *Ip = qobject_cast<TIPEdit *>(Input)) {
        Ip->setCursorPosition(0);
        QTest::keyClicks(Ip, Text);
        return;
    }
    auto *Line = qobject_cast<QLineEdit *>(Input);
    Line->selectAll();
    QTest::keyClick(Line, Qt::Key_Backspace);
    // A letter without a key code of its own goes as its text.
    for (const QChar Ch : Text)
        QTest::sendKeyEvent(QTest::Click, Line, Qt::Key_unknown, QString(Ch), Qt::NoModifier);
}

bool choose(TParamEdit *Edit, int Item, int Entry)
{
    auto *Link = qobject_cast<QLabel *>(Edit->FindInput(TParamEdit::InputName(Item)));
    if (!Link)
        return false;
    emit Link->linkActivated(QString::number(Item));
    if (!SelectDialog)
        return false;
    for (QRadioButton *B : SelectDialog->findChildren<QRadioButton *>()) {
        if (B->property("PropSelectIdx").toInt() == Entry) {
            QTest::mouseClick(B, Qt::LeftButton, {}, QPoint(6, B->height() / 2));
            FlushDeletions();
            return SelectDialog == nullptr;
        }
    }
    return false;
}

/// Makes one edit in the open editor; false when its input is not there.
bool apply(TParamEdit *Edit, const TEdit &E)
{
    const TParamNode *N = DvcParamsModel->FindByCmd(E.Code);
    const QList<TParamEditItem> &Items = Edit->EditItems();
    int Item = -1;
    for (int I = 0; I < Items.size() && Item < 0; ++I)
        if (Items.at(I).NodeKey == N->Name
            && (Items.at(I).USBName == N->USBName || Items.at(I).EditKind == EditKind::ListHeader))
            Item = I;
    if (Item < 0)
        return false;
    const int Kind = Items.at(Item).EditKind;
    if (Kind == EditKind::ListHeader)
        Item += 1 + E.Entry;
    const int Part = Items.value(Item).EditKind;
    if (Part == EditKind::BitSet) {
        auto *S = qobject_cast<TAppleSwitch *>(Edit->FindInput(TParamEdit::InputName(Item) + QStringLiteral("-%1").arg(E.Entry)));
        if (!S)
            return false;
        QTest::mouseClick(S, Qt::LeftButton);
        return true;
    }
    QWidget *Input = Edit->FindInput(TParamEdit::InputName(Item));
    if (Part == EditKind::Switch) {
        auto *S = qobject_cast<TAppleSwitch *>(Input);
        if (!S)
            return false;
        QTest::mouseClick(S, Qt::LeftButton);
        return true;
    }
    if (Part == EditKind::Choice)
        return choose(Edit, Item, E.Text.toInt());
    if (auto *Slider = Input ? Input->findChild<QAbstractSlider *>() : nullptr) {
        Slider->setFocus();
        for (int I = 0; I < E.Text.toInt(); ++I)
            QTest::keyClick(Slider, Qt::Key_PageUp);
        return true;
    }
    if (!qobject_cast<QLineEdit *>(Input))
        return false;
    type(Input, E.Text);
    return true;
}

/// Opens each parameter's row, makes its edits and saves the editor, as the installer does.
bool edit(TParamsWidget &Screen, const QList<TEdit> &Edits)
{
    for (const TEdit &E : Edits) {
        const QModelIndex Row = rowOf(E.Code);
        if (!Row.isValid() || !OpenRow(Screen, Row, kWaitMs) || !apply(Screen.Editor(), E)) {
            qWarning("could not edit %s", qPrintable(E.Code));
            return false;
        }
        QTest::mouseClick(VisibleButton(Screen.Editor(), QStringLiteral("Сохранить")), Qt::LeftButton);
        if (Screen.CurrentPage() != TParamsWidget::TreePage) {
            qWarning("editor of %s refused its input", qPrintable(E.Code));
            return false;
        }
    }
    return true;
}

/// "Новая конфигурация…" on the selection screen and the model's entry in the choice.
TParamsWidget *newConfiguration(int Entry)
{
    const ProgramRig::TWindowDriver Ui;
    QTest::mouseClick(Ui.Selection()->findChild<QPushButton *>(QStringLiteral("NewConfigButton")), Qt::LeftButton);
    if (!SelectDialog)
        return nullptr;
    for (QRadioButton *B : SelectDialog->findChildren<QRadioButton *>())
        if (B->property("PropSelectIdx").toInt() == Entry)
            QTest::mouseClick(B, Qt::LeftButton, {}, QPoint(6, B->height() / 2));
    if (!Ui.WaitPanel(kWaitMs))
        return nullptr;
    return Ui.Panel()->findChild<TParamsWidget *>();
}

/// The file session's prompts answered in advance: the file to save to or open, and the
/// button chosen in every question (their texts are kept).
struct TAnswers {
    explicit TAnswers(const QString &To) : Path(To) {}

    QString Path;
    int Choice = -1;
    QStringList Asked;
    QStringList Told;

    void Install(TFileSession *Files)
    {
        Files->Prompts.ChooseFile = [this](QWidget *, const QString &, const QString &, bool) { return Path; };
        Files->Prompts.Ask = [this](QWidget *, const QString &Text, const QStringList &) {
            Asked << Text;
            return Choice;
        };
        Files->Prompts.Tell = [this](QWidget *, const QString &Text, bool Error) {
            Told << (Error ? QStringLiteral("!") : QString()) + Text;
        };
    }
};

/// A site prepared at the desk: a few zones, a server address and a user's name.
const QList<TEdit> kSite{{QStringLiteral("ZBR-1"), QStringLiteral("3")},
                         {QStringLiteral("ZNM-1"), QStringLiteral("Склад")},
                         {QStringLiteral("ZBR-2"), QStringLiteral("2")},
                         {QStringLiteral("SRE-1"), QStringLiteral("10")},
                         {QStringLiteral("UNA-3"), QStringLiteral("Petrov")}};

} // namespace

Q_DECLARE_METATYPE(QList<TEdit>)

class TestOffline : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTempSettings> Settings;
    QTemporaryDir Dir;

private slots:
    void init()
    {
        Settings = std::make_unique<TTempSettings>();
        QVERIFY(Settings->IsValid());
    }
    void cleanup() { Settings.reset(); }

    void offlineEditChangesTheFileAsOnTheDevice_data()
    {
        QTest::addColumn<int>("DvcType");
        QTest::addColumn<QList<TEdit>>("Edits");
        // Every input kind the editor has, on the model whose schema has it.
        QTest::newRow("Pelkan") << int(DvcModel::Pelkan)
                                << QList<TEdit>{{QStringLiteral("ZBR-4"), QStringLiteral("2")},       // choice
                                                {QStringLiteral("ZIO-4"), QString()},                 // switch
                                                {QStringLiteral("ZPR-4"), QStringLiteral("3")},       // number
                                                {QStringLiteral("ZNM-4"), QStringLiteral("Касса 2")}, // text
                                                {QStringLiteral("TMZ"), QStringLiteral("-3")},        // signed number
                                                {QStringLiteral("UPA-2"), QString(), 2},              // bit set
                                                {QStringLiteral("PPH-1"), QStringLiteral("+7 (000) 123-45-67")},
                                                {QStringLiteral("SRE-2"), QStringLiteral("1")},       // address
                                                {QStringLiteral("EXT"), QString(), 1},                // list of switches
                                                {QStringLiteral("TPR"), QStringLiteral("4"), 0},      // list of choices
                                                {QStringLiteral("UPW-2"), QStringLiteral("2468")}};   // password
        QTest::newRow("Tivor-II") << int(DvcModel::TivorII)
                                  << QList<TEdit>{{QStringLiteral("M23"), QString(), 2},              // bits as switches
                                                  {QStringLiteral("I03"), QStringLiteral("00:73:11:0A:0B:0C")},
                                                  {QStringLiteral("I01"), QStringLiteral("ABCD")},    // hexadecimal
                                                  {QStringLiteral("M11"), QStringLiteral("250")}};
        QTest::newRow("Nemba-III") << int(DvcModel::NembaIII)
                                   << QList<TEdit>{{QStringLiteral("B01"), QStringLiteral("25")}};    // slider, moved 25 steps
    }
    void offlineEditChangesTheFileAsOnTheDevice()
    {
        QFETCH(int, DvcType);
        QFETCH(QList<TEdit>, Edits);
        auto Device = std::make_shared<TSimDevice>(DvcType, QStringLiteral("00042"), kPassword);
        const QHash<QString, QString> Before = Device->Params();
        const QString Path = Dir.filePath(QStringLiteral("kinds-%1.json").arg(DvcType));
        ProgramRig::Run(ProgramRig::UsbSeams(Device), [&] {
            const ProgramRig::TWindowDriver Ui;
            // On the device first.
            TParamsWidget *Screen = ConnectListedDevice(kPassword, kWaitMs);
            QVERIFY(Screen);
            QVERIFY(edit(*Screen, Edits));
            for (const TEdit &E : Edits)
                QTRY_VERIFY2_WITH_TIMEOUT(Device->Param(E.Code) != Before.value(E.Code), qPrintable(E.Code), kWaitMs);
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Отключиться")));
            QVERIFY(Ui.WaitSelection());

            // The same edits without the device, in a new configuration of its model.
            QVERIFY(newConfiguration(DvcType - 1) == Screen);
            QCOMPARE(DvcParamsModel->DvcType(), DvcType);
            QVERIFY(edit(*Screen, Edits));
            TAnswers A(Path);
            A.Install(Ui.Panel()->Files());
            QVERIFY(Ui.Panel()->Files()->Save());
        });
        const TConfigFile Saved = LoadedConfig(Path);
        QCOMPARE(Saved.DvcType, DvcType);
        for (const TEdit &E : Edits) {
            QVERIFY2(Saved.Values.contains(E.Code), qPrintable(E.Code));
            QCOMPARE(Saved.Values.value(E.Code), Device->Param(E.Code));
        }
        // Nothing else differs from what the device holds: the rest is at factory values.
        for (auto It = Saved.Values.constBegin(); It != Saved.Values.constEnd(); ++It)
            QCOMPARE(It.value(), Device->Param(It.key()));
    }

    // The installer prepares a Pelkan site at the desk and saves it; at the site the program
    // is started again, the device connected and the file written with one comparison list.
    void sitePreparedAtTheDeskIsWrittenOnSite()
    {
        const QString Path = Dir.filePath(QStringLiteral("site-12.json"));
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("00042"), kPassword);
        ProgramRig::Run(ProgramRig::UsbSeams(nullptr), [&] {
            const ProgramRig::TWindowDriver Ui;
            TParamsWidget *Screen = newConfiguration(3);
            QVERIFY(Screen);
            QCOMPARE(Ui.Header(), QStringLiteral("Новая конфигурация · УОО Пелкан"));
            QVERIFY(edit(*Screen, kSite));
            QVERIFY(Ui.Header().contains(QStringLiteral("изменения не сохранены")));
            // The rows edited carry the changed mark, as on a device.
            QCOMPARE(rowOf(QStringLiteral("ZBR-1")).data(WriteMarkRole).toInt(), int(WrittenMark));
            QCOMPARE(rowOf(QStringLiteral("ZBR-3")).data(WriteMarkRole).toInt(), int(NoWriteMark));
            TAnswers A(Path);
            A.Install(Ui.Panel()->Files());
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Сохранить")));
            QTRY_COMPARE_WITH_TIMEOUT(Ui.Header(), QStringLiteral("Файл: site-12.json · УОО Пелкан"), kWaitMs);
        });
        const TConfigFile Site = LoadedConfig(Path);
        QCOMPARE(Site.Values.value(QStringLiteral("ZNM-1")), QStringLiteral("\"Склад\""));

        ProgramRig::Run(ProgramRig::UsbSeams(Device), [&] {
            const ProgramRig::TWindowDriver Ui;
            QVERIFY(ConnectListedDevice(kPassword, kWaitMs));
            TConfigActions *Files = Ui.Panel()->FileActions();
            Files->Prompts.ChooseFile = [&](QWidget *, const QString &, const QString &, const QString &, bool) {
                return Path;
            };
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Загрузить из файла…")));
            QTRY_VERIFY_WITH_TIMEOUT(Files->DiffDialog(), kWaitMs);
            TConfigDiffDialog *D = Files->DiffDialog();
            QStringList Changed;
            for (const TEdit &E : kSite)
                Changed << E.Code;
            QStringList Listed = D->ListedNames();
            Listed.sort();
            Changed.sort();
            QCOMPARE(Listed, Changed);
            QTest::mouseClick(VisibleButton(D, QStringLiteral("Записать")), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(D->StatusText(), QStringLiteral("Записано и проверено: 5, не записано: 0, не совпало: 0"), kWaitMs);
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Отключиться")));
            QTRY_VERIFY_WITH_TIMEOUT(Device->SaveCount() > 0, kWaitMs);
        });
        // The device holds the file: every row of it, written or equal already.
        for (auto It = Site.Values.constBegin(); It != Site.Values.constEnd(); ++It)
            QCOMPARE(Device->Param(It.key()), It.value());
        QVERIFY(!Device->HasUnsavedWrites());
    }

    // With the file still open, the panel of a device of its model offers it directly; a
    // device of another model is not offered it, and a file of another model is refused.
    void openFileIsOfferedToADeviceOfItsModel()
    {
        const QString Path = Dir.filePath(QStringLiteral("site-13.json"));
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("00042"), kPassword);
        ProgramRig::Run(ProgramRig::UsbSeams(Device), [&] {
            const ProgramRig::TWindowDriver Ui;
            TParamsWidget *Screen = newConfiguration(3);
            QVERIFY(Screen);
            QVERIFY(edit(*Screen, {kSite.at(0), kSite.at(1)}));
            TAnswers A(Path);
            A.Install(Ui.Panel()->Files());
            QVERIFY(Ui.Panel()->Files()->Save());
            // One more edit, not saved: the open file is offered as it stands now.
            QVERIFY(edit(*Screen, {kSite.at(2)}));
            QVERIFY(Ui.ChooseMenu(QStringLiteral("К выбору прибора")));
            QVERIFY(Ui.WaitSelection());
            auto *Return = Ui.Selection()->findChild<QPushButton *>(QStringLiteral("ReturnToFileButton"));
            QVERIFY(Return->isVisible());
            QVERIFY(Return->text().contains(QStringLiteral("site-13.json")));

            QVERIFY(ConnectListedDevice(kPassword, kWaitMs));
            QVERIFY(Ui.Header().contains(QStringLiteral("00042")));
            TConfigActions *Files = Ui.Panel()->FileActions();
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Загрузить открытый файл «site-13.json»")));
            QTRY_VERIFY_WITH_TIMEOUT(Files->DiffDialog(), kWaitMs);
            TConfigDiffDialog *D = Files->DiffDialog();
            QCOMPARE(D->ListedNames().size(), 3);
            QTest::mouseClick(VisibleButton(D, QStringLiteral("Записать")), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(D->StatusText(), QStringLiteral("Записано и проверено: 3, не записано: 0, не совпало: 0"), kWaitMs);
            D->close();
            QCOMPARE(Device->Param(QStringLiteral("ZBR-2")), QStringLiteral("2"));

            // Back to the file: it is still there, unsaved edit and all.
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Отключиться")));
            QVERIFY(Ui.WaitSelection());
            QTest::mouseClick(Return, Qt::LeftButton);
            QVERIFY(Ui.WaitPanel());
            QVERIFY(Ui.Header().contains(QStringLiteral("изменения не сохранены")));
            QVERIFY(Ui.Panel()->ShowsFile());
            // What a file cannot do is listed, disabled, saying why.
            for (const char *Entry : {"Прочитать все", "История изменений"}) {
                QAction *A = menuEntry(QString::fromUtf8(Entry) + QStringLiteral(" (нужен подключённый прибор)"));
                QVERIFY2(A && !A->isEnabled(), Entry);
            }
            QVERIFY(menuEntry(QStringLiteral("Найти"))->isEnabled());
            A.Choice = 1; // "Не сохранять"
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Закрыть файл")));
            QVERIFY(Ui.WaitSelection());
            QCOMPARE(A.Asked.size(), 1);
            QVERIFY(A.Asked.first().contains(QStringLiteral("site-13.json")));
            QVERIFY(Return->isHidden());
        });
        QCOMPARE(LoadedConfig(Path).Values.value(QStringLiteral("ZBR-2")), factoryValue(DvcModel::Pelkan, QStringLiteral("ZBR-2")));
    }

    void fileOfAnotherModelIsRefusedByTheDevice()
    {
        const QString Path = Dir.filePath(QStringLiteral("tivor.json"));
        std::unique_ptr<TOfflineConfig> Tivor = TOfflineConfig::CreateNew(DvcModel::TivorII);
        QVERIFY(Tivor->Save(Path, nullptr));
        auto Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, QStringLiteral("00042"), kPassword);
        ProgramRig::Run(ProgramRig::UsbSeams(Device), [&] {
            const ProgramRig::TWindowDriver Ui;
            QVERIFY(ConnectListedDevice(kPassword, kWaitMs));
            TConfigActions *Files = Ui.Panel()->FileActions();
            QStringList Told;
            Files->Prompts.ChooseFile = [&](QWidget *, const QString &, const QString &, const QString &, bool) {
                return Path;
            };
            Files->Prompts.Tell = [&](QWidget *, const QString &Text, bool Error) {
                Told << (Error ? QStringLiteral("!") : QString()) + Text;
            };
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Загрузить из файла…")));
            QTRY_COMPARE_WITH_TIMEOUT(Told.size(), 1, kWaitMs);
            QCOMPARE(Told.first(), QStringLiteral("!Файл сохранён с другого устройства: Коммуникатор Тивор-II, "
                                                  "а подключено УОО Пелкан"));
            QVERIFY(!Files->DiffDialog());
        });
        QCOMPARE(Device->SaveCount(), 0);
    }

    // What a file manager passes: the file opens as the device; a damaged one is told and
    // nothing opens, the file as it was.
    void fileGivenOnTheCommandLine_data()
    {
        QTest::addColumn<QByteArray>("Bytes");
        QTest::addColumn<bool>("Opens");
        QTest::addColumn<QString>("Told");
        std::unique_ptr<TOfflineConfig> New = TOfflineConfig::CreateNew(DvcModel::Ramsel);
        QTest::newRow("configuration") << New->Content().ToJson() << true << QString();
        TConfigFile Refused = New->Content();
        Refused.Values.insert(QStringLiteral("ZBR-7"), QStringLiteral("9"));
        QTest::newRow("a value the schema refuses")
            << Refused.ToJson() << true
            << QStringLiteral("Датчики › Зоны охраны › Зона 7 › Рубеж (ZBR-7): нет пункта с номером 9 (пунктов 4)");
        QTest::newRow("damaged") << New->Content().ToJson().left(100) << false << QStringLiteral("повреждён");
        QTest::newRow("foreign") << QByteArray("{\"site\": 12}") << false << QStringLiteral("не файл настроек");
    }
    void fileGivenOnTheCommandLine()
    {
        QFETCH(QByteArray, Bytes);
        QFETCH(bool, Opens);
        QFETCH(QString, Told);
        const QString Path = Dir.filePath(QStringLiteral("given.json"));
        {
            QFile F(Path);
            QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
            F.write(Bytes);
        }
        QStringList Messages;
        TProgramSeams Seams = ProgramRig::UsbSeams(nullptr);
        Seams.OnStarted = [&] {
            // In place of the message box, before the file is opened by the event loop.
            MainWin->DevicePanel()->Files()->Prompts.Tell = [&](QWidget *, const QString &Text, bool) {
                Messages << Text;
            };
        };
        ProgramRig::Run(Seams, [&] {
            const ProgramRig::TWindowDriver Ui;
            if (Opens) {
                QVERIFY(Ui.WaitPanel());
                QCOMPARE(Ui.Header(), QStringLiteral("Файл: given.json · УОО Рамсел"));
                QCOMPARE(DvcParamsModel->DvcType(), int(DvcModel::Ramsel));
                QCOMPARE(Ui.Panel()->ShownDvcState(), int(TDvcWidget::kFileLamp));
                // Values not loaded are listed, each with its row and why.
                QCOMPARE(Messages.size(), Told.isEmpty() ? 0 : 1);
                if (!Told.isEmpty())
                    QVERIFY2(Messages.first().split(QLatin1Char('\n')).contains(Told), qPrintable(Messages.first()));
                const QModelIndex Zone = rowOf(QStringLiteral("ZBR-7"));
                QVERIFY(SelectReadyRow(*Ui.Panel()->findChild<TParamsWidget *>(), Zone, kWaitMs));
                QCOMPARE(DvcParamsModel->FindByCmd(QStringLiteral("ZBR-7"))->Value,
                         factoryValue(DvcModel::Ramsel, QStringLiteral("ZBR-7")));
            } else {
                QTRY_COMPARE_WITH_TIMEOUT(Messages.size(), 1, kWaitMs);
                QVERIFY2(Messages.first().contains(Told), qPrintable(Messages.first()));
                QVERIFY(Messages.first().startsWith(QStringLiteral("given.json: ")));
                QVERIFY(!Ui.PanelShown());
                QVERIFY(!Ui.Panel()->Files()->Current());
            }
        }, 0, {Path});
        QCOMPARE(BytesOf(Path), Bytes);
    }

    // A file another program wrote since it was opened is not written over unasked, and
    // closing the window with unsaved edits asks first.
    void nothingLostWithoutAsking()
    {
        const QString Path = Dir.filePath(QStringLiteral("shared.json"));
        QVERIFY(TOfflineConfig::CreateNew(DvcModel::Pelkan)->Save(Path, nullptr));
        ProgramRig::Run(ProgramRig::UsbSeams(nullptr), [&] {
            const ProgramRig::TWindowDriver Ui;
            TFileSession *Files = Ui.Panel()->Files();
            TAnswers A(Path);
            A.Install(Files);
            QVERIFY(Files->OpenFile(Path));
            QVERIFY(Ui.WaitPanel());
            auto *Screen = Ui.Panel()->findChild<TParamsWidget *>();
            QVERIFY(edit(*Screen, {kSite.at(0)}));

            QFile Other(Path);
            QVERIFY(Other.open(QIODevice::Append));
            Other.write("\n");
            Other.close();
            const QByteArray Theirs = BytesOf(Path);
            A.Choice = 2; // "Отмена"
            QVERIFY(Ui.ChooseMenu(QStringLiteral("Сохранить")));
            QCOMPARE(A.Asked.size(), 1);
            QVERIFY(A.Asked.last().contains(QStringLiteral("изменён другой программой")));
            QCOMPARE(BytesOf(Path), Theirs);

            // The window is not closed while the installer keeps the edits.
            A.Choice = 2;
            QVERIFY(!MainWin->close());
            QVERIFY(MainWin->isVisible());
            QCOMPARE(A.Asked.size(), 2);
            QVERIFY(A.Asked.last().contains(QStringLiteral("Сохранить изменения")));
            // Written over once asked to.
            A.Choice = 1;
            QVERIFY(Files->Save());
            QCOMPARE(LoadedConfig(Path).Values.value(QStringLiteral("ZBR-1")), QStringLiteral("3"));
            QVERIFY(!Ui.Header().contains(QStringLiteral("не сохранены")));
        });
    }

    // The offline work by keys alone: Tab to "Новая конфигурация…", Return, the model by the
    // arrows and Return, Ctrl+S to save, the menu by keys; the question about unsaved edits
    // answered by Escape (the file stays open) and by Return (saved, then closed).
    void keysAlone()
    {
        const QString Path = Dir.filePath(QStringLiteral("by-keys.json"));
        ProgramRig::Run(ProgramRig::UsbSeams(nullptr), [&] {
            const ProgramRig::TWindowDriver Ui;
            TFileSession *Files = Ui.Panel()->Files();
            Files->Prompts.ChooseFile = [&](QWidget *, const QString &, const QString &, bool) { return Path; };
            QApplication::setActiveWindow(MainWin);
            QVERIFY(QTest::qWaitForWindowActive(MainWin));
            // From the list of devices, where the screen's focus starts.
            Ui.List()->setFocus();
            auto *New = Ui.Selection()->findChild<QPushButton *>(QStringLiteral("NewConfigButton"));
            for (int I = 0; I < 20 && QApplication::focusWidget() != New; ++I)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(New));
            QTest::keyClick(New, Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(SelectDialog && SelectDialog->isVisible(), kWaitMs);
            // The last model is offered first (no filter); two up is the Tivor-II.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY(Ui.WaitPanel());
            QCOMPARE(DvcParamsModel->DvcType(), int(DvcModel::TivorII));

            QVERIFY(DvcParamsModel->SetParamValueByCmd(QStringLiteral("M11"), QStringLiteral("250")));
            QTest::keyClick(Ui.Panel(), Qt::Key_S, Qt::ControlModifier);
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(Path), kWaitMs);
            QCOMPARE(LoadedConfig(Path).Values.value(QStringLiteral("M11")), QStringLiteral("250"));

            QVERIFY(DvcParamsModel->SetParamValueByCmd(QStringLiteral("M11"), QStringLiteral("300")));
            auto *Menu = Ui.Panel()->findChild<QToolButton *>(QStringLiteral("GrayButton"));
            const auto closeByMenu = [&] {
                Menu->setFocus();
                QTest::keyClick(Menu, Qt::Key_Space);
                QMenu *M = Ui.Panel()->findChild<QMenu *>();
                QTRY_VERIFY_WITH_TIMEOUT(M->isVisible(), kWaitMs);
                // "Закрыть файл" comes first.
                QTest::keyClick(M, Qt::Key_Down);
                QCOMPARE(M->activeAction()->text(), QStringLiteral("Закрыть файл"));
                QTest::keyClick(M, Qt::Key_Return);
            };
            QString Asked;
            WhenMessageBoxShown([&Asked](QMessageBox *Box) {
                Asked = Box->text();
                QTest::keyClick(Box, Qt::Key_Escape);
            });
            closeByMenu();
            QTRY_VERIFY_WITH_TIMEOUT(!Asked.isEmpty(), kWaitMs);
            QVERIFY(Asked.contains(QStringLiteral("by-keys.json")));
            QVERIFY(Ui.Panel()->ShowsFile());
            WhenMessageBoxShown([](QMessageBox *Box) { QTest::keyClick(Box, Qt::Key_Return); });
            closeByMenu();
            QVERIFY(Ui.WaitSelection());
            QVERIFY(!Files->Current());
            QCOMPARE(LoadedConfig(Path).Values.value(QStringLiteral("M11")), QStringLiteral("300"));
        });
    }
};

QTEST_APPLESS_MAIN(TestOffline)
#include "tst_offline.moc"
