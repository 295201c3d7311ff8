#include "settings/AppParams.h"

#include "link/LinkTypes.h"
#include "link/QtCompat.h"
#include "link/Secrets.h"

#include <QCoreApplication>
#include <QStringList>

TAppParams *AppParams = nullptr;

namespace {

const QString kOrganisation = QStringLiteral("Korvisa");
const QString kApplication = QStringLiteral("KorvisaDeviceSettings");
const QString kDefaultKeyringService = QStringLiteral("KorvisaDeviceSettings");

const QString kKeyDvcType = QStringLiteral("DvcType");
const QString kKeyDvcLink = QStringLiteral("DvcLink");
const QString kKeyDvcKeys = QStringLiteral("DvcKeys");
const QString kKeyBTDevices = QStringLiteral("BTDevices");

constexpr QChar kKeySeparator = QLatin1Char(':');
constexpr QChar kBTSeparator = QLatin1Char('|');
constexpr int kMaxBTDevices = 3;

// A "DvcKeys" entry is "model-serial:password". This program writes only "model-serial:"
// with nothing after the colon, meaning "the password is in the keyring under this key".
// An empty password is never remembered (setting one forgets), so this form cannot be
// mistaken for a clear-text password; an older program reading it sees no password and
// asks for one. Entries with text after the colon come from older stores and are clear text.

int validType(int Type)
{
    return Type >= DvcModel::None && Type <= DvcModel::Pelkan ? Type : DvcModel::None;
}

int validLink(int Link)
{
    return Link >= DvcLinkAuto && Link <= DvcLinkUSB ? Link : DvcLinkAuto;
}

/// A key must be non-empty and free of the separator: a serial number reported with a
/// colon would otherwise shift the split and hand one device's password to another.
bool validKey(const QString &Key)
{
    return !Key.isEmpty() && !Key.contains(kKeySeparator);
}

/// Serial numbers and addresses come from the devices; one with the separator in it
/// would not read back as written.
bool storableBTField(const QString &Text)
{
    return !Text.contains(kBTSeparator);
}

} // namespace

TAppParams::TAppParams(const QString &KeyringService, QObject *Parent, const QString &StoreName)
    : QObject(Parent),
      Service(KeyringService.isEmpty() ? kDefaultKeyringService : KeyringService),
      Store(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, StoreName.isEmpty() ? kApplication : StoreName),
      Keyring(new TKeyring(Service, this))
{
    // The same file for a build on either Qt.
    SetIniUtf8(Store);
    AppParams = this;
    connect(Keyring, &TKeyring::SignDone, this, &TAppParams::OnKeyringDone);
    // What is still on its way to the keyring gets there while the application exists.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, Keyring, &TKeyring::Finish);

    DvcType = validType(Store.value(kKeyDvcType, 0).toInt());
    DvcLink = validLink(Store.value(kKeyDvcLink, 0).toInt());
    loadDvcKeys();

    const QStringList Devices = Store.value(kKeyBTDevices).toStringList();
    for (const QString &Text : Devices) {
        const QStringList Parts = Text.split(kBTSeparator);
        TBTDevice Device;
        Device.DvcType = Parts.value(0).toUInt(); // not a number gives 0
        Device.Number = Parts.value(1);
        Device.Address = Parts.value(2);
        BTDevices.append(Device);
    }
}

TAppParams::~TAppParams()
{
    Keyring->Finish();
    if (AppParams == this)
        AppParams = nullptr;
}

void TAppParams::loadDvcKeys()
{
    const QStringList Entries = Store.value(kKeyDvcKeys).toStringList();
    for (const QString &Text : Entries) {
        const int Colon = Text.indexOf(kKeySeparator);
        if (Colon <= 0)
            continue;
        TDvcKey Entry;
        Entry.Key = Text.left(Colon);
        // Lookups take the first entry of a key; later ones could never be reached.
        if (findKey(Entry.Key) >= 0)
            continue;
        Entry.Password = Text.mid(Colon + 1);
        Entry.Place = Entry.Password.isEmpty() ? TKeyPlace::Keyring : TKeyPlace::Unsaved;
        DvcKeys.append(Entry);
    }
    readFromKeyring();
    // Clear text from an older store goes into the keyring now; the store drops it as soon as
    // the keyring has it (or would not take it).
    for (const TDvcKey &Entry : qAsConst(DvcKeys)) {
        if (Entry.Place == TKeyPlace::Unsaved)
            storeInKeyring(Entry.Key, Entry.Password);
    }
}

void TAppParams::readFromKeyring()
{
    QStringList Keys;
    for (const TDvcKey &Entry : qAsConst(DvcKeys)) {
        if (Entry.Place == TKeyPlace::Keyring)
            Keys.append(Entry.Key);
    }
    if (Keys.isEmpty())
        return;
    // Settings load before any window exists, so a slow keyring delays only the start.
    const QHash<QString, TKeyringSecret> Found = Keyring->ReadAll(Keys);
    for (int I = DvcKeys.size() - 1; I >= 0; --I) {
        TDvcKey &Entry = DvcKeys[I];
        if (Entry.Place != TKeyPlace::Keyring)
            continue;
        const TKeyringSecret Read = Found.value(Entry.Key);
        // The keyring answered and has nothing: the entry is dangling; drop it. On any other
        // failure it stays, so the store keeps it for a run in which the keyring can be read
        // again; this run asks for the password.
        if (Read.Result == TKeyringResult::NotFound)
            DvcKeys.removeAt(I);
        else if (Read.Result == TKeyringResult::Ok) {
            Entry.Password = Read.Secret;
            if (!Entry.Password.isEmpty())
                KeepSecretsOutOfDumps();
        }
    }
}

