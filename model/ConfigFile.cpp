/*
 * Turns a TConfigFile into JSON and back, and guards both directions with the same limits on text,
 * names and values. Reading goes from ReadBytes to FromJson, which checks the marker, the version
 * and the kind before the other fields and fills the result only when everything has passed.
 * Before a save, TakeOutUnstorable can remove what the reader would refuse; Save itself writes the
 * structure as it stands. Failures come back as false with a message in the optional Error.
 */
#include "model/ConfigFile.h"

#include "link/DeviceText.h"
#include "link/FileAccess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

const QString kMarker = QStringLiteral("korvisa-device-config");
const QString kUnstorable = QStringLiteral("не сохранено, файл настроек не может хранить такой текст");
constexpr int kMaxNameChars = 32;

namespace Key {
const QString Format = QStringLiteral("format");
const QString Version = QStringLiteral("formatVersion");
const QString Program = QStringLiteral("program");
const QString Model = QStringLiteral("model");
const QString ModelName = QStringLiteral("modelName");
const QString Firmware = QStringLiteral("firmware");
const QString Serial = QStringLiteral("serial");
const QString Saved = QStringLiteral("saved");
const QString Secrets = QStringLiteral("secretsIncluded");
const QString Omitted = QStringLiteral("omitted");
const QString Values = QStringLiteral("values");
const QString Kind = QStringLiteral("kind");
} // namespace Key

namespace KindText {
const QString Configuration = QStringLiteral("configuration");
const QString Template = QStringLiteral("template");
} // namespace KindText

// Returns false in every case, so a check can set its message and leave in one statement. A null
// Error is allowed.
bool fail(QString *Error, const QString &Text)
{
    if (Error)
        *Error = Text;
    return false;
}

QString badField(const QString &Name)
{
    return QStringLiteral("Файл повреждён: неверное поле \"%1\"").arg(Name);
}

// JSON numbers are doubles, so 2.5 has to be refused here: cast to an integer it gives 2, which
// differs. The range is tested before the cast because converting a double outside the integer's
// range is undefined; the upper bound also lets callers use toInt.
bool isWholeNumber(const QJsonValue &V)
{
    if (!V.isDouble())
        return false;
    const double D = V.toDouble();
    return D >= 0 && D <= 1e9 && D == double(qint64(D));
}

// What the reader takes; a save keeps to the same, so that every file it writes loads.
bool isStorableText(const QString &Text)
{
    return Text.size() <= TConfigFile::kMaxTextChars && !HasControlChars(Text);
}

// Names become keys of the file and appear in messages, so an empty one is refused as well as a
// long one.
bool isParamName(const QString &Name)
{
    return !Name.isEmpty() && Name.size() <= kMaxNameChars && !HasControlChars(Name);
}

bool isStorableValue(const QString &Value)
{
    return Value.size() <= TConfigFile::kMaxValueChars && !HasControlChars(Value);
}

/// A short text field: a string of bounded length without control characters.
bool readText(const QJsonObject &O, const QString &Name, QString &Out, QString *Error, bool Required = true)
{
    const QJsonValue V = O.value(Name);
    // Only a missing field counts as optional, and Out then keeps its value. A field that is
    // present with a wrong type, JSON null included, fails even when it is not required.
    if (V.isUndefined() && !Required)
        return true;
    if (!V.isString() || !isStorableText(V.toString()))
        return fail(Error, badField(Name));
    Out = V.toString();
    return true;
}

bool readOmitted(const QJsonObject &O, QStringList &Out, QString *Error)
{
    // A missing list is accepted and leaves Out as it was; a present one must consist of valid
    // parameter names throughout.
    const QJsonValue V = O.value(Key::Omitted);
    if (V.isUndefined())
        return true;
    if (!V.isArray() || V.toArray().size() > TConfigFile::kMaxValues)
        return fail(Error, badField(Key::Omitted));
    for (const QJsonValue &E : V.toArray()) {
        if (!E.isString() || !isParamName(E.toString()))
            return fail(Error, badField(Key::Omitted));
        Out << E.toString();
    }
    return true;
}

bool readValues(const QJsonObject &O, QMap<QString, QString> &Out, QString *Error)
{
    // Unlike the omitted list, this object is required, though it may be empty.
    const QJsonValue V = O.value(Key::Values);
    if (!V.isObject() || V.toObject().size() > TConfigFile::kMaxValues)
        return fail(Error, badField(Key::Values));
    const QJsonObject Values = V.toObject();
    for (auto It = Values.begin(); It != Values.end(); ++It) {
        const QJsonValue Value = It.value();
        // The name shown in the message comes from the file, so it is cut to kMaxNameChars and its
        // control characters are made visible.
        if (!isParamName(It.key()) || !Value.isString() || !isStorableValue(Value.toString()))
            return fail(Error, QStringLiteral("Файл повреждён: неверное значение \"%1\"")
                                   .arg(ControlCharsVisible(It.key().left(kMaxNameChars))));
        Out.insert(It.key(), Value.toString());
    }
    return true;
}


