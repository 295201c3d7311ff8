/*
 * Keeps a configuration in two layers: the file's values as opened or last saved, and the edits
 * made since. The constructor fills a virtual device with factory values, and opening lays the
 * accepted file values over them. Writes to that device come back through its signal and are
 * collected as edits. Content merges the edits over the file's values, and a successful Save makes
 * the merged result the new base and empties the edits.
 */
#include "model/OfflineConfig.h"

#include "link/DeviceNames.h"
#include "model/ConfigValues.h"
#include "model/ParamNames.h"
#include "model/ParamRows.h"
#include "model/SchemaLoader.h"
#include "model/ValueCodecs.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>

namespace {

QByteArray digestOf(const QByteArray &Bytes)
{
    return QCryptographicHash::hash(Bytes, QCryptographicHash::Sha256);
}

bool hasSchema(int DvcType)
{
    return !SchemaFileName(DvcType).isEmpty();
}

} // namespace

// Expects a device type that has a schema; the factory functions check this before constructing.
TOfflineConfig::TOfflineConfig(const TConfigFile &Meta)
    : File(Meta), Virtual(Meta.DvcType, Meta.Firmware)
{
    Schema.Load(Meta.DvcType);
    // The device holds every parameter, so every row of the tree reads: factory values
    // where the file says nothing.
    const QHash<QString, QString> Defaults = SchemaDefaults(Meta.DvcType);
    for (auto It = Defaults.constBegin(); It != Defaults.constEnd(); ++It)
        Virtual.SetValue(It.key(), It.value());
    connect(&Virtual, &TVirtualDevice::SignWritten, this, &TOfflineConfig::onWritten);
}

std::unique_ptr<TOfflineConfig> TOfflineConfig::CreateNew(int DvcType)
{
    if (!hasSchema(DvcType))
        return nullptr;
    TConfigFile Meta;
    Meta.DvcType = DvcType;
    Meta.ModelName = DeviceLatinName(unsigned(DvcType));
    std::unique_ptr<TOfflineConfig> C(new TOfflineConfig(Meta));
    // Each savable parameter lands in exactly one place: the device's own ones are only named as
    // omitted, the others take the value the virtual device already holds.
    ForEachSavedParam(C->Schema.RootNode(), [&C](const TParamNode &N) {
        const QString Name = CommandName(N);
        if (IsDeviceOwnParam(N))
            C->File.Omitted << Name;
        else
            C->File.Values.insert(Name, C->Virtual.Value(Name));
    });
    return C;
}

std::unique_ptr<TOfflineConfig> TOfflineConfig::Open(const QString &Path, QString *Error)
{
    QByteArray Bytes;
    TConfigFile Read;
    // The raw bytes are kept beside the parsed result because the digest for ChangedOnDisk is
    // taken from them.
    if (!TConfigFile::ReadBytes(Path, Bytes, Error) || !TConfigFile::FromJson(Bytes, Read, Error))
        return nullptr;
    if (!hasSchema(Read.DvcType)) {
        if (Error)
            *Error = QStringLiteral("Файл для прибора, которого эта программа не знает (код модели %1)").arg(Read.DvcType);
        return nullptr;
    }
    // Cannot be null here, since the schema was checked just above. The name stays empty because
    // the title comes from the path set next.
    std::unique_ptr<TOfflineConfig> C = FromConfig(Read, QString());
    C->FilePath = Path;
    C->DiskDigest = digestOf(Bytes);
    return C;
}

std::unique_ptr<TOfflineConfig> TOfflineConfig::FromConfig(const TConfigFile &Read, const QString &Name)
{
    if (!hasSchema(Read.DvcType))
        return nullptr;
    std::unique_ptr<TOfflineConfig> C(new TOfflineConfig(Read));
    C->Name = Name;
    // Refused values are only kept from the virtual device. They remain in File, copied from Read
    // by the constructor, so a later save still carries them.
    for (auto It = Read.Values.constBegin(); It != Read.Values.constEnd(); ++It) {
        const TParamNode *N = C->Schema.Find(It.key());
        if (!N) {
            C->Refused << TProblem{It.key(), QString(), QStringLiteral("нет у этой модели прибора")};
            continue;
        }
        // The check runs on the decoded value, while the virtual device is given the file's text
        // undecoded.
        const QString Problem = IsSavedParam(*N) ? ValueProblem(*N, DecodeReadValue(*N, It.value()))
                                                 : QStringLiteral("не записывается в прибор");
        if (!Problem.isEmpty()) {
            C->Refused << TProblem{It.key(), ParamPath(*N), Problem};
            continue;
        }
        C->Virtual.SetValue(It.key(), It.value());
    }
    return C;
}

