// The panel's file entries against the in-process simulator: save to a file, load it back
// through the comparison list with some rows unticked, compare read only, refusals.

#include "link/MetaTypes.h"
#include "model/ConfigFile.h"
#include "model/ParamsJob.h"
#include "model/ReadAllDriver.h"
#include "panel/ConfigActions.h"
#include "panel/ConfigDiffDialog.h"
#include "panel/TemplateDialog.h"
#include "tests/support/AccessibleReadOut.h"
#include "tests/support/ConfigFiles.h"
#include "tests/support/EventWait.h"
#include "tests/support/KeyboardDrive.h"
#include "tests/support/LateFifoWriter.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/ModelLinkRig.h"
#include "tests/support/TestScreen.h"
#include "ui/DesktopIntegration.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

// The simulator is built with this number and SetDevice is given the same one, so a file carrying
// it counts as this device's own.
const QString kSerial = QStringLiteral("00042");

// Every wait for the model or the dialog goes through here, so they share one limit, kJobWaitMs.
// The result is false when the time runs out, and callers put it in QVERIFY so that a stuck job
// fails the test instead of hanging it.
bool waitUntil(const std::function<bool()> &Done)
{
    return WaitInEventLoop(Done, TModelLinkRig::kJobWaitMs);
}

// The text must match exactly, so a mnemonic "&" in the caption would keep a button from being
// found. Null means there is no such button, which compareIsReadOnly relies on to show that a
// comparison offers no writing.
QPushButton *button(QWidget *W, const QString &Text)
{
    for (QPushButton *B : W->findChildren<QPushButton *>())
        if (B->text() == Text)
            return B;
    return nullptr;
}

/// The simulated Pelkan, the model on its link and the file entries on a shown page, with
/// the installer's answers given in advance.
struct TBench {
    // The order of members matters. Rig takes Device when it is built, and as members are
    // destroyed in reverse, Actions goes before the Rig and the page it was given pointers to.
    TTestPage Screen;
    std::shared_ptr<TSimDevice> Device = std::make_shared<TSimDevice>(DvcModel::Pelkan, kSerial, QStringLiteral("1234"));
    TModelLinkRig Rig{Device};
    std::unique_ptr<TConfigActions> Actions;
    QTemporaryDir Dir;
    QString Chosen;          ///< the file the installer picks
    // The answer the AskSecrets prompt gives; set it before OnSave.
    bool WithSecrets = false;
    QStringList Told;        ///< messages shown, errors marked "!"

    // Call it first in a test: Actions is null until then. It replaces the prompts with ready
    // answers before anything can ask, selects the device and then connects; false means the link
    // did not come up.
    bool Start()
    {
        Actions = std::make_unique<TConfigActions>(Rig.Link.Hub, &Rig.Model, &Screen.Page);
        Actions->Prompts.ChooseFile = [this](QWidget *, const QString &, const QString &, const QString &, bool) {
            return Chosen;
        };
        // The choice goes out through the pointer, while the returned true lets the saving go on.
        Actions->Prompts.AskSecrets = [this](QWidget *, bool *Secrets) {
            *Secrets = WithSecrets;
            return true;
        };
        // The mark goes in front of the text, so an error "X" is kept as "!X". A test that expects
        // success compares the start of the message and thereby also rules out an error.
        Actions->Prompts.Tell = [this](QWidget *, const QString &Text, bool Error) {
            Told << (Error ? QStringLiteral("!") : QString()) + Text;
        };
        TDvcSelInfo DI;
        DI.DvcType = DvcModel::Pelkan;
        DI.Number = kSerial;
        Actions->SetDevice(DI);
        return Rig.Connect();
    }
    // Returns at once if a message is already there, so clear Told before waiting for a second one
    // in the same test.
    bool WaitTold() { return waitUntil([this] { return !Told.isEmpty(); }); }
    /// Loads a file in which the first zones are round the clock ("3") while the device has
    /// them on the perimeter ("1"); true once the comparison list is up.
    bool LoadZoneTypes(int Zones)
    {
        TConfigFile F = ConfigOf(DvcModel::Pelkan, kSerial);
        for (int Zone = 1; Zone <= Zones; ++Zone) {
            F.Values.insert(QStringLiteral("ZBR-%1").arg(Zone), QStringLiteral("3"));
            Device->SetParam(QStringLiteral("ZBR-%1").arg(Zone), QStringLiteral("1"));
        }
        Chosen = Dir.filePath(QStringLiteral("zones.json"));
        if (!F.Save(Chosen, nullptr))
            return false;
        Actions->OnLoad();
        return WaitDialog();
    }
    // Serves both OnLoad and OnCompare. The list comes up after the device has been read, so the
    // pointer from DiffDialog() must not be used before this returns true.
    bool WaitDialog() { return waitUntil([this] { return Actions->DiffDialog() != nullptr; }); }
};

} // namespace