/// The kind a file says it is; a layout older than the kind is refused, as is a kind this
/// program does not know (a newer program's).
bool readKind(const QJsonObject &O, int Version, TConfigFile::TKind &Out, QString *Error)
{
    const QJsonValue V = O.value(Key::Kind);
    // Layout 1 has no need of a kind, so its absence there means a configuration. In layout 2 the
    // same absence falls through to the next test and is an error.
    if (V.isUndefined() && Version < TConfigFile::kTemplateFormatVersion) {
        Out = TConfigFile::Configuration;
        return true;
    }
    if (!V.isString())
        return fail(Error, badField(Key::Kind));
    const QString Kind = V.toString();
    if (Kind == KindText::Configuration) {
        Out = TConfigFile::Configuration;
        return true;
    }
    if (Kind == KindText::Template && Version >= TConfigFile::kTemplateFormatVersion) {
        Out = TConfigFile::Template;
        return true;
    }
    // A template marked with layout 1 contradicts itself, since templates begin with
    // kTemplateFormatVersion, so it is reported as damage and not as a newer file.
    if (Kind == KindText::Template)
        return fail(Error, badField(Key::Kind));
    // Another kind is a newer program's; its text is not shown, it came from the file.
    return fail(Error, QStringLiteral("Файл записан более новой версией программы: "
                                      "такой вид файла настроек эта программа не читает"));
}

} // namespace

// The version written follows from Kind; the FormatVersion member, which holds what was read,
// plays no part. A configuration is written without a kind, which readKind accepts for layout 1.
QByteArray TConfigFile::ToJson() const
{
    QJsonObject Values;
    for (auto It = this->Values.begin(); It != this->Values.end(); ++It)
        Values.insert(It.key(), It.value());
    QJsonObject O;
    O.insert(Key::Format, kMarker);
    // A configuration keeps the layout every version of the program reads.
    O.insert(Key::Version, IsTemplate() ? kTemplateFormatVersion : kFormatVersion);
    if (IsTemplate())
        O.insert(Key::Kind, KindText::Template);
    O.insert(Key::Program, Program);
    O.insert(Key::Model, DvcType);
    O.insert(Key::ModelName, ModelName);
    O.insert(Key::Firmware, Firmware);
    // A template is for any device of its model: no serial number goes in.
    if (!IsTemplate())
        O.insert(Key::Serial, Serial);
    // Converted to UTC first, so the text does not depend on the time zone of the computer that
    // saves it.
    O.insert(Key::Saved, Saved.toUTC().toString(Qt::ISODate));
    O.insert(Key::Secrets, SecretsIncluded);
    O.insert(Key::Omitted, QJsonArray::fromStringList(Omitted));
    O.insert(Key::Values, Values);
    return QJsonDocument(O).toJson(QJsonDocument::Indented);
}