QString TOfflineConfig::Title() const
{
    if (FilePath.isEmpty())
        return Name.isEmpty() ? QStringLiteral("Новая конфигурация") : Name;
    return QFileInfo(FilePath).fileName();
}

QString TOfflineConfig::Caption() const
{
    const QString Model = DeviceFullName(unsigned(DvcType()));
    if (FilePath.isEmpty())
        return QStringLiteral("%1 · %2").arg(Title(), Model);
    const QString Kind = IsTemplate() ? QStringLiteral("Шаблон") : QStringLiteral("Файл");
    return QStringLiteral("%1: %2 · %3").arg(Kind, Title(), Model);
}

TConfigFile TOfflineConfig::Content() const
{
    TConfigFile F = File;
    for (auto It = Edited.constBegin(); It != Edited.constEnd(); ++It)
        F.Values.insert(It.key(), It.value());
    // A name leaves the omitted list as soon as it has a value: a password left out of a new
    // configuration moves to the values once the installer sets it.
    QStringList Omitted;
    for (const QString &Name : qAsConst(F.Omitted))
        if (!F.Values.contains(Name))
            Omitted << Name;
    F.Omitted = Omitted;
    // Worked out afresh from the merged values, since an edit may have added the first secret; the
    // loop stops at the first one found.
    F.SecretsIncluded = false;
    for (auto It = F.Values.constBegin(); It != F.Values.constEnd() && !F.SecretsIncluded; ++It)
        F.SecretsIncluded = isSecret(It.key());
    F.ModelName = DeviceLatinName(unsigned(F.DvcType));
    return F;
}

bool TOfflineConfig::ChangedOnDisk() const
{
    if (FilePath.isEmpty() || !QFileInfo::exists(FilePath))
        return false;
    // A file that exists but cannot be read counts as changed, so the caller is not told it is
    // still the same.
    QByteArray Bytes;
    if (!TConfigFile::ReadBytes(FilePath, Bytes, nullptr))
        return true;
    // Whole contents are compared, so a rewrite with the same values but different spacing also
    // counts as a change.
    return digestOf(Bytes) != DiskDigest;
}

// State changes only after the write has succeeded: on failure the path, the edits and the
// modified flag stay as they were, and Notice is not touched.
bool TOfflineConfig::Save(const QString &Path, QString *Error, QString *Notice)
{
    TConfigFile F = Content();
    F.Program = QStringLiteral("korvisa-device ") + QCoreApplication::applicationVersion();
    F.Saved = QDateTime::currentDateTimeUtc();
    // A saved file always opens again: what it could not hold is said, not written.
    QStringList Told = F.TakeOutUnstorable();
    QString Mode;
    if (!F.Save(Path, Error, &Mode))
        return false;
    if (!Mode.isEmpty())
        Told << Mode;
    if (Notice)
        *Notice = Told.join(QLatin1Char('\n'));
    // The digest is taken from the serialised form without reading the file back, so it matches
    // only while F.Save writes exactly what ToJson returns and F is not altered in between.
    DiskDigest = digestOf(F.ToJson());
    File = F;
    FilePath = Path;
    Edited.clear();
    if (Modified) {
        Modified = false;
        emit SignModified(false);
    }
    return true;
}

void TOfflineConfig::onWritten(const QString &Name, const QString &Value)
{
    // Recorded before the early return, so later writes are kept too while the signal goes out
    // only for the first. The last value per name wins, and setting a row back to its old value
    // still counts as an edit.
    Edited.insert(Name, Value);
    if (Modified)
        return;
    Modified = true;
    emit SignModified(true);
}

// A name the schema does not know counts as not secret.
bool TOfflineConfig::isSecret(const QString &Name) const
{
    const TParamNode *N = Schema.Find(Name);
    return N && IsSecretParam(*N);
}
