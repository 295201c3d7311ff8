// The inputs of the parameter editor, one builder per kind of editor item.

#include "params/ParamEdit.h"

#include "model/Catalogues.h"
#include "model/ParamNode.h"
#include "model/ValueCodecs.h"
#include "params/IPEdit.h"
#include "ui/AppleSwitch.h"
#include "ui/ExtSlider.h"
#include "ui/KeyFocus.h"
#include "ui/ScreenParams.h"
#include "ui/WidgetHelpers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSignalMapper>
#include <QVBoxLayout>

namespace {

// A label whose text begins with one of these tags has to be set to Qt::RichText, or the tag
// itself would be shown.
const QString kCaptionTag = QStringLiteral("<FONT COLOR=#600000><I>");
const QString kHintTag = QStringLiteral("<FONT COLOR=#606060><small>");
const QColor kInputText(0x00, 0x00, 0xFF);
const QColor kSeparator(0xDC, 0xC8, 0xC8);
// Inputs are added with stretch 0, so the caption takes the spare width of the row and the input
// keeps its own size.
constexpr int kCaptionStretch = 5;
constexpr double kOneRowShare = 0.9;     // of the window width: caption and choice on one row
constexpr double kBindButtonShare = 0.3; // of the window width

/// The caption of one switch of a set: the set's caption and the element read as one phrase
/// ("Передавать на пульт тревоги"). An element's capital is lowered unless it begins an
/// abbreviation (GSM, SMS) or is no word at all (a part number).
QString switchCaption(const QString &Caption, const QString &Element)
{
    QString Word = Element;
    // The second letter decides: "На пульт" becomes "на пульт", while "GSM" stays because its
    // second letter is a capital. A digit in second place or a text of one letter also leaves the
    // element as it is.
    if (Word.size() > 1 && Word.at(0).isUpper() && Word.at(1).isLower())
        Word[0] = Word.at(0).toLower();
    return Caption + QLatin1Char(' ') + Word;
}

// ParamEdit.cpp spells both property names out as literals, so a change here has to be made there
// too.
const char *const kNameProp = "PropParamName";
const char *const kDataProp = "PropParamData";

bool isSet(const QString &Value)
{
    // Empty text and text that is no number convert to 0 and so count as not bound, just as "0"
    // does.
    return Value.trimmed().toULongLong() != 0;
}
} // namespace

void TParamEdit::buildItem(int i)
{
    // Each builder appends to the end of Content, so the inputs appear in the order of Items.
    // Builders get the index rather than the item because widget names and link targets are made
    // from it.
    switch (Items.at(i).EditKind) {
    case EditKind::Number:
        buildNumber(i);
        return;
    case EditKind::Choice:
        buildChoice(i);
        return;
    case EditKind::Switch:
        buildSwitch(i);
        return;
    case EditKind::BitSet:
        buildBitSet(i);
        return;
    case EditKind::Text:
    case EditKind::Phone:
    case EditKind::Mac:
        buildTextEdit(i);
        return;
    case EditKind::Address:
        buildAddress(i);
        return;
    case EditKind::BoundKey:
    case EditKind::BoundRadioSensor:
    case EditKind::BoundThermo:
        buildBinding(i);
        return;
    case EditKind::WiFiButton:
        buildWiFi(i);
        return;
    default:
        // A list header: its parts are the items that follow.
        return;
    }
}

void TParamEdit::addHint(const QString &Hint)
{
    auto *L = new QLabel(kHintTag + Hint, this);
    L->setTextFormat(Qt::RichText);
    L->setAlignment(Qt::AlignJustify | Qt::AlignVCenter);
    L->setWordWrap(true);
    L->setContentsMargins(RowUnit() / 8, RowUnit() / 8, RowUnit() / 8, 0);
    Content->addWidget(L);
}

void TParamEdit::addSeparator()
{
    auto *Line = new QFrame(this);
    Line->setFrameShape(QFrame::HLine);
    Line->setFrameShadow(QFrame::Plain);
    Line->setLineWidth(1);
    // Content has no spacing of its own; the frame is made half a row high so that the thin line
    // gets empty space around it.
    Line->setFixedHeight(RowUnit() / 2);
    QPalette P = Line->palette();
    // A plain frame is drawn in the WindowText colour, so this is what colours the line.
    P.setColor(QPalette::WindowText, kSeparator);
    Line->setPalette(P);
    Content->addWidget(Line);
}

