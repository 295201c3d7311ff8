// Reading the editor's inputs back and handing their values to the parameter model.

#include "params/ParamEdit.h"

#include "model/DvcParamsModel.h"
#include "model/ParamNode.h"
#include "model/ValueCodecs.h"
#include "params/IPEdit.h"
#include "ui/AppleSwitch.h"
#include "ui/ExtSlider.h"
#include "ui/MessageBox.h"
#include "ui/Sound.h"
#include "ui/WidgetHelpers.h"

#include <QLineEdit>

namespace {
void markInvalid(QWidget *W)
{
    if (W)
        SetBackgroundColour(W, InvalidInputColour);
}

// Each character in quotes; one that shows nothing (a zero-width mark) by its code.
QString namedChars(const QString &Chars)
{
    QStringList Named;
    for (int I = 0; I < Chars.size(); ++I) {
        const int Len = Chars.at(I).isHighSurrogate() && I + 1 < Chars.size() ? 2 : 1;
        const QString Ch = Chars.mid(I, Len);
        I += Len - 1;
        const uint Code = Len == 2 ? QChar::surrogateToUcs4(Ch.at(0), Ch.at(1)) : Ch.at(0).unicode();
        // isPrint() here looks at a single UTF-16 unit and cannot judge a pair, so a pair is
        // always quoted.
        const bool Shows = Len == 2 || Ch.at(0).isPrint();
        Named << (Shows ? QStringLiteral("«%1»").arg(Ch)
                        : QStringLiteral("U+%1").arg(Code, 4, 16, QLatin1Char('0')).toUpper());
    }
    return Named.join(QStringLiteral(", "));
}
} // namespace

// Checks the Text inputs without setting anything: the first one holding a character the device
// lacks is marked, its characters are named in a message box, and the result is false. That
// message says nothing was written, which holds only while this runs ahead of SaveValues. With no
// model there is no device to check against, so it passes.
bool TParamEdit::textsCarried()
{
    if (!Model)
        return true;
    for (int i = 0; i < Items.size(); ++i) {
        const TParamEditItem &Item = Items.at(i);
        if (Item.HasFlag(OnlyRead) || Item.EditKind != EditKind::Text)
            continue;
        auto *E = qobject_cast<QLineEdit *>(FindInput(InputName(i)));
        // An untouched password is passed over here because saveText does not write it either.
        if (!E || (Item.HasFlag(Pwd) && !E->isModified()))
            continue;
        const QString Lacking = CharsDeviceLacks(Model->DvcType(), Model->DvcLink(), E->text());
        if (Lacking.isEmpty())
            continue;
        markInvalid(E);
        PlaySound(TSound::Error);
        ShowMessageBox(this, QMessageBox::Critical,
                       QStringLiteral("Устройство не принимает символы: %1.\nИсправьте текст: ничего не записано.")
                           .arg(namedChars(Lacking)));
        return false;
    }
    return true;
}

// Saves the items in order and stops at the first failure; values already handed to the model
// before it are not taken back here. The index goes to saveItem by reference, so that a list
// header can move it past its own parts.
bool TParamEdit::SaveValues()
{
    for (int i = 0; i < Items.size(); ++i) {
        if (!saveItem(i))
            return false;
    }
    return true;
}

