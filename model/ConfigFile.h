#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QMap>
#include <QString>
#include <QStringList>

/// A device configuration kept as a file: who it came from and the parameter values by
/// command name ("ZBR-5", "NAU-1") in device form, so a file outlives changes of the shown
/// texts. A template is such a file with a subset of the values, for any device of its
/// model. JSON, UTF-8; the layout is described in docs/config-format.md.
struct TConfigFile {
    /// What the file holds.
    enum TKind : int {
        Configuration = 0, ///< one device's values
        Template = 1,      ///< chosen values for any device of the model
    };

    /// The layout of a configuration; older program versions read it.
    static constexpr int kFormatVersion = 1;
    /// The first layout with "kind": templates are written in it, so that a program that
    /// knows no templates refuses one as newer instead of taking it for a configuration.
    static constexpr int kTemplateFormatVersion = 2;
    /// The newest layout this program reads.
    static constexpr int kNewestFormatVersion = 2;
    /// Files larger than this are refused unread: the largest device has a few thousand
    /// values of at most a few hundred characters.
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
    static constexpr int kMaxValues = 20000;
    static constexpr int kMaxValueChars = 1024;
    static constexpr int kMaxTextChars = 256;

    int FormatVersion = kFormatVersion; ///< as read; writing picks the oldest layout that holds the file
    TKind Kind = Configuration;
    QString Program;        ///< program and version that wrote the file
    int DvcType = 0;        ///< model code
    QString ModelName;      ///< Latin model name ("Pelkan")
    QString Firmware;
    QString Serial;         ///< empty in a template
    QDateTime Saved;        ///< UTC
    bool SecretsIncluded = false;
    QStringList Omitted;    ///< secret parameters left out of Values
    QMap<QString, QString> Values;

    bool IsTemplate() const { return Kind == Template; }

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
    /// A file's bytes, at most kMaxFileBytes of them: a larger file is refused unread.
    static bool ReadBytes(const QString &Path, QByteArray &Out, QString *Error);
};

Q_DECLARE_METATYPE(TConfigFile)