QLabel *TParamEdit::caption(const QString &Label)
{
    auto *L = new QLabel(this);
    L->setTextFormat(Qt::RichText);
    // Without a label the widget stays blank but still fills its part of the row, which keeps the
    // input at its usual place. The label is escaped, so "A<B" is shown as written.
    if (!Label.isEmpty())
        L->setText(kCaptionTag + Label.toHtmlEscaped() + QStringLiteral(":"));
    L->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A long caption wraps rather than pushing its input out of the window; placed by its
    // own alignment, not the row's, so that the row grows with its lines.
    L->setWordWrap(true);
    L->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return L;
}

/// Adds a row or group of the editor's spacing into the layout.
QBoxLayout *TParamEdit::addLayout(QBoxLayout *Layout, QBoxLayout *Into)
{
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(RowUnit() / 4);
    // Into takes ownership of the new layout. It is returned so that the caller can go on filling
    // it.
    Into->addLayout(Layout);
    return Layout;
}

QBoxLayout *TParamEdit::addRow()
{
    return addLayout(new QHBoxLayout, Content);
}

/// A row that begins with the caption; the input follows.
QBoxLayout *TParamEdit::addCaptionRow(const QString &Label)
{
    QBoxLayout *Row = addRow();
    Row->addWidget(caption(Label), kCaptionStretch);
    return Row;
}

/// The caption above a group of buttons.
QLabel *TParamEdit::addGroupCaption(QBoxLayout *Group)
{
    // Made without text: buildWiFi sets it once, while showBinding rewrites it whenever the
    // binding's value changes.
    auto *Caption = new QLabel(this);
    Caption->setTextFormat(Qt::RichText);
    Caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Group->addWidget(Caption);
    return Caption;
}

/// Names an input after its item, for reading it back and for the accessibility tools.
void TParamEdit::tagInput(QWidget *Input, int i)
{
    Input->setProperty(kNameProp, InputName(i));
    Input->setAccessibleName(Items.at(i).Label);
}