// Each test builds its own bench, so device values, files and messages do not pass from one to the
// next. What belongs to the whole process, such as the environment and the umask, has to be put
// back by the test that changes it.
class TConfigActionsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test, so the types are registered before any link
    // exists.
    void initTestCase() { RegisterMetaTypes(); }

    // OnLoad blocks inside the modal file dialog, so the dialog is examined from a timer that
    // fires in its event loop. What it shows is copied into locals and checked after the dialog
    // has gone.
    void loadDialogInRussianOffersNoFolderAsName()
    {
        // A home without a documents folder, as on many fresh systems.
        QTemporaryDir Home;
        // qgetenv gives an empty array both for an unset variable and for an empty one. The flags
        // keep the two apart, so that a variable that was not set is unset again rather than left
        // empty.
        const bool HadHome = qEnvironmentVariableIsSet("HOME");
        const bool HadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        const QByteArray OldHome = qgetenv("HOME");
        const QByteArray OldConfig = qgetenv("XDG_CONFIG_HOME");
        // Put back however the test ends, so that a failure here does not move the next tests.
        const auto PutBack = [=] {
            HadHome ? qputenv("HOME", OldHome) : qunsetenv("HOME");
            HadConfig ? qputenv("XDG_CONFIG_HOME", OldConfig) : qunsetenv("XDG_CONFIG_HOME");
        };
        // QVERIFY leaves the function by a plain return, and the guard then runs PutBack on the
        // way out.
        auto Guard = qScopeGuard(PutBack);
        qputenv("HOME", QFile::encodeName(Home.path()));
        // Both variables have to move: on Linux the standard folders are looked up in
        // user-dirs.dirs under the configuration folder, and the user's own file there could name
        // a documents folder outside Home.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Home.filePath(QStringLiteral(".config"))));
        // Installed before the dialog is created, because its button captions are translated as it
        // is built.
        QVERIFY(!InstallQtTranslations(qApp).isEmpty());
        TBench B;
        // The bench lends its link, model and page; its own Actions has the prompts replaced and
        // cannot show the real dialog.
        QVERIFY(B.Start());
        // The file entries as the program has them: the real file dialog.
        TConfigActions Real(B.Rig.Link.Hub, &B.Rig.Model, &B.Screen.Page);
        TDvcSelInfo DI;
        DI.DvcType = DvcModel::Pelkan;
        DI.Number = kSerial;
        Real.SetDevice(DI);
        QString Title, Name, Folder, Accept, Cancel;
        bool Seen = false;
        // A std::function rather than auto, because the lambda names itself to try again. It looks
        // every 20 ms until a file dialog is the active modal widget.
        std::function<void()> Look = [&] {
            auto *D = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!D) {
                QTimer::singleShot(20, Look);
                return;
            }
            Seen = true;
            Title = D->windowTitle();
            // This is the object name Qt gives the name field in its own widget dialog; a native
            // dialog has no such child.
            Name = D->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            Folder = D->directory().absolutePath();
            auto *Box = D->findChild<QDialogButtonBox *>();
            // The captions carry a mnemonic mark, which is removed so that "&Открыть" compares
            // equal to "Открыть".
            Accept = QString(Box->button(QDialogButtonBox::Open)->text()).remove(QLatin1Char('&'));
            Cancel = QString(Box->button(QDialogButtonBox::Cancel)->text()).remove(QLatin1Char('&'));
            // Ends the modal loop with nothing chosen; without it OnLoad below would not return.
            D->reject();
        };
        QTimer::singleShot(20, Look);
        Real.OnLoad();
        // The environment is put back by hand on the next line, so the guard must not do it a
        // second time. The checks below use the copied values and Home, not the variables.
        Guard.dismiss();
        PutBack();
        QVERIFY(Seen);
        QCOMPARE(Title, QStringLiteral("Загрузить из файла"));
        // It opens in an existing folder with the name empty: no folder offered as a file. The
        // documents folder, where saving and the report start too, is made for it.
        QCOMPARE(Name, QString());
        QCOMPARE(Folder, QDir(Home.filePath(QStringLiteral("Documents"))).absolutePath());
        QVERIFY(QFileInfo(Folder).isDir());
        // Qt's own buttons in Russian.
        QCOMPARE(Accept, QStringLiteral("Открыть"));
        QCOMPARE(Cancel, QStringLiteral("Отмена"));
    }

    // A round trip: the device is saved, changed in two rows and loaded back with one row
    // unticked. The ticked row must return to the saved value and the other must keep the changed
    // one.
    void saveThenLoadWithUntickedRow()
    {
        TBench B;
        QVERIFY(B.Start());
        B.Chosen = B.Dir.filePath(QStringLiteral("pelkan.json"));
        B.Actions->OnSave();
        QVERIFY(B.WaitTold());
        QVERIFY2(B.Told.first().startsWith(QStringLiteral("Сохранено параметров")), qPrintable(B.Told.first()));
        TConfigFile Saved;
        QVERIFY(TConfigFile::Load(B.Chosen, Saved, nullptr));
        QCOMPARE(Saved.Serial, kSerial);
        QCOMPARE(Saved.Firmware, QStringLiteral("1.00"));
        // WithSecrets is false here, so the password row is named among the omitted ones and its
        // value is not in the file.
        QVERIFY(Saved.Omitted.contains(QStringLiteral("UPW-1")));
        QVERIFY(B.Rig.Close());

        // Next visit: two rows differ; the installer keeps the second as the device has it.
        const QString Zone = Saved.Values.value(QStringLiteral("ZBR-4"));
        // The new value is chosen against the saved one: a saved "0" becomes "1" and anything else
        // becomes "0". The row therefore differs whatever the simulator starts with.
        B.Device->SetParam(QStringLiteral("ZBR-4"), Zone == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0"));
        // Text parameters hold their quotes in the raw value; the list shows the same text without
        // them, as the check of column 1 below expects.
        B.Device->SetParam(QStringLiteral("ZNM-8"), QStringLiteral("\"Sklad\""));
        // The save has filled the model with the old values. Loading the schema again starts it
        // afresh, so that the comparison sees the device as it has just been changed.
        B.Rig.Model.LoadSchema(DvcModel::Pelkan);
        B.Actions->OnLoad();
        QVERIFY(B.WaitDialog());
        TConfigDiffDialog *D = B.Actions->DiffDialog();
        QCOMPARE(D->ListedNames(), (QStringList{QStringLiteral("ZBR-4"), QStringLiteral("ZNM-8")}));
        // Every row starts ticked, so the installer picks out what not to write.
        QCOMPARE(D->TickedNames(), D->ListedNames());
        QLabel *Heading = D->findChild<QLabel *>();
        QVERIFY(Heading->text().startsWith(QStringLiteral("Отличается от файла: 2.")));
        auto *List = D->findChild<QTreeWidget *>();
        // Column 0 is the path, column 1 the device's value and column 2 the file's. The saved
        // name was empty, hence the empty text in column 2.
        QCOMPARE(List->topLevelItem(1)->text(0), QStringLiteral("Датчики › Зоны охраны › Зона 8 › Название"));
        QCOMPARE(List->topLevelItem(1)->text(1), QStringLiteral("Sklad"));
        QCOMPARE(List->topLevelItem(1)->text(2), QString());
        D->SetTicked(QStringLiteral("ZNM-8"), false);

        QPushButton *Write = button(D, QStringLiteral("Записать"));
        QVERIFY(Write && Write->isEnabled());
        QTest::mouseClick(Write, Qt::LeftButton);
        // The raw pointer stays good here because a row remains in the list and the dialog stays
        // open after writing.
        QVERIFY(waitUntil([D] { return !D->IsWriting(); }));
        // Of the two rows one was unticked, and it counts in none of the three figures.
        QCOMPARE(D->StatusText(), QStringLiteral("Записано и проверено: 1, не записано: 0, не совпало: 0"));
        QCOMPARE(D->ListedNames(), QStringList{QStringLiteral("ZNM-8")});
        // The heading counts what is left.
        QVERIFY2(Heading->text().startsWith(QStringLiteral("Отличается от файла: 1.")), qPrintable(Heading->text()));
        QVERIFY(B.Rig.Close());
        // The simulator itself is asked, not the model: ZBR-4 is back at the saved value and ZNM-8
        // was left alone.
        QCOMPARE(B.Device->Param(QStringLiteral("ZBR-4")), Zone);
        QCOMPARE(B.Device->Param(QStringLiteral("ZNM-8")), QStringLiteral("\"Sklad\""));
    }

    // Saving must go through the read-all driver it was handed, and start it only when something
    // is still unread.
    void saveRunsThePanelsReadAll()
    {
        TBench B;
        QVERIFY(B.Start());
        TReadAllDriver ReadAll(&B.Rig.Model);
        int Started = 0;
        // The driver is passed along with the function that starts it; the wrapper counts the
        // starts.
        B.Actions->SetReadAll(&ReadAll, [&] {
            ++Started;
            return ReadAll.Start();
        });
        B.Chosen = B.Dir.filePath(QStringLiteral("all.json"));
        B.WithSecrets = true;
        B.Actions->OnSave();
        QVERIFY(B.WaitTold());
        QCOMPARE(Started, 1);
        QVERIFY(ReadAll.Result().Total > 0);
        QCOMPARE(ReadAll.Result().Done, ReadAll.Result().Total);
        TConfigFile Saved;
        QVERIFY(TConfigFile::Load(B.Chosen, Saved, nullptr));
        QVERIFY(Saved.SecretsIncluded);
        // With secrets asked for, nothing is left out, and UPW-1, omitted in the plain save, is
        // among the values.
        QVERIFY(Saved.Omitted.isEmpty());
        QVERIFY(Saved.Values.contains(QStringLiteral("UPW-1")));

        // Everything is read now: a second save reads nothing more.
        B.Told.clear();
        B.Actions->OnSave();
        QVERIFY(B.WaitTold());
        QCOMPARE(Started, 1);
    }

    // A reading broken off halfway must leave neither a file nor a message.
    void cancelledReadAllSavesNothing()
    {
        TBench B;
        QVERIFY(B.Start());
        TReadAllDriver ReadAll(&B.Rig.Model);
        B.Actions->SetReadAll(&ReadAll, [&] { return ReadAll.Start(); });
        QObject::connect(&ReadAll, &TReadAllDriver::SignProgress, &ReadAll, [&](int Done) {
            // Cancelling at the third parameter puts the stop in the middle of the reading, with
            // some values read and others not.
            if (Done == 3)
                ReadAll.Cancel();
        });
        B.Chosen = B.Dir.filePath(QStringLiteral("none.json"));
        B.Actions->OnSave();
        // Both conditions are needed: not running is also true before the start, so the cancelled
        // result is what shows that the reading has begun and ended.
        QVERIFY(waitUntil([&] { return !ReadAll.IsRunning() && ReadAll.Result().Cancelled; }));
        // Nothing signals that a file was not written, so a late save or message is given 100 ms
        // to show itself.
        QTest::qWait(100);
        QVERIFY(B.Told.isEmpty());
        QVERIFY(!QFile::exists(B.Chosen));
    }

    // A write the device refuses counts as not written, and its row stays in the list so the
    // installer can see what is left.
    void failedRowsStayListed()
    {
        TBench B;
        QVERIFY(B.Start());
        // Another serial number with the same model is no reason to refuse the file. It is loaded
        // and the difference is only pointed out.
        const TConfigFile F = ConfigOf(DvcModel::Pelkan, QStringLiteral("00077"), {{QStringLiteral("ZBR-1"), QStringLiteral("3")}});
        B.Chosen = B.Dir.filePath(QStringLiteral("other.json"));
        QVERIFY(F.Save(B.Chosen, nullptr));
        B.Device->SetParam(QStringLiteral("ZBR-1"), QStringLiteral("1"));
        // Only the write command is refused. Reading still works, so the comparison list comes up
        // and the failure falls on the write.
        B.Device->SetRefused(QStringLiteral("W"), true);
        B.Actions->OnLoad();
        QVERIFY(B.WaitDialog());
        TConfigDiffDialog *D = B.Actions->DiffDialog();
        // Another device's file: said above the list.
        QVERIFY(D->findChild<QLabel *>()->text().contains(QStringLiteral("00077")));
        QTest::mouseClick(button(D, QStringLiteral("Записать")), Qt::LeftButton);
        QVERIFY(waitUntil([D] { return !D->IsWriting(); }));
        QCOMPARE(D->StatusText(), QStringLiteral("Записано и проверено: 0, не записано: 1, не совпало: 0"));
        QCOMPARE(D->ListedNames(), QStringList{QStringLiteral("ZBR-1")});
    }

    // A file of another firmware: rows this device lacks, refuses to give or cannot take are
    // listed and never written; the rest is written.
    void otherFirmwareWritesOnlyWhatTheDeviceTakes()
    {
        TBench B;
        QVERIFY(B.Start());
        TConfigFile F = ConfigOf(DvcModel::Pelkan, kSerial, {}, QStringLiteral("2.00"));
        F.Values.insert(QStringLiteral("ZBR-1"), QStringLiteral("3"));     // written
        F.Values.insert(QStringLiteral("ZBR-2"), QStringLiteral("2"));     // written
        F.Values.insert(QStringLiteral("ZBR-3"), QStringLiteral("2"));     // the device refuses to give it
        F.Values.insert(QStringLiteral("ZBR-4"), QStringLiteral("7"));     // past the list of this firmware
        F.Values.insert(QStringLiteral("ZNE-1"), QStringLiteral("1"));     // a newer firmware's row
        B.Chosen = B.Dir.filePath(QStringLiteral("newer.json"));
        QVERIFY(F.Save(B.Chosen, nullptr));
        B.Device->SetRefusedParam(QStringLiteral("ZBR-3"), true);
        // A copy taken before loading, against which the untouched rows are compared at the end.
        const QHash<QString, QString> Before = B.Device->Params();
        B.Actions->OnLoad();
        QVERIFY(B.WaitDialog());
        TConfigDiffDialog *D = B.Actions->DiffDialog();
        QVERIFY(D->findChild<QLabel *>()->text().contains(QStringLiteral("Версия прошивки в файле 2.00, у устройства 1.00")));
        // Five rows went into the file and two can be written. The other three are each named in a
        // note with its own reason.
        QCOMPARE(D->ListedNames(), (QStringList{QStringLiteral("ZBR-1"), QStringLiteral("ZBR-2")}));
        // The notes may be spread over several labels, so the text of all of them is joined before
        // searching.
        QString Extra;
        for (QLabel *L : D->findChildren<QLabel *>())
            Extra += L->text() + QLatin1Char('\n');
        QVERIFY2(Extra.contains(QStringLiteral("Нет в этом устройстве, не записываются: ZNE-1")), qPrintable(Extra));
        QVERIFY(Extra.contains(
            QStringLiteral("Недопустимые значения, не записываются: Датчики › Зоны охраны › Зона 4 › Рубеж")));
        QVERIFY(Extra.contains(QStringLiteral("Не прочитаны, не сравниваются: Датчики › Зоны охраны › Зона 3 › Рубеж")));
        QTest::mouseClick(button(D, QStringLiteral("Записать")), Qt::LeftButton);
        QVERIFY(waitUntil([D] { return !D->IsWriting(); }));
        QCOMPARE(D->StatusText(), QStringLiteral("Записано и проверено: 2, не записано: 0, не совпало: 0"));
        QCOMPARE(B.Device->Param(QStringLiteral("ZBR-1")), QStringLiteral("3"));
        QCOMPARE(B.Device->Param(QStringLiteral("ZBR-2")), QStringLiteral("2"));
        for (const char *Kept : {"ZBR-3", "ZBR-4"})
            QCOMPARE(B.Device->Param(QLatin1String(Kept)), Before.value(QLatin1String(Kept)));
        QVERIFY(!B.Device->HasParam(QStringLiteral("ZNE-1")));
        // Two writes for two listed rows: the device was not even asked to take the other three.
        QCOMPARE(B.Rig.Link.CountFrames(QStringLiteral("W ")), 2);
        QCOMPARE(B.Device->Mistakes(), QStringList());
    }

    void backKeysWhileWritingStopIt_data()
    {
        // The helper adds both the columns and the rows; the test fetches the key and its
        // modifiers as ints and casts them back.
        KeyboardDrive::AddBackKeyRows();
    }
    void backKeysWhileWritingStopIt()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        TBench B;
        QVERIFY(B.Start());
        QVERIFY(B.LoadZoneTypes(4));
        // The dialog is deleted once closed. A QPointer turns null then, which lets the test tell
        // a closed dialog from one still open.
        QPointer<TConfigDiffDialog> D = B.Actions->DiffDialog();
        QCOMPARE(D->accessibleName(), QStringLiteral("Загрузка из файла"));
        // Key presses are meant for the active window, so the test waits until the dialog is that.
        QVERIFY(QTest::qWaitForWindowActive(D));
        // The key comes while the writes are under way (nothing has run them yet): it stops
        // them, as "Отмена" does, and the list stays.
        QTest::mouseClick(button(D, QStringLiteral("Записать")), Qt::LeftButton);
        QVERIFY(D->IsWriting());
        QTest::keyClick(D, Qt::Key(key), Qt::KeyboardModifiers(mods));
        QVERIFY(!D->IsWriting());
        QVERIFY(D->StatusText().endsWith(QStringLiteral("(запись прервана)")));
        // Runs any pending deferred deletion, so a dialog that had closed by mistake would be gone
        // by the next check instead of lingering until later.
        FlushDeletions();
        QVERIFY(D && D->isVisible());
        // With nothing under way, the same key closes it.
        QTest::keyClick(D, Qt::Key(key), Qt::KeyboardModifiers(mods));
        FlushDeletions();
        QVERIFY(D.isNull());
    }

    // Removing rows must not leave the accessible tree pointing at items that are gone. The
    // current item is among those removed, and the list is read out right at that moment.
    void writtenRowsLeaveAClearReadOut()
    {
        TBench B;
        QVERIFY(B.Start());
        QVERIFY(B.LoadZoneTypes(3));
        QPointer<TConfigDiffDialog> D = B.Actions->DiffDialog();
        auto *List = D->findChild<QTreeWidget *>();
        // One row stays behind, so there is still something to read out after the other two have
        // left.
        D->SetTicked(QStringLiteral("ZBR-3"), false);
        // The installer's row is the current one, as a screen reader follows it.
        List->setFocus();
        List->setCurrentItem(List->topLevelItem(0));
        // Read out the moment the written rows have left the list, before anything else runs,
        // as assistive tools do when told of the change.
        TQtWarnings Warnings;
        QStringList Names;
        auto *Job = D->findChild<TParamsJob *>();
        // Slots run in the order they were connected, so those the dialog has already attached to
        // the job come before this one.
        connect(Job, &TParamsJob::SignFinished, this,
                [&] { Names = ReadOut(QAccessible::queryAccessibleInterface(List)); });
        QTest::mouseClick(button(D, QStringLiteral("Записать")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !D->IsWriting(); }));
        QCOMPARE(D->ListedNames(), QStringList{QStringLiteral("ZBR-3")});
        // The raw values are read out as the words of the parameter's list: "1" in the device is
        // "Периметр" and "3" in the file is "Круглосуточная".
        QVERIFY2(Names.contains(QStringLiteral("Датчики › Зоны охраны › Зона 3 › Рубеж. В устройстве: Периметр. В файле: "
                                               "Круглосуточная")),
                 qPrintable(Names.join(QLatin1Char('|'))));
        // Joined and compared with an empty text, so that a failure prints the warnings
        // themselves.
        QCOMPARE(Warnings.Caught().join(QLatin1Char('\n')), QString());
    }

    void compareIsReadOnly()
    {
        TBench B;
        QVERIFY(B.Start());
        TConfigFile F = ConfigOf(DvcModel::Pelkan, kSerial);
        // One row of each kind: ZBR-2 can be compared, QQQ-1 is unknown to this device, and ZBR-3
        // holds a value outside its list. Only the first gets into the list.
        F.Values.insert(QStringLiteral("ZBR-2"), QStringLiteral("3"));
        F.Values.insert(QStringLiteral("QQQ-1"), QStringLiteral("3"));
        F.Values.insert(QStringLiteral("ZBR-3"), QStringLiteral("9"));
        B.Chosen = B.Dir.filePath(QStringLiteral("cmp.json"));
        QVERIFY(F.Save(B.Chosen, nullptr));
        B.Device->SetParam(QStringLiteral("ZBR-2"), QStringLiteral("0"));
        B.Actions->OnCompare();
        QVERIFY(B.WaitDialog());
        TConfigDiffDialog *D = B.Actions->DiffDialog();
        QCOMPARE(D->ListedNames(), QStringList{QStringLiteral("ZBR-2")});
        QVERIFY(button(D, QStringLiteral("Записать")) == nullptr);
        QVERIFY(D->TickedNames().isEmpty());
        // Rows the device has are named by their path; a code it does not know, as it is.
        QString Extra;
        for (QLabel *L : D->findChildren<QLabel *>())
            if (L->text().contains(QStringLiteral("не записываются")))
                Extra = L->text();
        QVERIFY2(Extra.contains(QStringLiteral("Нет в этом устройстве, не записываются: QQQ-1")), qPrintable(Extra));
        QVERIFY2(Extra.contains(QStringLiteral("Недопустимые значения, не записываются: Датчики › Зоны охраны › Зона 3 › Рубеж")),
                 qPrintable(Extra));
        // A row the device knows is named by its path, so its code must not appear in the note.
        QVERIFY(!Extra.contains(QStringLiteral("ZBR-3")));
        D->close();
        // Time for a stray write to reach the device after closing, before the value and the queue
        // are checked.
        QTest::qWait(200);
        QCOMPARE(B.Device->Param(QStringLiteral("ZBR-2")), QStringLiteral("0"));
        QVERIFY(!B.Rig.Model.HasWrites());
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("Bytes");
        QTest::addColumn<QString>("Message");
        // An empty configuration with nothing but the model set is enough, since the model alone
        // must cause the refusal.
        TConfigFile Ramsel;
        Ramsel.DvcType = DvcModel::Ramsel;
        QTest::newRow("another model") << Ramsel.ToJson() << QStringLiteral("другого устройства");
        // The text breaks off inside a key, as in a file that was only partly written.
        QTest::newRow("damaged") << QByteArray("{\"format\": \"korvisa-device-config\", \"form")
                                 << QStringLiteral("повреждён");
    }
    void refusedFiles()
    {
        QFETCH(QByteArray, Bytes);
        QFETCH(QString, Message);
        TBench B;
        QVERIFY(B.Start());
        B.Chosen = B.Dir.filePath(QStringLiteral("bad.json"));
        QFile File(B.Chosen);
        QVERIFY(File.open(QIODevice::WriteOnly));
        // Written as raw bytes because TConfigFile::Save could not produce the damaged case.
        File.write(Bytes);
        File.close();
        B.Actions->OnLoad();
        QVERIFY(B.WaitTold());
        QVERIFY2(B.Told.first().startsWith(QLatin1Char('!')) && B.Told.first().contains(Message),
                 qPrintable(B.Told.first()));
        QVERIFY(B.Actions->DiffDialog() == nullptr);
        // The file is judged before the device is read: no read request has gone over the link.
        QCOMPARE(B.Rig.Link.CountFrames(QStringLiteral("R ")), 0);
    }

    // A template from the device: the rows of the folders chosen, read first where they were
    // not yet, no serial number; it loads back only its rows.
    void templateOfChosenFolders()
    {
        TBench B;
        QVERIFY(B.Start());
        B.Chosen = B.Dir.filePath(QStringLiteral("parts.json"));
        B.Device->SetParam(QStringLiteral("PNA-2"), QStringLiteral("\"Sklad\""));
        QStringList Offered;
        // Works the real template dialog without showing it. Should the folder be missing, false
        // is returned as if the installer had cancelled; no message follows and WaitTold times
        // out.
        B.Actions->Prompts.ChooseTemplate = [&](QWidget *Parent, const TParamNode &Root, const QStringList &Changed,
                                                QStringList *Names, bool *WithSecrets) {
            TTemplateDialog Dialog(Root, Changed, Parent);
            if (!Dialog.SetFolderTicked(QStringLiteral("Разделы"), true))
                return false;
            *Names = Offered = Dialog.ChosenNames();
            *WithSecrets = Dialog.WithSecrets();
            return true;
        };
        B.Actions->OnSaveTemplate();
        QVERIFY(B.WaitTold());
        QVERIFY2(B.Told.first().startsWith(QStringLiteral("Шаблон сохранён, параметров: %1").arg(Offered.size())),
                 qPrintable(B.Told.first()));
        TConfigFile T;
        QVERIFY(TConfigFile::Load(B.Chosen, T, nullptr));
        QVERIFY(T.IsTemplate());
        QVERIFY(T.Serial.isEmpty());
        QCOMPARE(T.Firmware, QStringLiteral("1.00"));
        QStringList Kept = T.Values.keys();
        // Both lists are sorted, so only their contents are compared and not their order.
        Kept.sort();
        Offered.sort();
        QCOMPARE(Kept, Offered);
        // Parameters of other folders have codes beginning with other letters, so this shows that
        // none got in.
        for (const QString &Name : Offered)
            QVERIFY2(Name.startsWith(QLatin1Char('P')), qPrintable(Name));
        QCOMPARE(T.Values.value(QStringLiteral("PNA-2")), QStringLiteral("\"Sklad\""));
        QVERIFY(B.Rig.Close());

        // The device changes inside and outside the template: only the template's row is listed.
        B.Device->SetParam(QStringLiteral("PNA-2"), QStringLiteral("\"Office\""));
        B.Device->SetParam(QStringLiteral("ZNM-8"), QStringLiteral("\"Hall\""));
        B.Rig.Model.LoadSchema(DvcModel::Pelkan);
        B.Actions->OnLoad();
        QVERIFY(B.WaitDialog());
        QCOMPARE(B.Actions->DiffDialog()->ListedNames(), QStringList{QStringLiteral("PNA-2")});
        const QString Heading = B.Actions->DiffDialog()->findChild<QLabel *>()->text();
        // The heading gives the number of rows in the template, not the number of differences,
        // which is one here.
        QVERIFY2(Heading.startsWith(QStringLiteral("Шаблон: строк %1").arg(Offered.size())), qPrintable(Heading));
        // A template has no serial number, so the heading must not show an empty one.
        QVERIFY2(!Heading.contains(QStringLiteral("№")), qPrintable(Heading));
        B.Actions->DiffDialog()->close();
    }

    void reportFromMenu()
    {
        TBench B;
        QVERIFY(B.Start());
        B.Chosen = B.Dir.filePath(QStringLiteral("report.pdf"));
        B.Actions->OnReport();
        QVERIFY(B.WaitTold());
        QCOMPARE(B.Told.first(), QStringLiteral("Отчёт сохранён"));
        QFile File(B.Chosen);
        QVERIFY(File.open(QIODevice::ReadOnly));
        // A PDF file begins with these five characters; this tells a real document from an empty
        // file with the right name.
        QVERIFY(File.read(5) == "%PDF-");
        // The default name: model, serial and date, in the documents folder.
        const QString Default = B.Actions->DefaultPath(QStringLiteral("report"), QStringLiteral(".pdf"));
        QVERIFY2(Default.endsWith(QStringLiteral("/Pelkan-00042-") + QDate::currentDate().toString(Qt::ISODate) +
                                  QStringLiteral("-report.pdf")),
                 qPrintable(Default));
    }

    void specialTargetsAreRefusedBeforeReading_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("save") << "save";
        QTest::newRow("report") << "report";
    }
    void specialTargetsAreRefusedBeforeReading()
    {
        QFETCH(QString, entry);
        TBench B;
        QVERIFY(B.Start());
        bool Asked = false;
        // Replaces the bench's answer in order to note whether the question was put at all.
        B.Actions->Prompts.AskSecrets = [&](QWidget *, bool *) { return Asked = true; };
        const QString Fifo = B.Dir.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
        // The target is chosen through a symbolic link. The link has to be followed to find out
        // that a FIFO lies behind it.
        B.Chosen = B.Dir.filePath(QStringLiteral("link-to-fifo"));
        QVERIFY(QFile::link(Fifo, B.Chosen));
        entry == QLatin1String("save") ? B.Actions->OnSave() : B.Actions->OnReport();
        QVERIFY(B.WaitTold());
        QVERIFY2(B.Told.first().startsWith(QStringLiteral("!Сохранение отменено: это не обычный файл")),
                 qPrintable(B.Told.first()));
        // The refusal comes before the question about secrets and before any reading, so the
        // installer does not wait for a save that cannot happen.
        QVERIFY(!Asked);
        QTest::qWait(100);
        QCOMPARE(B.Rig.Link.CountFrames(QStringLiteral("R ")), 0);
        // The FIFO must still be one: it exists but is no regular file, so it was not replaced,
        // and neither was the link.
        QVERIFY(QFileInfo(Fifo).exists() && !QFileInfo(Fifo).isFile());
        QVERIFY(QFileInfo(B.Chosen).isSymLink());
    }

    void savedSecretsAreForTheOwnerOnly()
    {
        TBench B;
        QVERIFY(B.Start());
        // With 022 new files are readable by group and others, so narrow rights cannot come from a
        // strict umask of the user running the test. The call returns the old mask, which is put
        // back later.
        const mode_t Umask = ::umask(022);
        B.Chosen = B.Dir.filePath(QStringLiteral("secrets.json"));
        // The file exists beforehand and everyone may read it: saving over it must narrow the
        // rights, not keep the old ones.
        QFile Loose(B.Chosen);
        QVERIFY(Loose.open(QIODevice::WriteOnly));
        Loose.close();
        QVERIFY(Loose.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                     QFileDevice::ReadOther));
        B.WithSecrets = true;
        B.Actions->OnSave();
        ::umask(Umask);
        QVERIFY(B.WaitTold());
        QVERIFY2(B.Told.first().contains(QStringLiteral("только владельцу")), qPrintable(B.Told.first()));
        // Qt reports the current user's rights in separate bits beside the owner's. They are
        // masked out, so mode 0600 compares as owner read and write alone.
        QCOMPARE(QFileInfo(B.Chosen).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        TConfigFile Saved;
        QVERIFY(TConfigFile::Load(B.Chosen, Saved, nullptr));
        QVERIFY(Saved.Values.contains(QStringLiteral("UPW-1")));
    }

    // Opening a FIFO for reading normally blocks until someone opens it for writing, which would
    // freeze the panel. The time OnLoad takes shows whether it was opened.
    void fifoIsNotOpenedForLoading()
    {
        TBench B;
        QVERIFY(B.Start());
        B.Chosen = B.Dir.filePath(QStringLiteral("config.json"));
        QCOMPARE(::mkfifo(QFile::encodeName(B.Chosen).constData(), 0600), 0);
        TLateFifoWriter Writer(B.Chosen);
        QElapsedTimer Clock;
        Clock.start();
        B.Actions->OnLoad();
        // Taken before the writer is stopped, so that it covers OnLoad alone.
        const qint64 Blocked = Clock.elapsed();
        Writer.Stop();
        QVERIFY(B.WaitTold());
        QVERIFY2(B.Told.first().contains(QStringLiteral("не обычный файл")), qPrintable(B.Told.first()));
        QVERIFY2(Blocked < 1000, qPrintable(QString::number(Blocked)));
    }

    // An error message quotes text from the file. It must appear letter by letter and not be laid
    // out as rich text.
    void errorBoxShowsFileTextAsItStands()
    {
        TBench B;
        QVERIFY(B.Start());
        // The real message box this time, not the bench's note of it.
        TConfigActions Actions(B.Rig.Link.Hub, &B.Rig.Model, &B.Screen.Page);
        const QString File = B.Dir.filePath(QStringLiteral("markup.json"));
        Actions.Prompts.ChooseFile = [File](QWidget *, const QString &, const QString &, const QString &, bool) {
            return File;
        };
        QFile F(File);
        QVERIFY(F.open(QIODevice::WriteOnly));
        // The markup stands in a parameter name, which the error message repeats.
        F.write("{\"format\": \"korvisa-device-config\", \"formatVersion\": 1, \"model\": 4, \"firmware\": \"1\", "
                "\"serial\": \"1\", \"values\": {\"<b>Z</b><img src=x>\": 5}}");
        F.close();
        QString Shown;
        // Not a text format, so the last check also fails if the label was not found.
        int Format = -1;
        // Set up before OnLoad, because the box has to be examined and closed while it is on the
        // screen.
        WhenMessageBoxShown([&](QMessageBox *Box) {
            // Qt's own object name for the label that holds the text of a message box.
            if (auto *Label = Box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
                Shown = Label->text();
                Format = Label->textFormat();
            }
            Box->done(0);
        });
        Actions.OnLoad();
        QVERIFY2(Shown.contains(QStringLiteral("<b>Z</b><img src=x>")), qPrintable(Shown));
        QCOMPARE(Format, int(Qt::PlainText));
    }

    void defaultNameKeepsDeviceTextOutOfThePath()
    {
        TBench B;
        QVERIFY(B.Start());
        TDvcSelInfo DI;
        DI.DvcType = DvcModel::Pelkan;
        // Dots and slashes are dropped from the number: "../../etc/x" becomes "etcx", so it can
        // neither climb out of the folder nor add one to the path.
        DI.Number = QStringLiteral("../../etc/x");
        B.Actions->SetDevice(DI);
        const QString Path = B.Actions->DefaultPath(QString(), QStringLiteral(".json"));
        QVERIFY2(!Path.contains(QStringLiteral("..")), qPrintable(Path));
        QVERIFY(Path.contains(QStringLiteral("Pelkan-etcx-")));
    }
};

QTEST_MAIN(TConfigActionsTest)
#include "tst_configactions.moc"
