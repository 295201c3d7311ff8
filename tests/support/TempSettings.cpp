/*
 * Redirects QSettings to a temporary folder and tracks the newest fixture, through which other
 * test code finds that folder.
 */
#include "tests/support/TempSettings.h"

#include <QFile>

namespace {
TTempSettings *Latest = nullptr;
} // namespace

TTempSettings::TTempSettings()
{
    Latest = this;
    for (QSettings::Format Format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(Format, QSettings::UserScope, Dir.path());
        // A separate subfolder, so system-wide fallback values neither come from the machine nor
        // mix with user ones.
        QSettings::setPath(Format, QSettings::SystemScope, Dir.path() + QStringLiteral("/system"));
    }
}

TTempSettings::~TTempSettings()
{
    // When FreshSettings replaces a fixture, the new one registers before the old is destroyed,
    // which must not clear it.
    if (Latest == this)
        Latest = nullptr;
}

TTempSettings *TTempSettings::Current()
{
    return Latest;
}

QString TTempSettings::FileName(const QString &Organisation, const QString &Application)
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, Organisation, Application).fileName();
}

QByteArray TTempSettings::FileBytes(const QString &Organisation, const QString &Application)
{
    QFile File(FileName(Organisation, Application));
    if (!File.open(QIODevice::ReadOnly))
        return QByteArray();
    return File.readAll();
}