QLineEdit *TParamEdit::lineEdit(int i)
{
    const TParamEditItem &Item = Items.at(i);
    auto *E = new QLineEdit(this);
    tagInput(E, i);
    QPalette P = E->palette();
    // The disabled group is set as well, so a read-only field keeps the same text colour instead
    // of turning grey.
    for (const QPalette::ColorGroup G : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        P.setColor(G, QPalette::Text, kInputText);
    E->setPalette(P);
    if (Item.HasFlag(Pwd))
        E->setEchoMode(QLineEdit::Password);
    if (Item.HasFlag(EmptyAsAuto))
        E->setPlaceholderText(ValueText::Auto);
    E->setEnabled(!Item.HasFlag(OnlyRead));
    // textEdited reports the user's typing only, so the setText calls of the builders do not reach
    // OnEdited. The mapper passes the field along, as the signal itself carries just the text.
    connect(E, &QLineEdit::textEdited, EditMapper, qOverload<>(&QSignalMapper::map));
    // Mapped as an object: the mapper's widget signal is gone in Qt 6.
    EditMapper->setMapping(E, static_cast<QObject *>(E));
    return E;
}

void TParamEdit::buildNumber(int i)
{
    const TParamEditItem &Item = Items.at(i);
    QBoxLayout *Row = addRow();
    QLabel *Caption = caption(Item.Label);
    Row->addWidget(Caption, kCaptionStretch);
    if (Item.HasFlag(UseSlider)) {
        // Value and limit are multiplied by the same factor: with k = 5, a value of 3 and a MaxVal
        // of 10 are handed over as 15 and 50.
        const int k = SliderScale(Item);
        auto *Slider = new TExtSlider(this, Item.Value.toInt() * k, 0, Item.MaxVal * k, Item.HasFlag(ZeroAsNo));
        tagInput(Slider, i);
        // The slider inside takes the keys, and is read out by the item's name.
        if (auto *Inner = Slider->findChild<QSlider *>())
            Inner->setAccessibleName(Item.Label);
        Caption->setWordWrap(true);
        // For a window of 480, a row unit of 40 and a slider 200 wide, the caption gets 240. qMax
        // stops a wide slider from giving a negative width.
        const int Width = qMax(0, WindowWidth() - RowUnit() - Slider->sizeHint().width());
        Caption->setFixedWidth(Width);
        // Beside an aligned slider the row would give the caption one line's height only.
        Caption->setMinimumHeight(Caption->heightForWidth(Width));
        Row->addWidget(Slider, 0, Qt::AlignRight | Qt::AlignVCenter);
        return;
    }
    QLineEdit *E = lineEdit(i);
    // lineEdit has already set a placeholder and the enabled state from the flags. The values from
    // IntEditText replace both, so for number fields that function has the last word.
    const TIntEditText T = IntEditText(Item);
    E->setText(T.Text);
    E->setPlaceholderText(T.Placeholder);
    E->setEnabled(T.Enabled);
    // This only suggests a digit keyboard to the input method; it does not stop other characters
    // from being entered.
    E->setInputMethodHints(Qt::ImhDigitsOnly);
    Row->addWidget(E, 0, Qt::AlignRight | Qt::AlignVCenter);
}

QString TParamEdit::choiceLink(int i) const
{
    // The target is the bare index, "3" for item 3, which OnSelLinkActivated turns back into a
    // number. arg() runs before the choice text is appended, so a "%1" in that text is not
    // replaced.
    return QStringLiteral("<a href=%1 style=text-decoration:none;>").arg(i) + QStringLiteral("<FONT COLOR=#0000FF>")
        + ChoiceText(Items.at(i)).toHtmlEscaped() + QStringLiteral("</a>");
}

void TParamEdit::buildChoice(int i)
{
    const TParamEditItem &Item = Items.at(i);
    QLabel *Caption = caption(Item.Label);
    auto *Link = new QLabel(choiceLink(i), this);
    tagInput(Link, i);
    Link->setTextFormat(Qt::RichText);
    MakeKeyLink(Link);
    connect(Link, &QLabel::linkActivated, this, &TParamEdit::OnSelLinkActivated);

    const QString CaptionText = Item.Label.isEmpty() ? QString() : Item.Label + QStringLiteral(":");
    // The widest of the choices is measured, not the current one, so the arrangement still fits
    // after another choice is made. In a window of 480 the limit is about 432: a caption of 180
    // and a widest choice of 200 share a row, while 180 and 300 go on two.
    const int Needed = WidestText(Item.Items, font()) + WidestText({CaptionText}, font());
    if (Needed <= TScreenParams::Scaled(WindowWidth(), kOneRowShare)) {
        QBoxLayout *Row = addRow();
        Row->setSpacing(RowUnit() / 2);
        Row->addWidget(Caption, kCaptionStretch);
        Row->addWidget(Link, 0, Qt::AlignRight | Qt::AlignVCenter);
        return;
    }
    Content->addWidget(Caption);
    Content->addWidget(Link, 0, Qt::AlignRight | Qt::AlignVCenter);
}

void TParamEdit::buildSwitch(int i)
{
    const TParamEditItem &Item = Items.at(i);
    QBoxLayout *Row = addCaptionRow(Item.Label);
    auto *S = new TAppleSwitch(this, Item.Items);
    tagInput(S, i);
    // Any number other than 0 switches it on; empty text or text that is no number converts to 0
    // and leaves it off.
    S->SetOn(Item.Value.toInt() != 0);
    Row->addWidget(S, 0, Qt::AlignLeft | Qt::AlignVCenter);
}

void TParamEdit::buildBitSet(int i)
{
    const TParamEditItem &Item = Items.at(i);
    // Element j belongs to bit j, counted from the lowest: a value of 5 turns on elements 0 and 2.
    const quint64 Bits = Item.Value.trimmed().toULongLong();
    for (int j = 0; j < Item.Elements.size(); ++j) {
        const QString Label = switchCaption(Item.Label, Item.Elements.at(j));
        QBoxLayout *Row = addCaptionRow(Label);
        auto *S = new TAppleSwitch(this, Item.Items);
        // One item owns several switches here, so the element number is added to the name: item 3
        // has "P3-0", "P3-1" and so on. Looking up "P3" finds none of them.
        S->setProperty(kNameProp, QStringLiteral("P%1-%2").arg(i).arg(j));
        S->setAccessibleName(Label);
        // Shifting a 64-bit value by 64 or more is undefined, hence the check before the shift;
        // elements from 64 on are shown off.
        S->SetOn(j < 64 && ((Bits >> j) & 1U) != 0);
        Row->addWidget(S, 0, Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void TParamEdit::buildTextEdit(int i)
{
    const TParamEditItem &Item = Items.at(i);
    QBoxLayout *Row = addCaptionRow(Item.Label);
    QLineEdit *E = lineEdit(i);
    E->setText(Item.Value);
    Row->addWidget(E, 0, Qt::AlignRight | Qt::AlignVCenter);
}

void TParamEdit::buildAddress(int i)
{
    const TParamEditItem &Item = Items.at(i);
    QBoxLayout *Row = addCaptionRow(Item.Label);
    auto *E = new TIPEdit(this);
    tagInput(E, i);
    E->SetIPText(Item.Value);
    // This field is not made by lineEdit, so the name and the read-only state are applied here,
    // and its edits do not go through EditMapper.
    E->setEnabled(!Item.HasFlag(OnlyRead));
    Row->addWidget(E, 0, Qt::AlignRight | Qt::AlignVCenter);
}

QPushButton *TParamEdit::button(const QString &Text, const QString &Name)
{
    auto *B = new QPushButton(Text, this);
    B->setAccessibleName(Text);
    B->setFixedHeight(RowUnit());
    // A button without a name cannot be found by FindInput; that suits "Привязать", which is not
    // touched again once built.
    if (!Name.isEmpty())
        B->setProperty(kNameProp, Name);
    return B;
}

QString TParamEdit::LiveOnlyReason()
{
    return QStringLiteral("Нужен подключённый прибор");
}

void TParamEdit::liveOnly(QPushButton *B)
{
    // Only ever disables. Code that enables a button by its value must call this afterwards, as
    // showBinding does.
    if (LiveDevice)
        return;
    B->setEnabled(false);
    B->setToolTip(LiveOnlyReason());
    B->setAccessibleDescription(LiveOnlyReason());
}

void TParamEdit::addLiveOnlyReason(QBoxLayout *Group)
{
    if (LiveDevice)
        return;
    // One label serves the whole group of buttons, so the reason can be read without hovering over
    // a disabled button.
    auto *L = new QLabel(kHintTag + LiveOnlyReason(), this);
    L->setObjectName(QStringLiteral("LiveOnlyReason"));
    L->setTextFormat(Qt::RichText);
    L->setAlignment(Qt::AlignCenter);
    Group->addWidget(L);
}

void TParamEdit::buildBinding(int i)
{
    const TParamEditItem &Item = Items.at(i);
    QBoxLayout *Group = addLayout(new QVBoxLayout, Content);

    QLabel *Caption = addGroupCaption(Group);
    // The caption, the parameters button and the erase button get names made from the index,
    // because showBinding finds them by name, also long after the build.
    Caption->setProperty(kNameProp, QStringLiteral("CAPTIONP%1").arg(i));
    Caption->setWordWrap(true);

    QBoxLayout *Row = addLayout(new QHBoxLayout, Group);
    const int MinWidth = TScreenParams::Scaled(WindowWidth(), kBindButtonShare);
    const auto add = [&](QPushButton *B) {
        B->setMinimumWidth(MinWidth);
        Row->addWidget(B, 0, Qt::AlignCenter);
    };

    QPushButton *Bind = button(QStringLiteral("Привязать"), QString());
    // A row can hold several bindings; with the label added, their buttons do not all read out
    // alike.
    Bind->setAccessibleName(QStringLiteral("Привязать: ") + Item.Label);
    connect(Bind, &QPushButton::clicked, ButtonMapper, qOverload<>(&QSignalMapper::map));
    // OnMappedButtonString splits this at the space into the code and the number. If USBName ends
    // in a dash and a suffix, the suffix is used in place of Number.
    ButtonMapper->setMapping(Bind, Item.USBName + QStringLiteral(" ") + Number);
    liveOnly(Bind);
    add(Bind);

    if (Item.EditKind == EditKind::BoundRadioSensor) {
        QPushButton *Params = button(QStringLiteral("Параметры"), QStringLiteral("SPARAMP%1").arg(i));
        connect(Params, &QPushButton::clicked, ButtonMapper, qOverload<>(&QSignalMapper::map));
        ButtonMapper->setMapping(Params, QStringLiteral("USBNAME_SENS_PARAM ") + Number);
        add(Params);
    }

    // Of the binding's widgets this button bears the item's own input name, since it also carries
    // the value in its data property.
    QPushButton *Erase = button(QStringLiteral("Стереть"), InputName(i));
    connect(Erase, &QPushButton::clicked, this, &TParamEdit::OnClearKeyClick);
    add(Erase);
    addLiveOnlyReason(Group);
    // Comes last, when the caption and the buttons are in the layout: showBinding looks them up
    // there and fills in their text and state.
    showBinding(i);
}

void TParamEdit::showBinding(int i)
{
    const TParamEditItem &Item = Items.at(i);
    if (auto *Caption = qobject_cast<QLabel *>(FindInput(QStringLiteral("CAPTIONP%1").arg(i)))) {
        QString Text;
        // With an empty label the caption is blank, whatever the value. A bound key shows its
        // label alone, while the two sensor kinds add the sensor or the word for none.
        if (!Item.Label.isEmpty()) {
            Text = kCaptionTag + Item.Label.toHtmlEscaped() + QStringLiteral(":</I>  <FONT COLOR=BLACK>");
            if (Item.EditKind == EditKind::BoundThermo) {
                const quint64 Code = Item.Value.trimmed().toULongLong();
                Text += Code == 0 ? ValueText::No : ThermoSensorName(Code).toHtmlEscaped();
            } else if (Item.EditKind == EditKind::BoundRadioSensor) {
                // A zone holds its sensor's serial number; shown as the sensor's label reads it.
                const uint Serial = Item.Value.trimmed().toUInt();
                Text += Serial == 0 ? ValueText::No : QStringLiteral("сн ") + SensorSerialText(Serial);
            }
        }
        Caption->setText(Text);
    }
    const bool Bound = isSet(Item.Value);
    if (auto *Params = qobject_cast<QPushButton *>(FindInput(QStringLiteral("SPARAMP%1").arg(i)))) {
        Params->setEnabled(Bound);
        // setEnabled has just followed the value alone, so the need for a connected device has to
        // be applied again.
        liveOnly(Params);
    }
    if (QWidget *Erase = FindInput(InputName(i))) {
        // Records the value on show. onRefresh compares it with Item.Value to notice an erase, so
        // the two must be equal after each call.
        Erase->setProperty(kDataProp, Item.Value);
        Erase->setEnabled(Bound);
    }
}

void TParamEdit::buildWiFi(int i)
{
    const TParamEditItem &Item = Items.at(i);
    QBoxLayout *Group = addLayout(new QVBoxLayout, Content);

    QLabel *Caption = addGroupCaption(Group);
    // The label only decides whether there is a caption; the wording is fixed.
    if (!Item.Label.isEmpty())
        Caption->setText(kCaptionTag + QStringLiteral("Подключение к точке доступа:"));

    QBoxLayout *Row = addLayout(new QHBoxLayout, Group);
    const int Width = TScreenParams::Scaled(WindowWidth(), kBindButtonShare);
    // These slots need no code or number, so the buttons are connected to them directly and not
    // through ButtonMapper.
    const struct {
        const char *Text;
        const char *Name;
        void (TParamEdit::*Slot)();
    } Buttons[] = {
        {"Очистить", "BtClearWiFi", &TParamEdit::OnWiFiClearClick},
        {"Сети WiFi", "BtNetsWiFi", &TParamEdit::OnWiFiNetsClick},
        {"WPS", "BtWPSWiFi", &TParamEdit::OnWPSClick},
    };
    for (const auto &Def : Buttons) {
        // The captions hold Cyrillic letters and are decoded as UTF-8; the names are plain ASCII,
        // for which Latin-1 is enough.
        QPushButton *B = button(QString::fromUtf8(Def.Text), QLatin1String(Def.Name));
        B->setFixedWidth(Width);
        connect(B, &QPushButton::clicked, this, Def.Slot);
        liveOnly(B);
        Row->addWidget(B, 0, Qt::AlignCenter);
    }
    addLiveOnlyReason(Group);
}
