/*
 * Runs the menu actions that save, load, compare and report a device's configuration and save its
 * journal. The usual path is: check that nothing else is running, ask the user for a file, read
 * from the device what is still needed, then go on in a stored continuation. Reading has two
 * routes, the object's own job with a progress dialog (readThen, onReadDone) and the panel's
 * read-all driver (readAllThen, onReadAllFinished), and each keeps its own continuation. Serial
 * and Firmware are shared by file names, file headers, reports and comparison warnings, so
 * SetDevice or SetFile has to come before the actions are used.
 */
#include "panel/ConfigActions.h"

#include "journal/JrnCsv.h"
#include "link/DeviceWatch.h"
#include "link/FileAccess.h"
#include "link/LinkHub.h"
#include "model/Catalogues.h"
#include "model/ConfigFile.h"
#include "model/ConfigValues.h"
#include "model/DvcParamsModel.h"
#include "model/OfflineConfig.h"
#include "model/ParamsJob.h"
#include "model/ReadAllDriver.h"
#include "panel/ConfigDiffDialog.h"
#include "panel/ConfigReport.h"
#include "register/RegisterRecords.h"
#include "register/SessionRecorder.h"
#include "panel/TemplateDialog.h"
#include "ui/MessageBox.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

const QString kConfigFilter = QStringLiteral("Файлы настроек (*.json)");

// WithSecrets is written only when the user confirms. The box has only the two standard buttons,
// so every way out other than OK counts as a refusal.
bool askSecrets(QWidget *Parent, bool *WithSecrets)
{
    QMessageBox Box(QMessageBox::Question, QStringLiteral("Сохранить в файл"),
                    QStringLiteral("Сохранить настройки устройства в файл?"), QMessageBox::Ok | QMessageBox::Cancel,
                    Parent);
    Box.button(QMessageBox::Ok)->setText(QStringLiteral("Сохранить"));
    // The check box belongs to Box, which lives on the stack, so it goes away with it and needs no
    // delete.
    auto *Secrets = new QCheckBox(QStringLiteral("включить пароли и ключи"), &Box);
    Secrets->setAccessibleName(Secrets->text());
    Box.setCheckBox(Secrets);
    if (Box.exec() != QMessageBox::Ok)
        return false;
    *WithSecrets = Secrets->isChecked();
    return true;
}

// An accepted dialog with no names chosen is reported as a cancel, so the caller does not go on to
// ask for a path for a template without rows.
bool chooseTemplate(QWidget *Parent, const TParamNode &Root, const QStringList &Changed, QStringList *Names,
                    bool *WithSecrets)
{
    TTemplateDialog Dialog(Root, Changed, Parent ? Parent->window() : nullptr);
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    *Names = Dialog.ChosenNames();
    *WithSecrets = Dialog.WithSecrets();
    return !Names->isEmpty();
}

QAction *entry(const QString &Text, QObject *Parent)
{
    return new QAction(Text, Parent);
}

} // namespace

