/*
 * Keeps one parameter row open for editing, from the building of its inputs to the save or the
 * step to a sub-screen. StartEdit clears the previous row, creates the signal mappers and fills
 * Items; only then can the builders run, since they read both. Items and the widgets are tied by
 * index: item 3 owns the input named "P3", which FindInput looks up again. Choices change Items at
 * once, while an erased binding lives only in a property of its button until the save.
 * SetLiveDevice should come before StartEdit, because the buttons take their state while being
 * built.
 */
#include "params/ParamEdit.h"

#include "model/DvcParamsModel.h"
#include "model/ValueCodecs.h"
#include "ui/Balloons.h"
#include "ui/KeyFocus.h"
#include "ui/MessageBox.h"
#include "ui/ScreenParams.h"
#include "ui/ScreenShadow.h"
#include "ui/SelectDialog.h"
#include "ui/Sound.h"
#include "ui/WidgetHelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalMapper>
#include <QVBoxLayout>

namespace {
constexpr QFont::Weight kTitleWeight = QFont::Medium;
constexpr double kSaveWidthShare = 0.4; // of the window width

const QString kWiFiListCmd = QStringLiteral("USBNAME_WIFI_LIST");
const QString kClearBindingText = QStringLiteral("Удалить привязку?");
const QString kClearWiFiText = QStringLiteral(
    "Все ранее установленные подключения к WiFi точкам доступа будут очищены. Продолжить?");
// Named as the box's button reads.
const QString kWpsText = QStringLiteral("Включите режим WPS на WiFi роутере и нажмите OK");
} // namespace

// Content is a layout of its own inside Box, so ClearEdit can empty the inputs while the title and
// "Сохранить" stay in place.
TParamEdit::TParamEdit(QWidget *Area, TDvcParamsModel *Model)
    : QWidget(Area), Area(Area), Model(Model), Content(new QVBoxLayout), Title(new QLabel(this))
{
    setObjectName(QStringLiteral("ParamEdit"));
    SetBackgroundColour(this, Qt::white);
    const int b = RowUnit();

    auto *Box = new QVBoxLayout(this);
    Box->setContentsMargins(0, b / 4, 0, 0);
    Box->setSpacing(0);

    QFont F = Title->font();
    F.setWeight(kTitleWeight);
    Title->setFont(F);
    Title->setAlignment(Qt::AlignCenter);
    Title->setWordWrap(true);
    // Plain text keeps a "<" in a row's name from being read as markup.
    Title->setTextFormat(Qt::PlainText);
    Box->addWidget(Title);

    Content->setContentsMargins(b / 8, 0, b / 8, b / 4);
    Content->setSpacing(0);
    Box->addLayout(Content);
    Box->addSpacing(b / 2);

    auto *Save = new QPushButton(QStringLiteral("Сохранить"), this);
    Save->setAccessibleName(Save->text());
    Save->setFixedHeight(b);
    Save->setFixedWidth(TScreenParams::Scaled(WindowWidth(), kSaveWidthShare));
    connect(Save, &QPushButton::clicked, this, &TParamEdit::OnSaveClick);
    Box->addWidget(Save, 0, Qt::AlignHCenter);
    Box->addSpacing(b / 2);
    Box->addStretch();

    // A null Model is allowed here. onRefresh uses Model unchecked, which holds because it is
    // connected only when there is one.
    if (Model)
        connect(Model, &TDvcParamsModel::SignRefreshData, this, &TParamEdit::onRefresh);
}

// A row can be opened before the values of its bindings have arrived (they do not count for
// its readiness); a binding shown empty takes its value when it comes, unless erased here.
void TParamEdit::onRefresh(const QModelIndex &Changed)
{
    // Goes on only when the changed node is the edited row itself or a direct child of it.
    const TParamNode *Row = Model->NodeOf(Index);
    const TParamNode *Node = Model->NodeOf(Changed);
    if (!Row || !Node || (Node != Row && Node->Parent != Row))
        return;
    const QList<TParamEditItem> Fresh = ParseEditItems(Index.data(EditItemsRole).toStringList());
    // Fresh and Items are compared by position, so a different count means they no longer pair up.
    if (Fresh.size() != Items.size())
        return;
    for (int i = 0; i < Items.size(); ++i) {
        TParamEditItem &Item = Items[i];
        const int Kind = Item.EditKind;
        // Bindings alone are refreshed; a field the user may be typing in is left as it is.
        if ((Kind != EditKind::BoundKey && Kind != EditKind::BoundRadioSensor && Kind != EditKind::BoundThermo)
            || Item.NodeKey != Node->Name || Fresh.at(i).Value == Item.Value)
            continue;
        // The erase button holds the value last shown. After an erase it holds "0" while
        // Item.Value is still, say, "17"; the mismatch keeps the arriving value from undoing the
        // erase.
        const QWidget *Erase = FindInput(InputName(i));
        if (!Erase || Erase->property("PropParamData").toString() != Item.Value)
            continue;
        Item.Value = Fresh.at(i).Value;
        showBinding(i);
    }
}

