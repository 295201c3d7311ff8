/*
 * Turns the program's windows into PNG files and takes the tour from the device list to the
 * parameters screen. Connect drives that path: it waits for a listed device, visits About,
 * connects, answers the password dialog if the model needs one, and hands back the screen the
 * later groups work on. The pictures on the way go through Save, which records each success in the
 * list behind Written. A step that fails or outlasts kWaitMs ends the path with null or false.
 */
#include "tools/screenshots/Shots.h"

#include "app/MainWin.h"
#include "connect/AboutDialog.h"
#include "connect/SelDvcWidget.h"
#include "params/ParamsWidget.h"
#include "settings/PasswordRules.h"
#include "tests/support/ProgramDriver.h"
#include "ui/PwdDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include <cstdio>

namespace Shots {

// The reference is to one list that lives as long as the program, so callers see what Save has
// appended. Failed pictures are not in it.
QStringList &Written()
{
    static QStringList Names;
    return Names;
}

bool Save(const QString &Dir, const QString &Name)
{
    // Lets pending layout and repaint events run first, so the grab does not show an earlier
    // state.
    QCoreApplication::processEvents();
    // Dialogs are windows of their own: each is drawn where it stands over the main window.
    QPixmap Picture = MainWin->grab();
    QPainter P(&Picture);
    for (QWidget *W : QApplication::topLevelWidgets()) {
        // The main window is already the background, and closed dialogs may still exist as hidden
        // windows.
        if (W == MainWin || !W->isVisible() || W->windowType() == Qt::Desktop)
            continue;
        // Screen positions become positions in the picture: a dialog at (500, 300) over a main
        // window at (100, 100) is drawn at (400, 200). Parts beyond the main window are cut off.
        P.drawPixmap(W->geometry().topLeft() - MainWin->geometry().topLeft(), W->grab());
    }
    // The painter has to release the pixmap before it is saved.
    P.end();
    const QString Path = QDir(Dir).filePath(Name);
    const bool Ok = Picture.save(Path, "PNG");
    std::printf("%s %s\n", Ok ? "saved" : "FAILED", qPrintable(Name));
    if (Ok)
        Written() << QFileInfo(Path).absoluteFilePath();
    return Ok;
}

bool About(const QString &Dir)
{
    const ProgramRig::TWindowDriver Ui;
    TSelDvcWidget *Screen = Ui.Selection();
    QTest::mouseClick(Screen->findChild<QToolButton *>(QStringLiteral("MenuButton")), Qt::LeftButton);
    auto *Menu = Screen->findChild<QMenu *>();
    if (!Menu || !WaitUntil([&] { return Menu->isVisible(); }, kWaitMs) || Menu->actions().isEmpty())
        return false;
    // The entry is taken by position, so "О программе" must stay first in this menu. Triggering it
    // in code does not close the menu, hence the hide.
    Menu->actions().first()->trigger();
    Menu->hide();
    auto *Dialog = Screen->findChild<TAboutDialog *>();
    if (!Dialog || !WaitUntil([&] { return Dialog->isVisible(); }, kWaitMs))
        return false;
    const bool Ok = Save(Dir, QStringLiteral("about.png"));
    Dialog->close();
    // Carries out any deletion posted by the close now, so that a later findChild does not meet
    // the closed dialog.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return Ok;
}

// The same button opens the menu when no page is open, as Menu uses it, so call this only from a
// page.
void Back()
{
    const ProgramRig::TWindowDriver Ui;
    QTest::mouseClick(Ui.Panel()->findChild<QToolButton *>(QStringLiteral("GrayButton")), Qt::LeftButton);
}

TParamsWidget *Connect(const QString &Password, const QString &Dir)
{
    const ProgramRig::TWindowDriver Ui;
    if (!WaitUntil([&] { return !Ui.Listed().isEmpty(); }, kWaitMs) || !Save(Dir, QStringLiteral("select.png")))
        return nullptr;
    if (!About(Dir))
        return nullptr;
    // Read before connecting, while the selection screen still shows its choice.
    const std::optional<TDvcSelInfo> Listed = Ui.Selection()->SelectedDevice();
    Ui.Connect();
    if (Listed && NeedsPassword(Listed->DvcType)) {
        if (!WaitUntil([] { return PwdDialog != nullptr && PwdDialog->isVisible(); }, kWaitMs))
            return nullptr;
        QTest::keyClicks(PwdDialog->findChild<QLineEdit *>(), Password);
        if (!Save(Dir, QStringLiteral("password.png")))
            return nullptr;
        // Cleared after the picture, which therefore shows the box as the dialog came up with it.
        PwdDialog->findChild<QCheckBox *>()->setChecked(false);
        QTest::keyClick(PwdDialog->findChild<QLineEdit *>(), Qt::Key_Return);
    }
    if (!Ui.WaitPanel(kWaitMs))
        return nullptr;
    // The first rows' values come in just after the panel shows.
    QTest::qWait(kTreeAnimationMs);
    if (!Save(Dir, QStringLiteral("panel.png")))
        return nullptr;
    return Ui.Panel()->findChild<TParamsWidget *>();
}

} // namespace Shots
