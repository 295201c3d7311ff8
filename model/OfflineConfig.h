#pragma once

#include "link/VirtualDevice.h"
#include "model/ConfigFile.h"
#include "model/SchemaTree.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

/// A configuration prepared without the device: a configuration file (or template) opened
/// as a device, or a new one at a model's factory values. Its virtual device answers the
/// parameter model as the device would, so the tree and the editors work on it unchanged;
/// what they write to it is what the file will hold. Saving writes the file's values with
/// the edits over them: a row the file did not hold is added only once it is edited, and
/// a row this program could not load is written back as it was.
class TOfflineConfig : public QObject {
    Q_OBJECT
public:
    /// A value of the file that was not loaded into the tree, and why.
    struct TProblem {
        QString Name;   ///< command name
        QString Path;   ///< where the row sits; empty when the model has no such row
        QString Reason;
    };

    /// A new configuration of a model: every writable parameter at its factory value, but
    /// passwords, key codes and bound sensors, which are made at the device: they are named
    /// as left out until the installer sets one. Null for a model without a schema.
    static std::unique_ptr<TOfflineConfig> CreateNew(int DvcType);
    /// A file opened as a device. A damaged, oversized, foreign or newer file, or one of a
    /// model without a schema, is refused whole (null, with the reason in Error) and left
    /// as it was; values the schema refuses are listed in Problems and not loaded.
    static std::unique_ptr<TOfflineConfig> Open(const QString &Path, QString *Error);
    /// A configuration kept elsewhere (a snapshot of the register), opened as a device not
    /// yet saved to any file; Name is its title until it is. Values as a file's are checked.
    /// Null for a model without a schema.
    static std::unique_ptr<TOfflineConfig> FromConfig(const TConfigFile &Config, const QString &Name);

    TVirtualDevice *Device() { return &Virtual; }
    const TVirtualDevice *Device() const { return &Virtual; }
    int DvcType() const { return File.DvcType; }
    bool IsTemplate() const { return File.IsTemplate(); }
    QString Serial() const { return File.Serial; }
    QString Firmware() const { return File.Firmware; }
    /// The file's path; empty for a new configuration never saved.
    QString Path() const { return FilePath; }
    /// The file name as shown ("site-12.json"), or the name it was opened under, or
    /// "Новая конфигурация".
    QString Title() const;
    /// "Файл: site-12.json · УОО Пелкан" (a template says so).
    QString Caption() const;
    /// Something was written to it since it was opened or last saved.
    bool IsModified() const { return Modified; }
    const QList<TProblem> &Problems() const { return Refused; }
    /// The rows written to it since it was opened or last saved.
    QStringList EditedNames() const { return Edited.keys(); }

    /// What saving would write now.
    TConfigFile Content() const;
    /// The file on disk is no longer what was opened or last saved (another program wrote
    /// it, or it cannot be read); a file gone since is not counted.
    bool ChangedOnDisk() const;
    /// Writes the file whole or not at all; from then on it is the file at Path, unmodified.
    /// Notice: what the installer should know of a save that worked (values the file could
    /// not hold, a mode made tighter); empty when nothing.
    bool Save(const QString &Path, QString *Error, QString *Notice = nullptr);

signals:
    /// Whether it holds edits not saved; changes with every first edit and every save.
    void SignModified(bool On);

private:
    explicit TOfflineConfig(const TConfigFile &Meta);
    void onWritten(const QString &Name, const QString &Value);
    bool isSecret(const QString &Name) const;

    TConfigFile File;              ///< as opened or last saved (values as the file holds them)
    QString FilePath;
    QString Name;                  ///< the title of one opened without a file
    QByteArray DiskDigest;         ///< of the bytes opened or last saved
    TVirtualDevice Virtual;
    TSchemaTree Schema;            ///< the model's, to check values and know secrets
    QMap<QString, QString> Edited; ///< written since, device form
    QList<TProblem> Refused;
    bool Modified = false;
};