TConfigActions::TConfigActions(TLinkHub &Hub, TDvcParamsModel *Model, QWidget *Panel)
    : QObject(Panel), SaveAction(entry(QStringLiteral("Сохранить в файл…"), this)),
      TemplateAction(entry(QStringLiteral("Сохранить как шаблон…"), this)),
      LoadAction(entry(QStringLiteral("Загрузить из файла…"), this)),
      LoadOpenAction(entry(QStringLiteral("Загрузить открытый файл"), this)),
      CompareAction(entry(QStringLiteral("Сравнить с файлом…"), this)),
      ReportAction(entry(QStringLiteral("Отчёт…"), this)),
      JournalAction(entry(QStringLiteral("Сохранить журнал…"), this)), Model(Model), Panel(Panel),
      Job(new TParamsJob(Model, this)), Presence(new TDeviceWatch(this))
{
    // The slots reach these dialogs through Prompts and not directly, so putting another callable
    // here changes how the user is asked without touching the save and load steps. Each of them
    // must be set, since the slots call them unchecked.
    Prompts.ChooseFile = ChooseFileDialog;
    Prompts.AskSecrets = askSecrets;
    Prompts.Tell = TellMessage;
    Prompts.ChooseTemplate = chooseTemplate;
    connect(SaveAction, &QAction::triggered, this, &TConfigActions::OnSave);
    connect(TemplateAction, &QAction::triggered, this, &TConfigActions::OnSaveTemplate);
    connect(LoadAction, &QAction::triggered, this, &TConfigActions::OnLoad);
    connect(LoadOpenAction, &QAction::triggered, this, &TConfigActions::OnLoadOpenFile);
    connect(CompareAction, &QAction::triggered, this, &TConfigActions::OnCompare);
    connect(ReportAction, &QAction::triggered, this, &TConfigActions::OnReport);
    connect(JournalAction, &QAction::triggered, this, &TConfigActions::OnSaveJournal);
    // With a Total of 400, going from 4 to 5 stays at 1 percent and is skipped, while going from 7
    // to 8 passes from 1 to 2 and is drawn. The last step is let through whatever its percentage.
    connect(Job, &TParamsJob::SignProgress, this, [this](int Done, int Total) {
        // Each step would repaint the dialog: a hundred steps are enough to watch.
        if (!ReadProgress || (Done * 100 / Total == ReadProgress->value() * 100 / Total && Done != Total))
            return;
        ReadProgress->setMaximum(Total);
        // On a modal progress dialog setValue also processes pending events, so a click on the
        // cancel button can be handled inside this call. Keep it the last use of the dialog here.
        ReadProgress->setValue(Done);
    });
    connect(Job, &TParamsJob::SignFinished, this, &TConfigActions::onReadDone);
    connect(Presence, &TDeviceWatch::SignGone, Job, &TParamSweep::Interrupt);
    // The firmware version comes with the identification of each connection; a device gone
    // for good ends a read under way.
    connect(&Hub, &TLinkHub::SignCmdResult, this, &TConfigActions::OnCmdResult);
    connect(&Hub, &TLinkHub::SignAddDevice, Presence, &TDeviceWatch::OnAddDevice);
}

// File tells that the menu belongs to an open file and not to a device. Saving, loading the open
// file and the journal are then left out, while the template, load, compare and report entries
// stay.
void TConfigActions::AddTo(QMenu *Menu, bool HasJournal, bool File)
{
    Menu->addSeparator();
    if (!File)
        Menu->addAction(SaveAction);
    Menu->addActions({TemplateAction, LoadAction});
    if (!File && offersOpenFile()) {
        // The title is put in each time the menu is built, because another file may have been set
        // since the last time.
        LoadOpenAction->setText(QStringLiteral("Загрузить открытый файл «%1»").arg(OpenFile->Title()));
        Menu->addAction(LoadOpenAction);
    }
    Menu->addActions({CompareAction, ReportAction});
    if (HasJournal && !File)
        Menu->addAction(JournalAction);
}

// Firmware is emptied because the new device's version is known only once its "V" reply reaches
// OnCmdResult; until then the old one would end up in files and reports. An open comparison was
// made with the former values, so it is closed.
void TConfigActions::SetDevice(const TDvcSelInfo &DI)
{
    Serial = DI.Number;
    Firmware.clear();
    Presence->Watch(DI);
    if (Diff)
        Diff->close();
}

void TConfigActions::SetFile(const TOfflineConfig *Doc)
{
    // No device to lose: a file does not go away while it is read.
    Presence->Stop();
    Serial = Doc->Serial();
    Firmware = Doc->Firmware();
    if (Diff)
        Diff->close();
}

void TConfigActions::SetOpenFile(TOfflineConfig *Doc)
{
    OpenFile = Doc;
}

// A file can be offered only when a device type is set and both types are equal. OnLoadOpenFile
// asks again, since either may change between building the menu and the click.
bool TConfigActions::offersOpenFile() const
{
    return OpenFile && Model->DvcType() != DvcModel::None && OpenFile->DvcType() == Model->DvcType();
}

void TConfigActions::SetJournal(const QAbstractItemModel *J)
{
    Journal = J;
}

void TConfigActions::SetReadAll(TReadAllDriver *Driver, std::function<bool()> Start)
{
    ReadAll = Driver;
    StartReadAll = std::move(Start);
    connect(Driver, &TReadAllDriver::SignFinished, this, &TConfigActions::onReadAllFinished);
}

void TConfigActions::SetRecorder(TSessionRecorder *R)
{
    Recorder = R;
}

// Then may run before this returns, when nothing is unread, or much later from a finish signal.
// Callers therefore have to capture their paths and flags by value, and must not do anything after
// the call that relies on Then having run. When StartReadAll refuses, Then is dropped without a
// message from here.
void TConfigActions::readAllThen(const std::function<void()> &Then)
{
    if (!ReadAll) {
        readThen(ReportNamesToRead(Model->RootNode()), Then);
        return;
    }
    if (ReadAll->Unread() == 0) {
        Then();
        return;
    }
    if (!StartReadAll())
        return;
    // While this is set busy() is true, so no other save or load can replace the continuation.
    AfterReadAll = Then;
}

