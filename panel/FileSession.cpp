/*
 * Keeps at most one configuration open without a device and puts its virtual device at the hub
 * while it is shown. An opening call builds the next configuration first and hands it to take,
 * which closes the present one, asking about its edits, before it shows the new one. Doc holds the
 * open configuration and Shown tells whether it stands at the hub, so Leave can clear Shown while
 * Doc stays. Saving, leaving and closing flush the hub first, because the editor's last writes may
 * not have reached the configuration yet.
 */
#include "panel/FileSession.h"

#include "link/DeviceNames.h"
#include "link/LinkHub.h"
#include "link/LinkTypes.h"
#include "model/DvcParamsModel.h"
#include "model/OfflineConfig.h"
#include "panel/ConfigActions.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>

namespace {

// Longer lists are cut: of 42 problems, 30 are listed and the closing line counts the other 12.
constexpr int kMaxListedProblems = 30;

QString chooseFile(QWidget *Parent, const QString &Title, const QString &Suggested, bool Save)
{
    return TConfigActions::ChooseFileDialog(Parent, Title, Suggested, TConfigActions::ConfigFilter(), Save);
}

int ask(QWidget *Parent, const QString &Text, const QStringList &Buttons)
{
    return AskChoice(Parent, QStringLiteral("Файл настроек"), Text, Buttons);
}

} // namespace

// The session is a child of the panel and the actions are children of the session, so Qt deletes
// them with their parents.
TFileSession::TFileSession(TLinkHub &Hub, TDvcParamsModel *Model, QWidget *Panel)
    : QObject(Panel), SaveAction(new QAction(QStringLiteral("Сохранить"), this)),
      SaveAsAction(new QAction(QStringLiteral("Сохранить как…"), this)),
      CloseAction(new QAction(QStringLiteral("Закрыть файл"), this)),
      LeaveAction(new QAction(QStringLiteral("К выбору прибора"), this)), Hub(Hub), Model(Model), Panel(Panel)
{
    // These are only the defaults: Prompts is public, and a caller may put its own functions there
    // once the object is built.
    Prompts.ChooseFile = chooseFile;
    Prompts.Ask = ask;
    Prompts.Tell = TellMessage;
    SaveAction->setShortcut(QKeySequence::Save);
    connect(SaveAction, &QAction::triggered, this, &TFileSession::Save);
    connect(SaveAsAction, &QAction::triggered, this, &TFileSession::SaveAs);
    connect(CloseAction, &QAction::triggered, this, &TFileSession::Close);
    connect(LeaveAction, &QAction::triggered, this, &TFileSession::Leave);
}

// Takes back only this configuration's device; a virtual device attached by someone else stays.
// The body runs before Doc is destroyed, so the device still exists when the hub lets go of it.
TFileSession::~TFileSession()
{
    // The hub must not keep a device that goes with the configuration.
    if (Doc && Hub.Virtual() == Doc->Device())
        Hub.AttachVirtual(nullptr);
}

void TFileSession::AddTo(QMenu *Menu)
{
    Menu->addSeparator();
    Menu->addActions({SaveAction, SaveAsAction});
}

bool TFileSession::OpenNew(int DvcType)
{
    // A null result stops before take, so the open configuration is neither asked about nor
    // closed.
    std::unique_ptr<TOfflineConfig> Next = TOfflineConfig::CreateNew(DvcType);
    return Next && take(std::move(Next));
}

bool TFileSession::OpenFile(const QString &Path)
{
    QString Error;
    std::unique_ptr<TOfflineConfig> Next = TOfflineConfig::Open(Path, &Error);
    if (!Next) {
        Prompts.Tell(Panel, QFileInfo(Path).fileName() + QStringLiteral(": ") + Error, true);
        return false;
    }
    if (!take(std::move(Next)))
        return false;
    // Next has been moved from, so the problems are read from Doc. They do not make the opening
    // fail: the configuration is already shown and the result stays true.
    if (!Doc->Problems().isEmpty())
        Prompts.Tell(Panel, ProblemsText(*Doc), false);
    return true;
}

bool TFileSession::OpenConfig(const TConfigFile &Config, const QString &Name)
{
    // A null result is passed on silently here, unlike in OpenFile, which tells the error.
    std::unique_ptr<TOfflineConfig> Next = TOfflineConfig::FromConfig(Config, Name);
    if (!Next || !take(std::move(Next)))
        return false;
    if (!Doc->Problems().isEmpty())
        Prompts.Tell(Panel, ProblemsText(*Doc), false);
    return true;
}

bool TFileSession::ChooseAndOpen()
{
    // Starts beside the open file; with nothing open, or a configuration that has no path yet, it
    // starts in the common folder.
    const QString Folder = Doc && !Doc->Path().isEmpty()
        ? QFileInfo(Doc->Path()).absolutePath()
        : TConfigActions::Folder();
    const QString Path = Prompts.ChooseFile(Panel, QStringLiteral("Открыть файл"), Folder, false);
    return !Path.isEmpty() && OpenFile(Path);
}

// The open configuration gives way only once the installer has had a say about its edits.
bool TFileSession::take(std::unique_ptr<TOfflineConfig> Next)
{
    // With nothing open Close answers true at once. On false, Next is destroyed on return and the
    // present configuration stays as it was.
    if (!Close())
        return false;
    Doc = std::move(Next);
    // Qt drops this connection when the configuration is destroyed, so a replaced one needs no
    // disconnect.
    connect(Doc.get(), &TOfflineConfig::SignModified, this, &TFileSession::SignChanged);
    emit SignChanged();
    Show();
    return true;
}

