#include "link/Secrets.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {

/// Zeros the compiler may not leave out, though nothing reads them afterwards.
void wipe(void *Data, size_t Bytes)
{
    volatile unsigned char *P = static_cast<volatile unsigned char *>(Data);
    while (Bytes-- > 0)
        *P++ = 0;
}

} // namespace

void WipeText(QString &Text)
{
    // isDetached is false for shared and for built-in (read-only) texts alike.
    if (Text.isDetached() && Text.capacity() > 0)
        wipe(Text.data(), size_t(Text.capacity()) * sizeof(QChar));
    Text.clear();
}

void WipeSharedText(const QString &Text)
{
    // A built-in text (shared and read-only) reports no capacity of its own.
    if (Text.capacity() > 0)
        wipe(const_cast<QChar *>(Text.constData()), size_t(Text.capacity()) * sizeof(QChar));
}

void WipeBytes(QByteArray &Bytes)
{
    if (Bytes.isDetached() && Bytes.capacity() > 0)
        wipe(Bytes.data(), size_t(Bytes.capacity()));
    Bytes.clear();
}

void KeepSecretsOutOfDumps()
{
    static std::once_flag Once;
    std::call_once(Once, [] {
#ifdef Q_OS_LINUX
        ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
#ifdef Q_OS_UNIX
        const rlimit None{0, 0};
        ::setrlimit(RLIMIT_CORE, &None);
#endif
    });
}

QString TakeEnvironmentSecret(const char *Name)
{
    char *Value = std::getenv(Name);
    if (!Value)
        return QString();
    const QString Text = QString::fromLocal8Bit(Value);
    if (!Text.isEmpty())
        KeepSecretsOutOfDumps();
    // At start-up the variable's text lies in the block the kernel set up for the process.
    wipe(Value, std::strlen(Value));
#ifdef Q_OS_UNIX
    ::unsetenv(Name);
#else
    ::_putenv_s(Name, "");
#endif
    return Text;
}