void TConfigActions::onReadAllFinished(const TSweepResult &R)
{
    // The continuation is taken out and cleared before it runs. It shows message boxes, which run
    // their own event loop, and a leftover would also be called at the end of the next full
    // reading, one the user may have started for another purpose.
    const std::function<void()> Then = AfterReadAll;
    AfterReadAll = nullptr;
    // The panel's strip has told how the reading went; a stopped one saves nothing.
    if (Then && !R.Cancelled && !R.Interrupted)
        Then();
}

void TConfigActions::OnCmdResult(TCmdData C)
{
    // Only the version text is of use here, so the device type that the call returns is ignored. A
    // failed "V" leaves the known version as it is.
    if (C.Cmd == QLatin1String("V") && C.Error == 0)
        DeviceTypeFromName(C.Answer, &Firmware);
}

QString TConfigActions::DefaultPath(const QString &Kind, const QString &Suffix) const
{
    // The parts are model, serial, ISO date and, when given, Kind: a report ends in "-report.pdf",
    // while a plain save passes an empty Kind and ends right after the date.
    QString Name = DeviceLatinName(unsigned(Model->DvcType())) + QLatin1Char('-') + FileNamePart(Serial) +
                   QLatin1Char('-') + QDate::currentDate().toString(Qt::ISODate);
    if (!Kind.isEmpty())
        Name += QLatin1Char('-') + Kind;
    return QDir(Folder()).filePath(Name + Suffix);
}

QString TConfigActions::ConfigFilter()
{
    return kConfigFilter;
}

// Keeps only Latin letters, digits, "_" and "-", so a serial cannot bring a path separator into
// the name: "12/34 A" gives "1234A". Text with none of these characters gives "device", which
// avoids an empty part between the dashes.
QString TConfigActions::FileNamePart(const QString &Text)
{
    QString T = Text;
    T.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")));
    return T.isEmpty() ? QStringLiteral("device") : T;
}

QString TConfigActions::ChooseFileDialog(QWidget *Parent, const QString &Title, const QString &Suggested,
                                         const QString &Filter, bool Save)
{
    return Save ? QFileDialog::getSaveFileName(Parent, Title, Suggested, Filter)
                : QFileDialog::getOpenFileName(Parent, Title, Suggested, Filter);
}

QString TConfigActions::Folder()
{
    // Every dialog of the panel starts in the same folder: the documents folder, made when a
    // new account has none yet, else the home folder.
    const QString Documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // mkpath is also true for a folder that already exists, so the home folder is used only when
    // there is no documents location or it cannot be made.
    return !Documents.isEmpty() && QDir().mkpath(Documents) ? Documents : QDir::homePath();
}

// Covers both reading routes, a continuation still waiting, and a panel with no device type set.
// An open comparison is not part of it: saving and reporting stay possible beside one, and the
// load and compare paths test Diff themselves.
bool TConfigActions::busy() const
{
    return Job->IsRunning() || AfterReadAll || (ReadAll && ReadAll->IsRunning()) || Model->DvcType() == 0;
}

void TConfigActions::OnSave()
{
    if (busy())
        return;
    const QString Path = Prompts.ChooseFile(Panel, QStringLiteral("Сохранить в файл"),
                                            DefaultPath(QString(), QStringLiteral(".json")), kConfigFilter, true);
    bool WithSecrets = false;
    // The order matters: the question about secrets comes only after a path was chosen and found
    // usable.
    if (Path.isEmpty() || !targetUsable(Path) || !Prompts.AskSecrets(Panel, &WithSecrets))
        return;
    readAllThen([this, Path, WithSecrets] {
        QStringList Unread;
        // Everything was read for it: the register keeps the whole configuration, and the file.
        if (writeFile(CaptureConfig(Model->RootNode(), WithSecrets, &Unread), Path,
                      QStringLiteral("Сохранено параметров"), Unread)
            && Recorder) {
            Recorder->TakeSnapshot(SnapshotReason::SavedFile);
            Recorder->FileWritten(FileKind::Config, Path);
        }
    });
}

bool TConfigActions::targetUsable(const QString &Path)
{
    // Before anything is read for the file: minutes of reading are not spent on a save
    // that cannot be written.
    const QString Problem = SaveTargetProblem(Path);
    if (Problem.isEmpty())
        return true;
    Prompts.Tell(Panel, Problem, true);
    return false;
}

void TConfigActions::OnLoad()
{
    loadOrCompare(true);
}

