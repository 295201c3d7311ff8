#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

class QCoreApplication;

// Where the program meets the desktop: Qt's own texts in Russian, the desktop entry its
// windows belong to, and its icon.

/// The desktop entry of the program (its file name without ".desktop"), which is also the
/// application id the desktop knows its windows by.
inline const QString kDesktopId = QStringLiteral("ru.korvisa.KorvisaDevice");

/// Installs Qt's own Russian translations (file dialogs, standard buttons, the context
/// menus of text fields, the modules' error texts) from the translations folder of the Qt
/// the program runs on (QLibraryInfo::TranslationsPath), and QtKeychain's where it has one.
/// The program's own texts are Russian already; these are the texts Qt writes for it.
/// Returns the files loaded; a missing one (qt6-translations-l10n or qttranslations5-l10n
/// not installed) leaves Qt's English.
QStringList InstallQtTranslations(QCoreApplication *App);

/// The program's version, as --version and "О программе" tell it.
QString ProgramVersion();

/// The program's icon in every size it is drawn in.
QIcon ProgramIcon();

/// Ties the program's windows to its desktop entry (the application id under Wayland, the
/// entry's StartupWMClass, which is the application name, under X11) and gives them the
/// program's icon. After the application object exists.
void SetDesktopIdentity();
