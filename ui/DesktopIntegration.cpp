#include "ui/DesktopIntegration.h"

#include "ui/MediaResources.h"

#include "link/QtCompat.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTranslator>

namespace {

const char kLanguage[] = "ru";
// Qt's modules the program uses that ship texts of their own; "qt_ru" alone would bring
// only some of them.
const char *const kQtCatalogues[] = {"qtbase", "qtmultimedia", "qtserialport", "qtconnectivity"};
// QtKeychain keeps its translations in its own folder of the system's data, named after
// the Qt it is built for.
const char kKeychainFolder[] = "qt" QT_STRINGIFY(QT_VERSION_MAJOR) "keychain/translations";
const char kKeychainCatalogue[] = "qtkeychain";
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

bool install(QCoreApplication *App, const QString &Catalogue, const QString &Folder, QStringList &Loaded)
{
    auto *T = new QTranslator(App);
    if (!T->load(Catalogue + QLatin1Char('_') + QLatin1String(kLanguage), Folder)) {
        delete T;
        return false;
    }
    QCoreApplication::installTranslator(T);
    Loaded << T->filePath();
    return true;
}

} // namespace

QStringList InstallQtTranslations(QCoreApplication *App)
{
    QStringList Loaded;
    const QString QtFolder = QtTranslationsPath();
    for (const char *Catalogue : kQtCatalogues)
        install(App, QLatin1String(Catalogue), QtFolder, Loaded);
    const QString Keychain = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                    QLatin1String(kKeychainFolder), QStandardPaths::LocateDirectory);
    if (!Keychain.isEmpty())
        install(App, QLatin1String(kKeychainCatalogue), Keychain, Loaded);
    return Loaded;
}

QString ProgramVersion()
{
    return QStringLiteral(KORVISA_VERSION);
}

QIcon ProgramIcon()
{
    InitMediaResources();
    QIcon Icon;
    for (const int S : kIconSizes)
        Icon.addFile(QStringLiteral(":/Resource/Images/AppIcon%1.png").arg(S), QSize(S, S));
    return Icon;
}

void SetDesktopIdentity()
{
    QGuiApplication::setDesktopFileName(kDesktopId);
    QGuiApplication::setWindowIcon(ProgramIcon());
}