void TConfigActions::OnCompare()
{
    loadOrCompare(false);
}

// Loading and comparing differ only in the dialog title and in Write, which is handed on to the
// comparison dialog.
void TConfigActions::loadOrCompare(bool Write)
{
    if (busy() || Diff)
        return;
    // An existing folder: a path that is not one would be offered as the file's name.
    const QString Path = Prompts.ChooseFile(Panel, Write ? QStringLiteral("Загрузить из файла")
                                                         : QStringLiteral("Сравнить с файлом"),
                                            Folder(), kConfigFilter, false);
    if (Path.isEmpty())
        return;
    TConfigFile File;
    QString Error;
    if (!TConfigFile::Load(Path, File, &Error)) {
        Prompts.Tell(Panel, Error, true);
        return;
    }
    CompareWith(File, Write);
}

void TConfigActions::OnLoadOpenFile()
{
    if (busy() || Diff || !offersOpenFile())
        return;
    CompareWith(OpenFile->Content(), true);
}

// True means that the comparison was started, not that its dialog is open, since the reading may
// still be under way. The busy and Diff tests are repeated here because a file dialog has run its
// event loop since the caller made them.
bool TConfigActions::CompareWith(const TConfigFile &File, bool Write)
{
    if (busy() || Diff)
        return false;
    // Tested before any reading, so a file that does not fit the device costs no time on the link.
    const QString Mismatch = FileMismatch(File, Model->DvcType());
    if (!Mismatch.isEmpty()) {
        Prompts.Tell(Panel, Mismatch, true);
        return false;
    }
    readThen(NamesToRead(*Model, File), [this, File, Write] {
        // Serial and Firmware are taken when the reading has ended, not when it began, so a
        // version that arrived in between is used.
        QStringList Warnings = FileWarnings(File, Serial, Firmware);
        if (File.IsTemplate())
            Warnings.prepend(QStringLiteral("Шаблон: строк %1, сравниваются и записываются только они")
                                 .arg(File.Values.size()));
        Diff = new TConfigDiffDialog(Model, CompareConfig(*Model, File), Warnings, Write, Panel->window());
        Diff->show();
    });
    return true;
}

void TConfigActions::OnSaveTemplate()
{
    if (busy())
        return;
    QStringList Names;
    bool WithSecrets = false;
    if (!Prompts.ChooseTemplate(Panel, Model->RootNode(), Model->WrittenNames(), &Names, &WithSecrets))
        return;
    const QString Path = Prompts.ChooseFile(Panel, QStringLiteral("Сохранить как шаблон"),
                                            DefaultPath(QStringLiteral("template"), QStringLiteral(".json")),
                                            kConfigFilter, true);
    if (Path.isEmpty() || !targetUsable(Path))
        return;
    // Only the chosen names are read, not the whole configuration. That is why the register is
    // told of the file but takes no snapshot, unlike in OnSave.
    readThen(NamesToRead(*Model, Names), [this, Path, Names, WithSecrets] {
        QStringList Unread;
        if (writeFile(CaptureTemplate(Model->RootNode(), Names, WithSecrets, &Unread), Path,
                      QStringLiteral("Шаблон сохранён, параметров"), Unread)
            && Recorder)
            Recorder->FileWritten(FileKind::Config, Path);
    });
}

// F comes by value because the header is filled in here, after the capture. A template gets no
// serial, as it is not tied to one device. False means the error was already shown, so callers
// only skip their register entries.
bool TConfigActions::writeFile(TConfigFile F, const QString &Path, const QString &Heading, const QStringList &Unread)
{
    F.Program = QStringLiteral("korvisa-device ") + QCoreApplication::applicationVersion();
    F.DvcType = Model->DvcType();
    F.ModelName = DeviceLatinName(unsigned(F.DvcType));
    F.Firmware = Firmware;
    if (!F.IsTemplate())
        F.Serial = Serial;
    F.Saved = QDateTime::currentDateTimeUtc();
    const QStringList NotKept = F.TakeOutUnstorable();
    QString Error;
    QString Notice;
    if (!F.Save(Path, &Error, &Notice)) {
        Prompts.Tell(Panel, Error, true);
        return false;
    }
    // With 120 values and 3 left out, a plain save tells "Сохранено параметров: 120" and below it
    // "Без паролей и ключей: 3". Lines with nothing to count are not added.
    QString Text = QStringLiteral("%1: %2").arg(Heading).arg(F.Values.size());
    if (!F.Omitted.isEmpty())
        Text += QStringLiteral("\nБез паролей и ключей: %1").arg(F.Omitted.size());
    if (!Unread.isEmpty())
        Text += QStringLiteral("\nНе прочитаны и не сохранены: %1").arg(Unread.size());
    for (const QString &N : NotKept)
        Text += QStringLiteral("\nНе сохранено: ") + N;
    if (!Notice.isEmpty())
        Text += QStringLiteral("\n") + Notice;
    Prompts.Tell(Panel, Text, false);
    return true;
}