void TParamEdit::StartEdit(const QModelIndex &Index)
{
    ClearEdit();
    // Both mappers must exist before buildItem runs: lineEdit and buildBinding connect their
    // widgets to them.
    EditMapper = new QSignalMapper(this);
    ButtonMapper = new QSignalMapper(this);
    connect(EditMapper, &QSignalMapper::mappedObject, this, &TParamEdit::OnEdited);
    connect(ButtonMapper, &QSignalMapper::mappedString, this, &TParamEdit::OnMappedButtonString);

    Title->setText(Index.data(Qt::DisplayRole).toString());
    // Needed before the build, as buildBinding puts it into the strings of its buttons.
    Number = Index.data(NumberRole).toString();
    const QString Hint = Index.data(HintRole).toString();
    if (!Hint.isEmpty())
        addHint(Hint);
    addSeparator();

    this->Index = Index;
    Items = ParseEditItems(Index.data(EditItemsRole).toStringList());

    bool FocusGiven = false;
    QWidget *Typed = nullptr;
    for (int i = 0; i < Items.size(); ++i) {
        const TParamEditItem &Item = Items.at(i);
        buildItem(i);
        if (Item.EditKind != EditKind::ListHeader) {
            if (!Item.Hint.isEmpty())
                addHint(Item.Hint);
            addSeparator();
        }
        if (FocusGiven || Item.EditKind == EditKind::ListHeader)
            continue;
        // Only the first input gets the keyboard, and only when it is typed into.
        FocusGiven = true;
        // A bit set has no widget under the plain name, only "P0-0", "P0-1" and so on. The lookup
        // then gives null, Typed stays null and focusFirst picks the control.
        QWidget *Input = FindInput(InputName(i));
        if (qobject_cast<QLineEdit *>(Input) && Input->isEnabled())
            Typed = Input;
    }
    // The inputs were made after "Сохранить": Tab goes through them first, then to it.
    ChainTabOrder(this);
    focusFirst(Typed);
}

