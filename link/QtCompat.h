#pragma once

// The few places where Qt 5.15 and Qt 6 want different calls for the same thing, so that
// the rest of the code is written once for both. Everything else uses the forms both
// accept (QStringView, scoped enumerators, userType()). The Bluetooth and audio seams
// (QtBtBackend, AudioOutputSink) keep their own differences, as only they use those modules.

#include <QLibraryInfo>
#include <QMetaType>
#include <QSettings>
#include <QString>
#include <QTextStream>
#include <QVariant>
#include <QtGlobal>

/// The folder of Qt's own translations (qtbase_ru.qm and the like).
inline QString QtTranslationsPath()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#else
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#endif
}

/// Makes the stream read and write UTF-8, as Qt 6 does by default (Qt 5 takes the locale's).
inline void SetUtf8(QTextStream &Stream)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    Stream.setEncoding(QStringConverter::Utf8);
#else
    Stream.setCodec("UTF-8");
#endif
}

/// Makes an INI store (a .conf file on Linux too) read and write UTF-8 with or without a
/// byte-order mark, as Qt 6 does; Qt 5 otherwise reads such a file without its mark as
/// Latin-1 and writes every non-ASCII character as an escape. Call it before any access.
inline void SetIniUtf8(QSettings &Store)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    Store.setIniCodec("UTF-8");
#else
    Q_UNUSED(Store)
#endif
}

/// Whether a type of that name is known to the meta-type system.
inline bool MetaTypeKnown(const char *Name)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QMetaType::fromName(Name).isValid();
#else
    return QMetaType::type(Name) != QMetaType::UnknownType;
#endif
}

/// A null value of that type (a NULL bound to an SQL statement, typed as its column).
inline QVariant NullVariant(QMetaType::Type Type)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QVariant(QMetaType(Type));
#else
    return QVariant(QVariant::Type(Type));
#endif
}
