#pragma once

#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <memory>

/// Points the per-user settings stores (native and INI) at a fresh temporary folder for as
/// long as it lives, so a test never reads or writes the developer's own settings; the
/// program a test runs keeps its register there too (ProgramRig). Create it before any
/// QSettings object the test uses.
class TTempSettings {
public:
    TTempSettings();
    ~TTempSettings();
    TTempSettings(const TTempSettings &) = delete;
    TTempSettings &operator=(const TTempSettings &) = delete;

    bool IsValid() const { return Dir.isValid(); }
    QString Path() const { return Dir.path(); }
    /// The register file of the programs run while this lives.
    QString RegisterPath() const { return Dir.filePath(QStringLiteral("register.sqlite")); }
    /// The fixture alive now (the last made), or null.
    static TTempSettings *Current();

    /// The file that a native per-user store of this organisation and application uses.
    static QString FileName(const QString &Organisation, const QString &Application);
    /// The raw bytes of that file, empty when it does not exist.
    static QByteArray FileBytes(const QString &Organisation, const QString &Application);

private:
    QTemporaryDir Dir;
};

/// Fresh settings for every test function of a test class that takes this as a second base
/// beside QObject: FreshSettings in init() (false when the folder could not be made),
/// DropSettings in cleanup().
class TSettingsPerTest {
protected:
    bool FreshSettings()
    {
        Settings = std::make_unique<TTempSettings>();
        return Settings->IsValid();
    }
    void DropSettings() { Settings.reset(); }

    std::unique_ptr<TTempSettings> Settings;
};