void TParamEdit::focusFirst(QWidget *Typed)
{
    if (Typed) {
        Typed->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Otherwise the first control, unless it is a field further down: one that would bring
    // up an on-screen keyboard is given the focus by the installer only.
    QWidget *First = FirstControl(this);
    (First && !qobject_cast<QLineEdit *>(First) ? First : this)->setFocus(Qt::OtherFocusReason);
}

void TParamEdit::ClearEdit()
{
    // The editor may be cleared from a handler of one of its own buttons (a bind button
    // opens its sub-screen), so the inputs and mappers go once control is back in the loop.
    if (EditMapper)
        EditMapper->deleteLater();
    if (ButtonMapper)
        ButtonMapper->deleteLater();
    EditMapper = nullptr;
    ButtonMapper = nullptr;
    ClearLayoutLater(Content);
    Items.clear();
    // Only a shadow or dialog lying over this editor's Area is removed; one with another parent is
    // left alone.
    if (ScreenShadow && ScreenShadow->parentWidget() == Area)
        HideScreenShadow();
    if (SelectDialog && SelectDialog->parentWidget() == Area)
        delete SelectDialog;
    PendingChoice = -1;
}

int TParamEdit::RowUnit()
{
    return ScreenParams->ControlPx();
}

int TParamEdit::WindowWidth()
{
    return ScreenParams->WinSize.width();
}

QString TParamEdit::InputName(int i)
{
    return QStringLiteral("P%1").arg(i);
}

QWidget *TParamEdit::FindInput(const QString &Name) const
{
    // Searches Content alone, so the title and the save button are never found here.
    return FindParamWidget(Content, Name);
}

void TParamEdit::OnSaveClick()
{
    // No error sound here: textsCarried shows its own message when it refuses.
    if (!textsCarried())
        return;
    if (!SaveValues()) {
        PlaySound(TSound::Error);
        return;
    }
    PlaySound(TSound::Switch);
    emit SignBack();
}

void TParamEdit::OnSelLinkActivated(QString link)
{
    bool Ok = false;
    const int i = link.toInt(&Ok);
    // The link text is the item's index as choiceLink wrote it. An index outside Items, an item of
    // another kind or a dialog already open ends the call.
    if (!Ok || i < 0 || i >= Items.size() || Items.at(i).EditKind != EditKind::Choice || SelectDialog)
        return;
    const TParamEditItem &Item = Items.at(i);
    PlaySound(TSound::Switch);
    // The dialog reports only the chosen position, so the item it belongs to is remembered here
    // for OnSelectFinish.
    PendingChoice = i;
    ShowScreenShadow(Area);
    auto *D = new TSelectDialog(Area, Item.Items, Item.Label);
    SelectDialog = D;
    connect(D, &TSelectDialog::SignFinish, this, &TParamEdit::OnSelectFinish);
    bool IsNumber = false;
    const uint Current = Item.Value.toUInt(&IsNumber);
    // With SelAsValue the value is one of the texts and is searched for; otherwise it is the
    // position itself, so "2" selects entry 2. A value that is not a number gives -1.
    D->SelectIndex(Item.HasFlag(SelAsValue) ? Item.Items.indexOf(Item.Value) : (IsNumber ? int(Current) : -1));
    D->show();
}

void TParamEdit::OnSelectFinish(bool ok, int idx)
{
    HideScreenShadow();
    PlaySound(TSound::Switch);
    const int i = PendingChoice;
    // Reset before the checks, so a cancelled dialog leaves no pending item either.
    PendingChoice = -1;
    if (!ok || i < 0 || i >= Items.size() || idx < 0 || idx >= Items.at(i).Items.size())
        return;
    // Changes Items and the link's text only; no command is sent from here.
    Items[i].Value = ChoiceValue(Items.at(i), idx);
    if (auto *Link = qobject_cast<QLabel *>(FindInput(InputName(i))))
        Link->setText(choiceLink(i));
}

void TParamEdit::OnEdited(QObject *Edit)
{
    // Typing in a field turns it white again, which removes the mark of a refused save.
    if (auto *Wid = qobject_cast<QWidget *>(Edit))
        SetBackgroundColour(Wid, Qt::white);
}

void TParamEdit::OnMappedButtonString(QString ST)
{
    QString Code = ST.section(QLatin1Char(' '), 0, 0).trimmed();
    QString Num = ST.section(QLatin1Char(' '), 1, 1).trimmed();
    // "A 12" gives code A and number 12, but "A-3 12" gives A and 3: a suffix after the dash
    // replaces the number. The search starts at 1, so a leading dash is no separator.
    const int Dash = Code.indexOf(QLatin1Char('-'), 1);
    if (Dash > 0) {
        Num = Code.mid(Dash + 1).trimmed();
        Code = Code.left(Dash).trimmed();
    }
    // The inputs are saved before the sub-screen is asked for; if that fails, the editor stays and
    // no signal goes out.
    if (!SaveValues()) {
        PlaySound(TSound::Error);
        return;
    }
    PlaySound(TSound::Switch);
    emit SignStartWaitForm(Code, Num);
}

void TParamEdit::OnClearKeyClick()
{
    // The editor may be cleared while the question is open (the device went away).
    const QPointer<QWidget> Button = qobject_cast<QWidget *>(sender());
    if (!Button)
        return;
    PlaySound(TSound::Switch);
    if (ShowMessageBox(this, QMessageBox::Warning, kClearBindingText) != QMessageBox::Yes || !Button)
        return;
    // Nothing is sent yet. The "0" marks the binding as erased, and Items keeps the old value.
    Button->setProperty("PropParamData", QStringLiteral("0"));
    Button->setEnabled(false);
    const QString Name = Button->property("PropParamName").toString();
    // The button named "P3" has its partner under "SPARAMP3". Only radio sensor bindings have one,
    // so null is normal here.
    if (QWidget *Params = FindInput(QStringLiteral("SPARAM") + Name))
        Params->setEnabled(false);
}

void TParamEdit::OnWiFiNetsClick()
{
    PlaySound(TSound::Switch);
    emit SignStartWaitForm(kWiFiListCmd, QString());
}

void TParamEdit::OnWiFiClearClick()
{
    PlaySound(TSound::Switch);
    if (ShowMessageBox(this, QMessageBox::Warning, kClearWiFiText) != QMessageBox::Yes)
        return;
    sendAction(TCmdData(QStringLiteral("NC")), ChangeName::WiFiCleared);
}

void TParamEdit::sendAction(const TCmdData &C, const QString &ChangeCmd)
{
    emit SignSendCmd(C);
    // Recorded in the history once the device confirms it.
    TParamChange Change;
    Change.Cmd = ChangeCmd;
    // Without a model the command is still sent, but no history entry is awaited.
    if (Model)
        Model->ExpectConfirm(C, {Change});
}

void TParamEdit::SetLiveDevice(bool Live)
{
    LiveDevice = Live;
}

void TParamEdit::OnWPSClick()
{
    PlaySound(TSound::Switch);
    // The box comes first, so that the router can be switched to WPS before the device gets the
    // command.
    ShowMessageBox(this, QMessageBox::Information, kWpsText);
    sendAction(TCmdData(QStringLiteral("NW")), ChangeName::WpsStarted);
    emit SignStartPoolsForm(PollsWiFiState);
}