void TFileSession::Show()
{
    if (!Doc)
        return;
    // Showing what is already shown skips the reload, so the tree keeps its state, but SignShown
    // is still emitted to bring the panel back to it.
    if (!Shown) {
        Shown = true;
        // The device first, so that the new tree's first reads reach it.
        Hub.AttachVirtual(Doc->Device());
        if (Model)
            Model->LoadSchema(Doc->DvcType());
    }
    emit SignShown();
}

void TFileSession::Leave()
{
    if (!Shown)
        return;
    // What the editor wrote last is the file's before the device goes.
    Hub.FlushVirtual();
    // Cleared before the schema changes, so code that runs during the change already gets false
    // from IsShown.
    Shown = false;
    if (Model)
        Model->LoadSchema(DvcModel::None);
    // The reverse of Show: the tree is emptied first, so its rows do not outlast the device they
    // read from.
    Hub.AttachVirtual(nullptr);
    emit SignLeft();
}

bool TFileSession::Save()
{
    if (!Doc)
        return false;
    Hub.FlushVirtual();
    if (Doc->Path().isEmpty())
        return SaveAs();
    if (Doc->ChangedOnDisk()) {
        // The first button is the default, so the default answer does not overwrite. 0 goes on to
        // SaveAs, 1 falls through to saveTo, and 2 or -1 (box closed) leaves the file alone.
        const int Choice = Prompts.Ask(Panel,
                                       QStringLiteral("Файл «%1» изменён другой программой после того, как был "
                                                      "открыт здесь. Записать поверх него?")
                                           .arg(Doc->Title()),
                                       {QStringLiteral("Сохранить как…"), QStringLiteral("Записать поверх"),
                                        QStringLiteral("Отмена")});
        if (Choice == 0)
            return SaveAs();
        if (Choice != 1)
            return false;
    }
    return saveTo(Doc->Path());
}

bool TFileSession::SaveAs()
{
    if (!Doc)
        return false;
    const QString Path = Prompts.ChooseFile(Panel, QStringLiteral("Сохранить как"), suggestedPath(), true);
    // A cancelled dialog gives an empty path and so false, which Close relies on to keep the
    // configuration open.
    return !Path.isEmpty() && saveTo(Path);
}

bool TFileSession::saveTo(const QString &Path)
{
    // SaveAs arrives here without a flush of its own, so edits made up to now are collected before
    // writing.
    Hub.FlushVirtual();
    QString Error;
    QString Notice;
    if (!Doc->Save(Path, &Error, &Notice)) {
        Prompts.Tell(Panel, Error, true);
        return false;
    }
    // Sent only after a successful write, since the path and title may be new. A notice does not
    // turn the success into a failure.
    emit SignChanged();
    if (!Notice.isEmpty())
        Prompts.Tell(Panel, Notice, false);
    return true;
}

// Doc must not be null; SaveAs checks it. A saved configuration suggests its own path, a new one a
// name made of the device name, "-new-" and today's date.
QString TFileSession::suggestedPath() const
{
    if (!Doc->Path().isEmpty())
        return Doc->Path();
    const QString Name = DeviceLatinName(unsigned(Doc->DvcType())) + QStringLiteral("-new-") +
                         QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".json");
    return QDir(TConfigActions::Folder()).filePath(Name);
}

bool TFileSession::Close()
{
    if (!Doc)
        return true;
    Hub.FlushVirtual();
    if (Doc->IsModified()) {
        const int Choice = Prompts.Ask(
            Panel, QStringLiteral("Сохранить изменения в «%1» перед закрытием?").arg(Doc->Title()),
            {QStringLiteral("Сохранить"), QStringLiteral("Не сохранять"), QStringLiteral("Отмена")});
        // Choosing to save is not enough: if the write fails or the file dialog is cancelled, the
        // edits exist only here, so closing stops.
        if (Choice == 0 && !Save())
            return false;
        // Only 1 goes on without saving; 2 and -1, the box closed without a choice, both keep the
        // configuration open.
        if (Choice != 0 && Choice != 1)
            return false;
    }
    // The hub has to let go of the virtual device before Doc, which owns it, is destroyed. When
    // the configuration is not shown, Leave does nothing.
    Leave();
    Doc.reset();
    // Sent after the reset, so listeners that ask Current get null.
    emit SignChanged();
    return true;
}

QString TFileSession::ProblemsText(const TOfflineConfig &Doc)
{
    const QList<TOfflineConfig::TProblem> &P = Doc.Problems();
    QStringList Lines{QStringLiteral("Значения файла, которые не загружены (%1); в файле они остаются как были:")
                          .arg(P.size())};
    for (int I = 0; I < P.size() && I < kMaxListedProblems; ++I) {
        const TOfflineConfig::TProblem &R = P.at(I);
        // A problem with no path in the tree is listed by its name alone, otherwise as path and
        // name in brackets.
        const QString Row = R.Path.isEmpty() ? R.Name : QStringLiteral("%1 (%2)").arg(R.Path, R.Name);
        Lines << Row + QStringLiteral(": ") + R.Reason;
    }
    if (P.size() > kMaxListedProblems)
        Lines << QStringLiteral("… и ещё %1").arg(P.size() - kMaxListedProblems);
    return Lines.join(QLatin1Char('\n'));
}
