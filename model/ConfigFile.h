#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QMap>
#include <QString>
#include <QStringList>

/// A device configuration kept as a file: who it came from and the parameter values by
/// command name ("ZBR-5", "NAU-1") in device form, so a file outlives changes of the shown
/// texts. JSON, UTF-8; the layout is described in docs/config-format.md.
struct TConfigFile {
    static constexpr int kFormatVersion = 1;
    /// Files larger than this are refused unread: the largest device has a few thousand
    /// values of at most a few hundred characters.
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
    static constexpr int kMaxValues = 20000;
    static constexpr int kMaxValueChars = 1024;
    static constexpr int kMaxTextChars = 256;

    int FormatVersion = kFormatVersion;
    QString Program;        ///< program and version that wrote the file
    int DvcType = 0;        ///< model code
    QString ModelName;      ///< Latin model name ("Pelkan")
    QString Firmware;
    QString Serial;
    QDateTime Saved;        ///< UTC
    bool SecretsIncluded = false;
    QStringList Omitted;    ///< secret parameters left out of Values
    QMap<QString, QString> Values;

    QByteArray ToJson() const;
    /// Reads a file's bytes strictly: anything malformed, of the wrong type or out of bounds
    /// is refused with a message for the installer in Error, and Out is left untouched.
    static bool FromJson(const QByteArray &Bytes, TConfigFile &Out, QString *Error);

    /// Takes out what the reader would refuse (a value too long or with control characters,
    /// a firmware or serial text it cannot hold), so that a saved file always loads again;
    /// what was taken out, one line each for the installer.
    QStringList TakeOutUnstorable();

    /// Writes the whole file or nothing, only over a regular file; a file with secrets is
    /// readable by its owner only. Notice: what the installer should know of a save that
    /// worked (a mode made tighter).
    bool Save(const QString &Path, QString *Error, QString *Notice = nullptr) const;
    /// Reads a regular file, refusing one larger than kMaxFileBytes before reading it.
    static bool Load(const QString &Path, TConfigFile &Out, QString *Error);
};

Q_DECLARE_METATYPE(TConfigFile)
