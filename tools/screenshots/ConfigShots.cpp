// The comparison list of "Загрузить из файла…" and the first page of the hand-over report,
// chosen from the device panel's menu with the file dialogs answered in advance.
#include "tools/screenshots/Shots.h"

#include "connect/DvcWidget.h"
#include "model/ConfigFile.h"
#include "panel/ConfigActions.h"
#include "tests/support/EventWait.h"
#include "tests/support/ProgramDriver.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace Shots {
namespace {

// Upper limit for the wait in reportShot, which ends earlier once the report's message arrives.
constexpr int kReadAllMs = 60000;
// Passed to pdftoppm: each inch of the page becomes 70 pixels.
constexpr int kRenderDpi = 70;

/// A file of the same model whose values differ from the device in a few rows, with a
/// code this device does not have.
TConfigFile differingFile(const QString &Serial)
{
    TConfigFile F;
    F.DvcType = DvcModel::Pelkan;
    F.Serial = Serial;
    F.Firmware = QStringLiteral("1.00");
    F.Values.insert(QStringLiteral("ZBR-2"), QStringLiteral("3"));
    // Text values carry their quotes inside the string, unlike the numbers and the address.
    F.Values.insert(QStringLiteral("ZNM-2"), QStringLiteral("\"Sklad\""));
    F.Values.insert(QStringLiteral("ZBR-3"), QStringLiteral("2"));
    F.Values.insert(QStringLiteral("SRE-1"), QStringLiteral("10,0,0,7"));
    F.Values.insert(QStringLiteral("UNA-4"), QStringLiteral("\"Ivanov\""));
    // compareShot unticks this row by its code, so the entry has to stay.
    F.Values.insert(QStringLiteral("TMZ"), QStringLiteral("6"));
    F.Values.insert(QStringLiteral("XYZ-1"), QStringLiteral("1"));
    return F;
}

/// The program's own file dialog, as "Загрузить из файла…" opens it in the documents folder
/// with a saved file or two in it; a window of its own, so it is its own picture.
bool fileDialogShot(TConfigActions &Files, const TConfigActions::TPrompts &Real, const QString &Serial,
                    const QString &Dir)
{
    const QString Documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(Documents);
    for (const char *Day : {"2026-12-14", "2026-12-21"}) {
        const QString Name = QStringLiteral("Pelkan-%1-%2.json").arg(Serial, QLatin1String(Day));
        if (!differingFile(Serial).Save(QDir(Documents).filePath(Name), nullptr))
            return false;
    }
    // Puts the real dialog back for this shot, in case the prompt was replaced.
    Files.Prompts.ChooseFile = Real.ChooseFile;
    bool Ok = false;
    // A std::function, so the lambda can name itself and schedule another try. It captures locals
    // by reference, which works because they stay alive while OnLoad runs the dialog.
    std::function<void()> Shoot = [&] {
        auto *Dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!Dialog) {
            // The dialog may not be up yet; look again in 50 ms.
            QTimer::singleShot(50, Shoot);
            return;
        }
        // Lets pending layout and paint events finish before the window is grabbed.
        QCoreApplication::processEvents();
        const QString Path = QDir(Dir).filePath(QStringLiteral("file-dialog.png"));
        Ok = Dialog->grab().save(Path, "PNG");
        std::printf("%s file-dialog.png\n", Ok ? "saved" : "FAILED");
        if (Ok)
            Written() << QFileInfo(Path).absoluteFilePath();
        // Closes the dialog with no file chosen, which lets OnLoad return.
        Dialog->reject();
    };
    // The timer has to be armed before OnLoad, since the picture is taken from inside the dialog's
    // own event loop.
    QTimer::singleShot(300, Shoot);
    Files.OnLoad();
    return Ok;
}

bool compareShot(TConfigActions &Files, const QString &Work, const QString &Serial, const QString &Dir)
{
    const QString Path = QDir(Work).filePath(QStringLiteral("pelkan.json"));
    if (!differingFile(Serial).Save(Path, nullptr))
        return false;
    // Answers at once with the prepared file instead of opening a dialog. Path is captured by
    // value because the callback stays in Prompts after this function returns.
    Files.Prompts.ChooseFile = [Path](QWidget *, const QString &, const QString &, const QString &, bool) {
        return Path;
    };
    Files.OnLoad();
    // The comparison need not be open when OnLoad returns, so wait for it in the event loop and
    // give up after kWaitMs.
    if (!WaitInEventLoop([&] { return Files.DiffDialog() != nullptr; }, kWaitMs))
        return false;
    TConfigDiffDialog *Dialog = Files.DiffDialog();
    Dialog->SetTicked(QStringLiteral("TMZ"), false);
    const bool Ok = Save(Dir, QStringLiteral("config-compare.png"));
    // Closed after the picture, so the dialog does not stay open during the report shot.
    Dialog->close();
    return Ok;
}

bool reportShot(TConfigActions &Files, const QString &Work, const QString &Dir)
{
    const QString Pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    const QString Path = QDir(Work).filePath(QStringLiteral("report.pdf"));
    Files.Prompts.ChooseFile = [Path](QWidget *, const QString &, const QString &, const QString &, bool) {
        return Path;
    };
    bool Told = false;
    // Told is captured by reference, so this callback must not be used after the function returns;
    // ConfigScreens puts the saved prompts back right afterwards.
    Files.Prompts.Tell = [&Told](QWidget *, const QString &, bool) { Told = true; };
    Files.OnReport();
    // Without pdftoppm the shot fails at once, with no wait. Otherwise any message through Tell
    // ends the wait, and whether a usable PDF exists shows in pdftoppm's exit code.
    if (Pdftoppm.isEmpty() || !WaitInEventLoop([&] { return Told; }, kReadAllMs))
        return false;
    // No extension here: with -singlefile, pdftoppm appends .png itself and leaves out the page
    // number, which is why the path is completed below.
    const QString Png = QDir(Dir).filePath(QStringLiteral("config-report"));
    const int Code = QProcess::execute(Pdftoppm, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                  QStringLiteral("1"), QStringLiteral("-r"), QString::number(kRenderDpi),
                                                  QStringLiteral("-png"), QStringLiteral("-singlefile"), Path, Png});
    std::printf("%s config-report.png\n", Code == 0 ? "saved" : "FAILED");
    if (Code != 0)
        return false;
    Written() << QFileInfo(Png + QStringLiteral(".png")).absoluteFilePath();
    return true;
}

} // namespace

// Takes the three pictures in turn and returns true only if all succeed; a failed one does not
// stop the next, as each call stands left of &&.
bool ConfigScreens(const QString &Serial, const QString &Dir)
{
    const ProgramRig::TWindowDriver Ui;
    TConfigActions *Files = Ui.Panel()->FileActions();
    // Holds the comparison file and the PDF, and is deleted with its contents on return.
    QTemporaryDir Work;
    // A copy taken before the shots replace the prompts; it supplies the real file dialog to the
    // first shot and is restored at the end.
    const TConfigActions::TPrompts Saved = Files->Prompts;
    bool Ok = fileDialogShot(*Files, Saved, Serial, Dir);
    Ok = compareShot(*Files, Work.path(), Serial, Dir) && Ok;
    Ok = reportShot(*Files, Work.path(), Dir) && Ok;
    Files->Prompts = Saved;
    return Ok;
}

} // namespace Shots
