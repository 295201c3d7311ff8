#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

/// The link log, for support: every frame the links send and every reply, with the time,
/// in one file both link threads append to. Off unless the user asks for it (--log or the
/// environment); a normal run keeps no log. What could open a device is never written: the
/// values of secret parameters (passwords, user codes, bound keys), a WiFi join's key, the
/// Low Energy login and every encrypted payload are masked.
///
/// One process-wide instance, made before the link threads start and destroyed after they
/// end; the threads write to it through LinkLog.
class TLinkLog {
public:
    /// Whether a parameter (command name with instance, "UPW-2") holds a secret.
    using TSecretTest = std::function<bool(const QString &Name)>;

    /// What the log shows in place of a secret.
    static constexpr char kMasked[] = "****";

    /// Opens Path for appending ("-": standard error). A new file is made readable by the
    /// owner only; an existing one must be a regular file. Null, with the reason in Error
    /// (for the user), when it cannot be written.
    static std::unique_ptr<TLinkLog> Open(const QString &Path, TSecretTest Secret, QString *Error);
    ~TLinkLog();
    TLinkLog(const TLinkLog &) = delete;
    TLinkLog &operator=(const TLinkLog &) = delete;

    /// A frame sent on a link ("USB", "Bluetooth").
    void Sent(const char *Link, const QString &Frame);
    /// The reply to Request; empty when none came.
    void Received(const char *Link, const QString &Reply, const QString &Request);
    /// Anything else worth knowing: a port opened or refused, a device found or lost.
    void Note(const char *Link, const QString &Text);

    /// The frame as the log shows it, secrets masked.
    QString MaskedRequest(const QString &Frame) const;
    /// The reply to Request as the log shows it: an encrypted payload, or the value of a
    /// secret read back, masked.
    QString MaskedReply(const QString &Reply, const QString &Request) const;

private:
    TLinkLog(int Fd, bool OwnsFd, TSecretTest Secret);
    void line(const char *Link, const char *Arrow, const QString &Text);
    bool secretName(const QString &Name) const;

    QMutex Mutex;
    const int Fd;
    const bool OwnsFd;
    const TSecretTest Secret;
};

/// The program's link log; null when none was asked for.
extern TLinkLog *LinkLog;