bool TConfigFile::FromJson(const QByteArray &Bytes, TConfigFile &Out, QString *Error)
{
    // Checked here too, because the bytes need not have come through ReadBytes.
    if (Bytes.size() > kMaxFileBytes)
        return fail(Error, QStringLiteral("Файл слишком большой для файла настроек"));
    QJsonParseError Parse;
    const QJsonDocument Doc = QJsonDocument::fromJson(Bytes, &Parse);
    if (Parse.error != QJsonParseError::NoError || !Doc.isObject())
        return fail(Error, QStringLiteral("Файл повреждён или не является файлом настроек"));
    const QJsonObject O = Doc.object();
    if (O.value(Key::Format).toString() != kMarker)
        return fail(Error, QStringLiteral("Это не файл настроек устройства"));
    // isWholeNumber lets 0 through, but layouts are numbered from 1.
    if (!isWholeNumber(O.value(Key::Version)) || O.value(Key::Version).toInt() < 1)
        return fail(Error, badField(Key::Version));
    // Everything is read into a local object, so a failure halfway leaves the caller's Out as it
    // was.
    TConfigFile F;
    F.FormatVersion = O.value(Key::Version).toInt();
    // This comes before the remaining fields, so a newer layout is reported as newer and its
    // unfamiliar fields are not mistaken for damage.
    if (F.FormatVersion > kNewestFormatVersion)
        return fail(Error, QStringLiteral("Файл записан более новой версией программы (формат %1), "
                                          "эта программа читает формат до %2")
                               .arg(F.FormatVersion)
                               .arg(kNewestFormatVersion));
    // The kind must be known before the text fields, because it decides whether a serial number is
    // required.
    if (!readKind(O, F.FormatVersion, F.Kind, Error))
        return false;
    if (!isWholeNumber(O.value(Key::Model)))
        return fail(Error, badField(Key::Model));
    F.DvcType = O.value(Key::Model).toInt();
    QString Saved;
    // The chain stops at the first field that fails, so Error names that one. Firmware is required
    // in both kinds but may be an empty string.
    if (!readText(O, Key::Program, F.Program, Error, false) || !readText(O, Key::ModelName, F.ModelName, Error, false)
        || !readText(O, Key::Firmware, F.Firmware, Error)
        // A template is for any device: a serial number in one is not taken.
        || (!F.IsTemplate() && !readText(O, Key::Serial, F.Serial, Error))
        || !readText(O, Key::Saved, Saved, Error, false))
        return false;
    // A date that does not parse gives an invalid QDateTime and does not make the file fail.
    F.Saved = QDateTime::fromString(Saved, Qt::ISODate);
    const QJsonValue Secrets = O.value(Key::Secrets);
    if (!Secrets.isUndefined() && !Secrets.isBool())
        return fail(Error, badField(Key::Secrets));
    // A missing flag reads as false.
    F.SecretsIncluded = Secrets.toBool();
    if (!readOmitted(O, F.Omitted, Error) || !readValues(O, F.Values, Error))
        return false;
    Out = F;
    return true;
}

// Works in two stages: first each field, name and value is held to its own limit, then the number
// of values and the size of the whole are brought down. It changes the object itself, so it has to
// run before Save, which is const and removes nothing.
QStringList TConfigFile::TakeOutUnstorable()
{
    QStringList Out;
    if (!isStorableText(Firmware)) {
        Out << QStringLiteral("версия прошивки: ") + kUnstorable;
        // The field is emptied, not dropped: the reader requires firmware, and accepts it empty.
        Firmware.clear();
    }
    if (!isStorableText(Serial)) {
        Out << QStringLiteral("серийный номер: ") + kUnstorable;
        Serial.clear();
    }
    for (auto It = Values.begin(); It != Values.end();) {
        if (isParamName(It.key()) && isStorableValue(It.value())) {
            ++It;
            continue;
        }
        Out << ControlCharsVisible(It.key().left(kMaxNameChars)) + QStringLiteral(": ") + kUnstorable;
        // erase returns the following entry, so the iterator advances by hand only when the value
        // is kept.
        It = Values.erase(It);
    }
    // Going backwards keeps the indexes still to be visited valid after a removal. Names dropped
    // here are not added to the returned list.
    for (int I = Omitted.size() - 1; I >= 0; --I)
        if (!isParamName(Omitted.at(I)))
            Omitted.removeAt(I);
    // Within every bound a file could still outgrow the reader's limit: its longest values
    // go first.
    while (Values.size() > kMaxValues || (!Values.isEmpty() && ToJson().size() > kMaxFileBytes)) {
        auto Longest = Values.begin();
        // The comparison is strict, so among equally long values the first in key order goes.
        for (auto It = Values.begin(); It != Values.end(); ++It)
            if (It.value().size() > Longest.value().size())
                Longest = It;
        Out << Longest.key() + QStringLiteral(": файл настроек вышел бы слишком большим");
        Values.erase(Longest);
    }
    return Out;
}

bool TConfigFile::Save(const QString &Path, QString *Error, QString *Notice) const
{
    // The secrecy of the file follows the SecretsIncluded flag, not a look at the values, so the
    // flag must be right before saving.
    return SaveFileWhole(Path, ToJson(), SecretsIncluded ? TFileSecrecy::OwnerOnly : TFileSecrecy::Ordinary, Error,
                         Notice);
}

bool TConfigFile::Load(const QString &Path, TConfigFile &Out, QString *Error)
{
    QByteArray Bytes;
    // Parsing starts only after a successful read, and whichever step fails supplies the message.
    return ReadBytes(Path, Bytes, Error) && FromJson(Bytes, Out, Error);
}

bool TConfigFile::ReadBytes(const QString &Path, QByteArray &Out, QString *Error)
{
    const TFileRead Read = ReadRegularFile(Path, kMaxFileBytes, Out, Error);
    // Only the size failure gets its own message here; for other failures Error stays as
    // ReadRegularFile left it.
    if (Read == TFileRead::TooLarge)
        return fail(Error, QStringLiteral("Файл слишком большой для файла настроек"));
    return Read == TFileRead::Read;
}
