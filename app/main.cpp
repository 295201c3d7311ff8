#include "link/MetaTypes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>

int main(int argc, char *argv[])
{
    // Every cross-thread connection carries one of these, so they come first.
    RegisterMetaTypes();

    // Must be set before the application object exists.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);

    // These name the settings store.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvisa"));
    QCoreApplication::setApplicationName(QStringLiteral("KorvisaDevice"));

    auto *App = new QApplication(argc, argv);

    const int ExitCode = App->exec();

    delete App;
    return ExitCode;
}