// Saves item i; a list header saves its parts too and leaves i at the last of them.
bool TParamEdit::saveItem(int &i)
{
    const TParamEditItem &Item = Items.at(i);
    if (Item.HasFlag(OnlyRead))
        return true;
    switch (Item.EditKind) {
    case EditKind::Number:
    case EditKind::Choice:
    case EditKind::Switch:
    case EditKind::Address: {
        const QString Value = readValue(i);
        // An empty string is readValue's sign of missing or invalid input, so it fails the save
        // and never reaches the model.
        return !Value.isEmpty() && setValue(Item, Value);
    }
    case EditKind::BitSet: {
        QList<bool> On;
        for (int j = 0; j < Item.Elements.size(); ++j) {
            const auto *S = qobject_cast<TAppleSwitch *>(FindInput(QStringLiteral("P%1-%2").arg(i).arg(j)));
            // A switch that cannot be found counts as off, which keeps On at one entry per element
            // and each bit in its place.
            On << (S && S->IsOn());
        }
        return setValue(Item, BitMaskValue(On));
    }
    case EditKind::Text:
    case EditKind::Phone:
    case EditKind::Mac:
        return saveText(i);
    case EditKind::ListHeader:
        return saveList(i);
    case EditKind::BoundKey:
    case EditKind::BoundRadioSensor:
    case EditKind::BoundThermo: {
        // Only an erased binding is written here; the binding screens write a new one.
        const QString Value = readValue(i);
        // Anything but "0", including the empty string of a missing input, counts as success and
        // leaves the model untouched.
        return Value != QLatin1String("0") || setValue(Item, Value);
    }
    default:
        return true;
    }
}

bool TParamEdit::saveText(int i)
{
    const TParamEditItem &Item = Items.at(i);
    auto *E = qobject_cast<QLineEdit *>(FindInput(InputName(i)));
    if (!E)
        return false;
    // A password the installer did not retype is left as the device holds it.
    if (Item.HasFlag(Pwd) && !E->isModified())
        return true;
    QString Value;
    // The input is marked both when the text cannot be converted and when the model turns the
    // value down. The text is trimmed first, so outer spaces are not saved.
    if (!TextInputValue(Item, E->text().trimmed(), Value) || !setValue(Item, Value)) {
        markInvalid(E);
        return false;
    }
    return true;
}

// Joins the items that directly follow the header and carry its NodeKey as their GroupKey into one
// value, set under the header's key. With the header at 2 and parts at 3 to 5, i ends at 5 and the
// loop in SaveValues goes on with 6.
bool TParamEdit::saveList(int &i)
{
    const TParamEditItem Header = Items.at(i);
    QStringList Parts;
    bool Failed = false;
    // Every part is read, so that each invalid one is marked.
    while (i + 1 < Items.size() && Items.at(i + 1).GroupKey == Header.NodeKey) {
        ++i;
        const QString Part = readValue(i);
        // An empty part only sets the flag; stopping here would leave later invalid parts
        // unmarked.
        Failed = Failed || Part.isEmpty();
        Parts << Part;
    }
    if (Failed)
        return false;
    return setValue(Header, ListValue(Parts, Header.HasFlag(ListHeader)));
}

// Returns the input's value as the model's text, or an empty string when there is no usable one.
// Kinds without a case here also give an empty string, which saveList treats as a failed part.
QString TParamEdit::readValue(int i)
{
    const TParamEditItem &Item = Items.at(i);
    QWidget *Input = FindInput(InputName(i));
    switch (Item.EditKind) {
    case EditKind::Number:
        if (const auto *Slider = qobject_cast<TExtSlider *>(Input))
            return SliderValue(Item, Slider->Value());
        if (auto *E = qobject_cast<QLineEdit *>(Input)) {
            const QString Value = IntFromEditText(Item, E->text());
            if (Value.isEmpty())
                markInvalid(E);
            return Value;
        }
        return QString();
    case EditKind::Choice:
        // A choice is taken from the item itself, not from a widget, so Item.Value must already
        // hold the selection.
        return Item.Value;
    case EditKind::Switch: {
        const auto *S = qobject_cast<TAppleSwitch *>(Input);
        return S && S->IsOn() ? QStringLiteral("1") : QStringLiteral("0");
    }
    case EditKind::Address:
        if (auto *E = qobject_cast<TIPEdit *>(Input))
            return E->IPText();
        return QString();
    case EditKind::BoundKey:
    case EditKind::BoundRadioSensor:
    case EditKind::BoundThermo:
        return Input ? Input->property("PropParamData").toString() : QString();
    default:
        return QString();
    }
}

// Every write to the model from these save methods ends here; without a model it reports failure.
bool TParamEdit::setValue(const TParamEditItem &Item, const QString &Value)
{
    return Model && Model->SetParamValue(Index, Value, Item.NodeKey);
}
