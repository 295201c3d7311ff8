/*
 * Turns the device's schema into a table from characteristic number to parameter name and format,
 * then serves reads and writes by that number. Parameter values are not kept here: a read encodes
 * the device's current text, and a write decodes into it. The table is filled in the constructor
 * and only read afterwards, while the login result, the faults and the operation log change under
 * the mutex.
 */
#include "tools/devsim/SimLeStore.h"

#include "link/CmdData.h"
#include "link/LeMapping.h"
#include "model/ParamNames.h"
#include "model/SchemaLoader.h"
#include "model/ValueCodecs.h"
#include "tools/devsim/SimDevice.h"

#include <functional>

namespace {

const char kLoginRefused[] = "ERROR";

// Nodes of these kinds get no characteristic of their own, though the constructor still visits
// their children.
bool isValued(const TParamNode &Node)
{
    return Node.Type != Group && Node.Type != GroupVal && Node.Type != ButtonWiFi;
}

} // namespace

TSimLeStore::TSimLeStore(std::shared_ptr<TSimDevice> Device)
    : Dvc(std::move(Device))
{
    TParamNode Root;
    LoadDeviceSchema(Root, Dvc->DvcType());
    // A std::function, because a lambda held in auto could not call itself by name.
    std::function<void(const TParamNode &)> Collect = [&](const TParamNode &Node) {
        const QString Name = CommandName(Node);
        if (isValued(Node) && Node.UUID != 0 && !Name.isEmpty())
            Params.insert(CharId(Node), TParam{Name, ReadFormat(Node)});
        for (const TParamNode *Child : Node.Children)
            Collect(*Child);
    };
    Collect(Root);
}

bool TSimLeStore::Has(qint32 CharId) const
{
    QMutexLocker L(&Mutex);
    return Params.contains(CharId) || CharId == kLeCharVersion || CharId == kLeCharSave || CharId == kLeCharCount
        || CharId == kLeCharLogin;
}

int TSimLeStore::Count() const
{
    QMutexLocker L(&Mutex);
    // The 4 are the numbers that Has tests by name: version, save, count and login.
    return Params.size() + 4;
}

QByteArray TSimLeStore::Value(qint32 CharId) const
{
    QMutexLocker L(&Mutex);
    return valueLocked(CharId);
}

// The caller must hold Mutex, which is not recursive: locking it again here would deadlock.
QByteArray TSimLeStore::valueLocked(qint32 CharId) const
{
    if (CharId == kLeCharVersion)
        return (Dvc->ModelName() + QLatin1Char(' ') + Dvc->Firmware()).toUtf8();
    if (CharId == kLeCharSave)
        return QByteArray(1, '\0');
    if (CharId == kLeCharCount) {
        // Low byte first: 296 parameters give N = 300, or 0x012C, sent as 2C 01.
        const int N = Params.size() + 4;
        QByteArray B;
        B.append(char(N & 0xFF));
        B.append(char((N >> 8) & 0xFF));
        return B;
    }
    if (CharId == kLeCharLogin) {
        if (!Login)
            return QByteArray(1, '\0');
        return LoginOk ? QByteArray("OK") : QByteArray(kLoginRefused);
    }
    const auto It = Params.constFind(CharId);
    if (It == Params.constEnd())
        return QByteArray();
    QByteArray Bytes;
    const QString Stored = Dvc->Param(It->Name);
    // Stored text that fails to encode goes out as plain UTF-8 instead.
    if (LeEncodeValue(Stored, It->Format, Bytes) != 0)
        Bytes = Stored.toUtf8();
    return Bytes;
}

bool TSimLeStore::Write(qint32 CharId, const QByteArray &Bytes)
{
    QMutexLocker L(&Mutex);
    // Logged before the number is looked up, so writes to unknown characteristics appear too.
    Ops << QStringLiteral("W %1 %2").arg(CharId, 0, 16).arg(QString::fromLatin1(Bytes.toHex().toUpper()));
    if (CharId == kLeCharLogin) {
        // The password ends at the first zero byte: 31 32 00 00 is read as "12".
        const int Zero = Bytes.indexOf('\0');
        const QString Text = QString::fromUtf8(Zero < 0 ? Bytes : Bytes.left(Zero));
        Login = true;
        // A refused login still returns true, since the write itself was taken; the outcome is
        // read from the login value.
        LoginOk = !RefuseLogin && Dvc->CheckPassword(Text);
        return true;
    }
    if (CharId == kLeCharSave) {
        // The device's own "S" keeps what was written.
        Dvc->Feed(QByteArrayLiteral("#S\r"));
        return true;
    }
    if (CharId == kLeCharVersion || CharId == kLeCharCount)
        return true;
    const auto It = Params.constFind(CharId);
    if (It == Params.constEnd())
        return false;
    Dvc->SetParam(It->Name, LeDecodeValue(Bytes, It->Format));
    return true;
}

QString TSimLeStore::ParamName(qint32 CharId) const
{
    QMutexLocker L(&Mutex);
    return Params.value(CharId).Name;
}

qint32 TSimLeStore::CharIdOf(const QString &Name) const
{
    QMutexLocker L(&Mutex);
    for (auto It = Params.constBegin(); It != Params.constEnd(); ++It)
        if (It->Name == Name)
            return It.key();
    return -1;
}

bool TSimLeStore::LoggedIn() const
{
    QMutexLocker L(&Mutex);
    return Login && LoginOk;
}

QStringList TSimLeStore::Log() const
{
    QMutexLocker L(&Mutex);
    return Ops;
}

void TSimLeStore::ClearLog()
{
    QMutexLocker L(&Mutex);
    Ops.clear();
}

void TSimLeStore::SetUnconfirmedWrites(int Times)
{
    QMutexLocker L(&Mutex);
    Unconfirmed = Times;
}

void TSimLeStore::SetReadsHang(bool On)
{
    QMutexLocker L(&Mutex);
    Hang = On;
}

void TSimLeStore::SetRefuseLogin(bool On)
{
    QMutexLocker L(&Mutex);
    RefuseLogin = On;
}

bool TSimLeStore::TakeUnconfirmedWrite()
{
    QMutexLocker L(&Mutex);
    // A negative count is never lowered, so -1 lasts until it is set anew. With 2, two calls
    // return true and the third false.
    if (Unconfirmed == 0)
        return false;
    if (Unconfirmed > 0)
        --Unconfirmed;
    return true;
}

bool TSimLeStore::ReadsHang() const
{
    QMutexLocker L(&Mutex);
    return Hang;
}

void TSimLeStore::NoteRead(qint32 CharId)
{
    QMutexLocker L(&Mutex);
    Ops << QStringLiteral("R %1").arg(CharId, 0, 16);
}