void TConfigActions::OnReport()
{
    if (busy())
        return;
    const QString Path = Prompts.ChooseFile(Panel, QStringLiteral("Отчёт"),
                                            DefaultPath(QStringLiteral("report"), QStringLiteral(".pdf")),
                                            QStringLiteral("PDF (*.pdf)"), true);
    if (Path.isEmpty() || !targetUsable(Path))
        return;
    readAllThen([this, Path] {
        QString Error;
        // Built after the reading, so the report carries the time at which its values were
        // complete.
        const TReportInfo Info{Model->DvcType(), Serial, Firmware, QDateTime::currentDateTimeUtc()};
        if (!SaveConfigReport(Path, Model->RootNode(), Info, &Error)) {
            Prompts.Tell(Panel, Error, true);
            return;
        }
        if (Recorder) {
            Recorder->TakeSnapshot(SnapshotReason::Report);
            Recorder->FileWritten(FileKind::Report, Path);
        }
        Prompts.Tell(Panel, QStringLiteral("Отчёт сохранён"), false);
    });
}

// Writes the rows the journal model already holds and reads nothing from the device, so there is
// no test of busy() and no continuation. An empty model is answered with a hint to open the
// journal first.
void TConfigActions::OnSaveJournal()
{
    if (!Journal || Model->DvcType() != DvcModel::TivorII)
        return;
    if (Journal->rowCount() == 0) {
        Prompts.Tell(Panel, QStringLiteral("Журнал ещё не прочитан: откройте «Журнал»"), true);
        return;
    }
    const QString Path = Prompts.ChooseFile(Panel, QStringLiteral("Сохранить журнал"),
                                            DefaultPath(QStringLiteral("journal"), QStringLiteral(".csv")),
                                            QStringLiteral("CSV (*.csv)"), true);
    if (Path.isEmpty() || !targetUsable(Path))
        return;
    QString Error;
    if (!SaveJournalCsv(Path, *Journal, &Error)) {
        Prompts.Tell(Panel, Error, true);
        return;
    }
    if (Recorder)
        Recorder->FileWritten(FileKind::Journal, Path);
    Prompts.Tell(Panel, QStringLiteral("Журнал сохранён: записей %1").arg(Journal->rowCount()), false);
}

// With no names Then runs at once, without a dialog or a job. Otherwise it waits in AfterRead,
// which is stored before the reads start so that onReadDone finds it however early they end.
void TConfigActions::readThen(const QStringList &Names, const std::function<void()> &Then)
{
    if (Names.isEmpty()) {
        Then();
        return;
    }
    AfterRead = Then;
    auto *Dialog = new QProgressDialog(QStringLiteral("Чтение параметров устройства..."), QStringLiteral("Отмена"), 0,
                                       Names.size(), Panel);
    Dialog->setAttribute(Qt::WA_DeleteOnClose);
    Dialog->setWindowModality(Qt::WindowModal);
    Dialog->setMinimumDuration(0);
    // By default the dialog would reset and hide itself on reaching its maximum. It has to stay
    // until onReadDone closes it, which also deletes it.
    Dialog->setAutoClose(false);
    Dialog->setAutoReset(false);
    Dialog->setAccessibleName(QStringLiteral("Чтение параметров"));
    connect(Dialog, &QProgressDialog::canceled, Job, &TParamsJob::Cancel);
    ReadProgress = Dialog;
    Dialog->show();
    Job->StartReads(Names);
}

void TConfigActions::onReadDone()
{
    if (ReadProgress)
        ReadProgress->close();
    const std::function<void()> Then = AfterRead;
    // Cleared on every outcome, so the continuation of a cancelled or interrupted read cannot run
    // after a later one.
    AfterRead = nullptr;
    // A cancel is the user's own choice and ends silently; it is tested first, so it also wins
    // over a lost connection, which is told.
    if (Job->Result().Cancelled || !Then)
        return;
    if (Job->Result().Interrupted) {
        Prompts.Tell(Panel, QStringLiteral("Нет связи с устройством"), true);
        return;
    }
    Then();
}