void TAppParams::SetDvcType(int Type)
{
    TDvcFilters::SetDvcType(validType(Type));
    writeFilters();
}

void TAppParams::SetDvcLink(int Link)
{
    TDvcFilters::SetDvcLink(validLink(Link));
    writeFilters();
}

void TAppParams::writeFilters()
{
    Store.setValue(kKeyDvcType, DvcType.load());
    Store.setValue(kKeyDvcLink, DvcLink.load());
    Store.sync();
}

int TAppParams::findKey(const QString &Key) const
{
    for (int I = 0; I < DvcKeys.size(); ++I) {
        if (DvcKeys.at(I).Key == Key)
            return I;
    }
    return -1;
}

QString TAppParams::GetPassword(const QString &Key) const
{
    const int I = findKey(Key);
    return I >= 0 ? DvcKeys.at(I).Password : QString();
}

void TAppParams::SetPassword(const QString &Key, const QString &Password)
{
    if (!validKey(Key))
        return;
    const int I = findKey(Key);
    if (Password.isEmpty()) {
        if (I < 0)
            return;
        DvcKeys.removeAt(I);
        writeDvcKeys();
        // Whatever the entry's place was, no copy may stay behind in the keyring.
        removeFromKeyring(Key);
        return;
    }
    if (I >= 0 && DvcKeys.at(I).Password == Password)
        return;
    const TDvcKey Entry{Key, Password, TKeyPlace::Unsaved};
    if (I >= 0)
        DvcKeys[I] = Entry;
    else
        DvcKeys.append(Entry);
    storeInKeyring(Key, Password);
}

void TAppParams::storeInKeyring(const QString &Key, const QString &Password)
{
    ++Pending;
    LastRequest.insert(Key, Keyring->Write(Key, Password));
}

void TAppParams::removeFromKeyring(const QString &Key)
{
    ++Pending;
    LastRequest.insert(Key, Keyring->Remove(Key));
}

void TAppParams::OnKeyringDone(quint64 Id, QString Key, TKeyringResult Result)
{
    --Pending;
    // The keyring applies requests in order, so an earlier one for the key was overtaken.
    if (LastRequest.value(Key) != Id)
        return;
    LastRequest.remove(Key);
    const int I = findKey(Key);
    if (I < 0) {
        // A removal: a missing entry is as good as a removed one.
        if (Result != TKeyringResult::Ok && Result != TKeyringResult::NotFound)
            emit SignKeyringFailed(Key);
        return;
    }
    const bool Kept = Result == TKeyringResult::Ok;
    DvcKeys[I].Place = Kept ? TKeyPlace::Keyring : TKeyPlace::RunOnly;
    writeDvcKeys();
    if (!Kept)
        emit SignKeyringFailed(Key);
}

void TAppParams::writeDvcKeys()
{
    // Only entries whose password is in the keyring are listed, and never the password.
    QStringList Entries;
    for (const TDvcKey &Entry : qAsConst(DvcKeys)) {
        if (Entry.Place == TKeyPlace::Keyring)
            Entries.append(Entry.Key + kKeySeparator);
    }
    // The store has no form for an empty list and writes an empty one as "@Invalid()"; with
    // nothing to list, the key goes, which reads back as the empty list it stands for.
    if (Entries.isEmpty())
        Store.remove(kKeyDvcKeys);
    else
        Store.setValue(kKeyDvcKeys, Entries);
    Store.sync();
}

bool TAppParams::GetBTDevice(int Index, TDvcSelInfo &DI) const
{
    if (Index < 0 || Index >= BTDevices.size())
        return false;
    const TBTDevice &Device = BTDevices.at(Index);
    DI = TDvcSelInfo();
    DI.DvcType = qint32(Device.DvcType);
    DI.Number = Device.Number;
    DI.Address = Device.Address;
    DI.Link = DvcLinkBT;
    DI.State = DvcPresence::Remembered;
    return true;
}

void TAppParams::AddBTDevice(const TDvcSelInfo &DI)
{
    if (DI.DvcType < 0 || !storableBTField(DI.Number) || !storableBTField(DI.Address))
        return;
    const quint32 Type = quint32(DI.DvcType);
    for (const TBTDevice &Device : qAsConst(BTDevices)) {
        if (Device.DvcType == Type && Device.Number == DI.Number && Device.Address == DI.Address)
            return;
    }
    while (BTDevices.size() >= kMaxBTDevices)
        BTDevices.removeFirst();
    BTDevices.append({Type, DI.Number, DI.Address});
    writeBTDevices();
}

void TAppParams::writeBTDevices()
{
    QStringList Entries;
    for (const TBTDevice &Device : qAsConst(BTDevices))
        Entries.append(QStringLiteral("%1|%2|%3").arg(Device.DvcType).arg(Device.Number, Device.Address));
    Store.setValue(kKeyBTDevices, Entries);
    Store.sync();
}
