/*
 * Shows one device of the register on four tabs: the site card, the snapshots with the written
 * files, the history and the journal archive. ShowDevice picks the device, and Refresh reloads the
 * page from Register, whose change signal also leads to Refresh while the page is visible. The
 * handlers of the buttons write to Register, save a file or emit a signal for the page's holder to
 * act on. Snapshots and Sessions mirror the rows on screen, so a row number serves as an index
 * into them and both sides must be replaced together. Saved is the card that the typed text is
 * compared with.
 */
#include "sites/SitePage.h"

#include "journal/JrnModel.h"
#include "journal/ProtDelegate.h"
#include "link/DeviceNames.h"
#include "link/DeviceText.h"
#include "link/LinkTypes.h"
#include "model/Catalogues.h"
#include "panel/ConfigActions.h"
#include "panel/HistoryWidget.h"
#include "register/Register.h"
#include "sites/SiteScreens.h"
#include "ui/KeyFocus.h"
#include "ui/MessageBox.h"
#include "ui/ScreenParams.h"
#include "ui/Sound.h"
#include "ui/WidgetHelpers.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMaxLineChars = 200;
// The line limit is enforced by the fields while typing; this one is checked only in onSaveCard,
// as QPlainTextEdit has no maximum length.
constexpr int kMaxNotesChars = 4000;
const QString kDateFormat = QStringLiteral("dd.MM.yyyy HH:mm");

// An invalid time, such as a default-made QDateTime, shows as a dash; a valid one is converted to
// local time first.
QString when(const QDateTime &T)
{
    return T.isValid() ? T.toLocalTime().toString(kDateFormat) : QStringLiteral("—");
}

QString reasonText(int Reason)
{
    switch (Reason) {
    case SnapshotReason::ReadAll:
        return QStringLiteral("прочитано всё");
    case SnapshotReason::SavedFile:
        return QStringLiteral("сохранение в файл");
    case SnapshotReason::Report:
        return QStringLiteral("отчёт");
    case SnapshotReason::BatchSave:
        return QStringLiteral("сохранение из сценария");
    default:
        return QString();
    }
}

// A kind without a case of its own still gets a general word, as showFiles puts the result between
// the time and the path.
QString fileKindText(int Kind)
{
    switch (Kind) {
    case FileKind::Config:
        return QStringLiteral("Настройки");
    case FileKind::Report:
        return QStringLiteral("Отчёт");
    case FileKind::Journal:
        return QStringLiteral("Журнал");
    default:
        return QStringLiteral("Файл");
    }
}

/// A line of the card as typed: no control characters, no blanks at the ends.
QString lineOf(const QLineEdit *E)
{
    return WithoutControlChars(E->text()).trimmed();
}

/// The notes as typed: lines kept, other control characters out.
QString notesOf(const QPlainTextEdit *E)
{
    // Split before cleaning, because the line feed is a control character too and would be lost if
    // the text were cleaned as a whole.
    QStringList Lines = E->toPlainText().split(QLatin1Char('\n'));
    for (QString &L : Lines)
        L = WithoutControlChars(L);
    // Trimming the joined text also drops empty lines at the start and end of the notes; those in
    // between stay.
    return Lines.join(QLatin1Char('\n')).trimmed();
}

QString chooseSaveFile(QWidget *Parent, const QString &Suggested)
{
    return TConfigActions::ChooseFileDialog(Parent, QStringLiteral("Сохранить снимок в файл"), Suggested,
                                            TConfigActions::ConfigFilter(), true);
}

QLineEdit *lineEdit(const QString &Purpose, QWidget *Parent)
{
    auto *E = new QLineEdit(Parent);
    E->setMaxLength(kMaxLineChars);
    E->setAccessibleName(Purpose);
    return E;
}

} // namespace

// Builds all the widgets once and reads no device yet. The closing updateButtons touches the card
// fields, the snapshot rows and the buttons, so it can run only after the tabs have been created.
TSitePage::TSitePage(TDvcParamsModel *Model, QWidget *Parent)
    : QWidget(Parent), Model(Model)
{
    setObjectName(QStringLiteral("SitePage"));
    // The dialogs are called through these members and not directly, so they can be replaced
    // without a change to onExport, takeSnapshot or onSaveCard.
    Prompts.ChooseSaveFile = chooseSaveFile;
    Prompts.Tell = TellMessage;
    SetBackgroundColour(this, Qt::white);
    // ScreenParams may be null: the margin is then a fixed 4, and createCardTab leaves the font of
    // the facts as it is.
    const int m = ScreenParams ? ScreenParams->Gap() * 2 : 4;
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Back = nullptr;
    Header = CreateScreenHeader(this, &Back, &Title);
    Layout->addWidget(Header);
    connect(Back, &QToolButton::clicked, this, [this] {
        PlaySound(TSound::Switch);
        emit SignBack();
    });
    BackKeys = AddBackKeys(this);
    connect(BackKeys, &QAction::triggered, this, &TSitePage::SignBack);

    auto *Body = new QVBoxLayout;
    Body->setContentsMargins(m, m, m, m);
    Body->setSpacing(m);
    Problem = new QLabel(this);
    Problem->setWordWrap(true);
    // Plain text, so that anything like markup in a message from the register is shown as it
    // stands.
    Problem->setTextFormat(Qt::PlainText);
    Problem->setStyleSheet(QStringLiteral("color: #A00000;"));
    Problem->hide();
    Body->addWidget(Problem);

    TabBox = new QTabWidget(this);
    TabBox->setAccessibleName(QStringLiteral("Разделы устройства"));
    // The order of the addTab calls has to agree with CardTab and JournalTab, which ShowDevice and
    // Refresh use as tab indexes.
    TabBox->addTab(createCardTab(), QStringLiteral("Объект"));
    TabBox->addTab(createSnapshotsTab(), QStringLiteral("Снимки"));
    HistoryPage = new THistoryWidget(Model, this);
    // Handed over by address while still unloaded; Refresh loads the device's schema into this
    // same object before it fills the history.
    HistoryPage->SetSchema(&Schema);
    TabBox->addTab(HistoryPage, QStringLiteral("История"));
    TabBox->addTab(createJournalTab(), QStringLiteral("Журнал"));
    Body->addWidget(TabBox, 1);
    Layout->addLayout(Body, 1);

    // The number is used as an index into Sessions, the list showHistory gave the widget, hence
    // the range check. Without a connected device the request is dropped.
    connect(HistoryPage, &THistoryWidget::SignRestore, this, [this](int Session) {
        if (Connected && Session >= 0 && Session < Sessions.size())
            emit SignRestore(Sessions.at(Session));
    });
    if (Register)
        connect(Register, &TRegister::SignDeviceChanged, this, [this](qint64 Changed) {
            // Changes to other devices are ignored, and a hidden page is not reloaded from here;
            // onSaveCard calls Refresh itself in that case.
            if (Changed == Id && isVisible())
                Refresh();
        });
    updateButtons();
}

QWidget *TSitePage::createCardTab()
{
    auto *Tab = new QWidget(this);
    auto *Layout = new QVBoxLayout(Tab);
    Facts = new QLabel(Tab);
    Facts->setWordWrap(true);
    Facts->setTextFormat(Qt::PlainText);
    Facts->setObjectName(QStringLiteral("Facts"));
    Facts->setStyleSheet(QStringLiteral("color: #404040;"));
    if (ScreenParams) {
        QFont Small = Facts->font();
        Small.setPixelSize(ScreenParams->SmallFontPx());
        Facts->setFont(Small);
    }
    Layout->addWidget(Facts);
    // Captions over their fields: on a narrow window the fields keep the whole width.
    auto *Form = new QFormLayout;
    Form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    Name = lineEdit(QStringLiteral("Название объекта"), Tab);
    Name->setPlaceholderText(QStringLiteral("например, Магазин «Ромашка»"));
    Address = lineEdit(QStringLiteral("Адрес объекта"), Tab);
    Address->setPlaceholderText(QStringLiteral("улица, дом, помещение"));
    Contact = lineEdit(QStringLiteral("Контакт на объекте"), Tab);
    Contact->setPlaceholderText(QStringLiteral("кому звонить"));
    Notes = new QPlainTextEdit(Tab);
    Notes->setAccessibleName(QStringLiteral("Примечания"));
    // The Tab key moves on to the next control instead of putting a tab character into the notes.
    Notes->setTabChangesFocus(true);
    Form->addRow(QStringLiteral("Объект:"), Name);
    Form->addRow(QStringLiteral("Адрес:"), Address);
    Form->addRow(QStringLiteral("Контакт:"), Contact);
    Form->addRow(QStringLiteral("Примечания:"), Notes);
    Layout->addLayout(Form, 1);
    auto *Row = new QHBoxLayout;
    Status = new QLabel(Tab);
    Status->setWordWrap(true);
    Row->addWidget(Status, 1);
    SaveCard = new QPushButton(QStringLiteral("Сохранить"), Tab);
    SaveCard->setAccessibleName(QStringLiteral("Сохранить карточку объекта"));
    Row->addWidget(SaveCard);
    Layout->addLayout(Row);
    // textChanged fires for setText as well, so updateButtons also runs while showCard is filling
    // the fields, with some of them still holding the old text. The updateButtons at the end of
    // Refresh settles the state.
    for (QLineEdit *E : {Name, Address, Contact})
        connect(E, &QLineEdit::textChanged, this, &TSitePage::updateButtons);
    connect(Notes, &QPlainTextEdit::textChanged, this, &TSitePage::updateButtons);
    connect(SaveCard, &QPushButton::clicked, this, &TSitePage::onSaveCard);
    return Tab;
}

QWidget *TSitePage::createSnapshotsTab()
{
    auto *Tab = new QWidget(this);
    auto *Layout = new QVBoxLayout(Tab);
    auto *Caption = new QLabel(QStringLiteral("Снимки всех настроек, сделанные, когда устройство было прочитано целиком:"), Tab);
    Caption->setWordWrap(true);
    Layout->addWidget(Caption);
    SnapshotRows = new QListWidget(Tab);
    SnapshotRows->setAccessibleName(QStringLiteral("Снимки настроек"));
    SnapshotRows->setWordWrap(true);
    Layout->addWidget(SnapshotRows, 2);
    auto *Buttons = new QHBoxLayout;
    OpenAsFile = new QPushButton(QStringLiteral("Открыть как файл"), Tab);
    OpenAsFile->setAccessibleName(QStringLiteral("Открыть снимок как файл настроек"));
    Export = new QPushButton(QStringLiteral("Сохранить в файл…"), Tab);
    Export->setAccessibleName(QStringLiteral("Сохранить снимок в файл настроек"));
    Buttons->addWidget(OpenAsFile);
    Buttons->addWidget(Export);
    Layout->addLayout(Buttons);
    Compare = new QPushButton(QStringLiteral("Сравнить с устройством"), Tab);
    Compare->setAccessibleName(QStringLiteral("Сравнить снимок с устройством"));
    Layout->addWidget(Compare);
    CompareHint = new QLabel(QStringLiteral("Сравнить и записать можно, когда это устройство подключено."), Tab);
    CompareHint->setWordWrap(true);
    CompareHint->setStyleSheet(QStringLiteral("color: #606060;"));
    Layout->addWidget(CompareHint);
    auto *FilesCaption = new QLabel(QStringLiteral("Записанные файлы:"), Tab);
    Layout->addWidget(FilesCaption);
    FileRows = new QListWidget(Tab);
    FileRows->setAccessibleName(QStringLiteral("Записанные файлы"));
    FileRows->setWordWrap(true);
    Layout->addWidget(FileRows, 1);
    // Clearing and refilling the list can change the current row as well, so updateButtons may run
    // in the middle of showSnapshots; Snapshots is therefore replaced before the rows are.
    connect(SnapshotRows, &QListWidget::currentRowChanged, this, &TSitePage::updateButtons);
    connect(Export, &QPushButton::clicked, this, &TSitePage::onExport);
    connect(OpenAsFile, &QPushButton::clicked, this, [this] {
        PlaySound(TSound::Switch);
        TConfigFile F;
        // Needs no range check of its own: takeSnapshot succeeds only when the current row lies
        // within Snapshots.
        const int Row = SnapshotRows->currentRow();
        if (!Connected && takeSnapshot(F))
            emit SignOpenAsFile(F, QStringLiteral("Снимок от %1").arg(when(Snapshots.at(Row).Time)));
    });
    connect(Compare, &QPushButton::clicked, this, &TSitePage::onCompare);
    return Tab;
}

QWidget *TSitePage::createJournalTab()
{
    auto *Tab = new QWidget(this);
    auto *Layout = new QVBoxLayout(Tab);
    Layout->setContentsMargins(0, 0, 0, 0);
    JournalCount = new QLabel(Tab);
    JournalCount->setWordWrap(true);
    Layout->addWidget(JournalCount);
    Journal = new QListView(Tab);
    // A view does not take ownership of its model or delegate, so both are given the view as
    // parent.
    JournalRows = new TJrnModel(Journal);
    Journal->setModel(JournalRows);
    Journal->setItemDelegate(new TProtDelegate(Journal));
    Journal->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Journal->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    Journal->setAccessibleName(QStringLiteral("Архив журнала"));
    Layout->addWidget(Journal, 1);
    return Tab;
}

void TSitePage::SetHeaderShown(bool On)
{
    Header->setVisible(On);
    // Without its own back button the page's holder takes the back keys.
    BackKeys->setEnabled(On);
}

// Being connected allows restoring and comparing and rules out opening a snapshot as a file. The
// controls are adjusted here, and the handlers test Connected again before they emit.
void TSitePage::SetConnected(bool On)
{
    Connected = On;
    HistoryPage->SetRestoreAllowed(On);
    updateButtons();
}

void TSitePage::ShowDevice(qint64 NewId)
{
    Id = NewId;
    Saved = TSiteCard();
    Refresh();
    // Saved stays empty when the register does not know the device, so the card tab is chosen then
    // too, though Refresh has disabled the tabs. For Id 0 the current tab is left alone.
    if (!Saved.IsEmpty() || Id == 0)
        return;
    // A card not filled in yet is where the installer starts.
    TabBox->setCurrentIndex(CardTab);
}

// Reloads the page from the register. There is no device to show when Register is null, when Id is
// 0 or when the register does not hold the Id. The tabs are then disabled, and the lists are
// emptied together with their rows.
void TSitePage::Refresh()
{
    const std::optional<TRegisterDevice> D = Register && Id != 0 ? Register->Device(Id) : std::nullopt;
    const QString Trouble = Register ? Register->Problem() : QStringLiteral("Реестр недоступен.");
    // A problem of the register is shown even when the device was found; the text about a missing
    // device is used only when the register reports no problem.
    Problem->setText(D ? Trouble : (Trouble.isEmpty() ? QStringLiteral("Устройства нет в реестре.") : Trouble));
    Problem->setVisible(!Problem->text().isEmpty());
    TabBox->setEnabled(D.has_value());
    if (!D) {
        Title->setText(QStringLiteral("Устройство"));
        Snapshots.clear();
        Sessions.clear();
        SnapshotRows->clear();
        FileRows->clear();
        HistoryPage->Show({}, QString());
        JournalRows->ShowRecords({});
        updateButtons();
        return;
    }
    // The type and the schema come before the show functions: showJournal tests DvcType, and the
    // history page was given the address of Schema.
    DvcType = D->DvcType;
    Schema.Load(DvcType);
    showCard(*D);
    showSnapshots();
    showFiles();
    showHistory();
    showJournal();
    TabBox->setTabVisible(JournalTab, DvcType == DvcModel::TivorII);
    updateButtons();
}

void TSitePage::showCard(const TRegisterDevice &D)
{
    QString Device = DeviceFullName(unsigned(D.DvcType));
    if (!D.Serial.isEmpty())
        Device += QStringLiteral(" № ") + D.Serial.toHtmlEscaped();
    // The name and the serial number are escaped because the title is built with markup. Both
    // texts go in through a single arg call, so a name containing "%2" is not taken for a
    // placeholder.
    Title->setText(D.Card.Name.isEmpty() ? Device
                                         : QStringLiteral("<b>%1</b><br>%2").arg(D.Card.Name.toHtmlEscaped(), Device));
    QString Last = QStringLiteral("Последнее подключение: %1").arg(when(D.LastSeen));
    if (D.Link == DvcLinkBT || D.Link == DvcLinkUSB)
        Last += QStringLiteral(", %1").arg(LinkName(D.Link));
    QString Count = QStringLiteral("Подключений: %1").arg(D.Connections);
    if (!D.Firmware.isEmpty())
        Count += QStringLiteral(", прошивка %1").arg(D.Firmware);
    const QStringList Lines{QStringLiteral("Первое подключение: %1").arg(when(D.FirstSeen)), Last, Count};
    Facts->setText(Lines.join(QLatin1Char('\n')));
    // What the installer is typing stays; a card saved elsewhere shows once nothing is.
    const bool Editing = editedCard() != Saved;
    // Replaced only after the comparison above, which needs the previous card.
    Saved = D.Card;
    if (Editing)
        return;
    // Each field shows its beginning.
    const std::pair<QLineEdit *, QString> Fields[] = {{Name, D.Card.Name}, {Address, D.Card.Address}, {Contact, D.Card.Contact}};
    for (const auto &L : Fields) {
        L.first->setText(L.second);
        L.first->setCursorPosition(0);
    }
    Notes->setPlainText(D.Card.Notes);
}

QString TSitePage::SnapshotText(const TSnapshotInfo &S)
{
    // The first arg call fills %1 and %2 together and leaves %3 for the count in the second.
    QString Text = QStringLiteral("%1 · %2 · значений %3").arg(when(S.Time), reasonText(S.Reason)).arg(S.Values);
    if (!S.Firmware.isEmpty())
        Text += QStringLiteral(" · прошивка ") + S.Firmware;
    return Text;
}

// Register is used unchecked here and in showFiles, showHistory and showJournal: Refresh calls
// them only after it has read a device from it.
void TSitePage::showSnapshots()
{
    const int Row = SnapshotRows->currentRow();
    Snapshots = Register->Snapshots(Id);
    SnapshotRows->clear();
    for (const TSnapshotInfo &S : Snapshots)
        SnapshotRows->addItem(SnapshotText(S));
    if (Snapshots.isEmpty())
        SnapshotRows->addItem(QStringLiteral("Снимков ещё нет: они делаются при «Прочитать все», сохранении в файл и отчёте"));
    // Keeps the row number, not the snapshot, and fits it to the new list: with three snapshots
    // row 5 becomes 2, and -1 (nothing chosen) becomes 0. With no snapshots nothing is chosen, as
    // the only row is the hint.
    SnapshotRows->setCurrentRow(Snapshots.isEmpty() ? -1 : qBound(0, Row, Snapshots.size() - 1));
}

void TSitePage::showFiles()
{
    FileRows->clear();
    // One arg call takes all three texts, so a path that contains "%1" is shown unchanged.
    for (const TRegisterFile &F : Register->Files(Id))
        FileRows->addItem(QStringLiteral("%1 · %2: %3").arg(when(F.Time), fileKindText(F.Kind), QDir::toNativeSeparators(F.Path)));
}

void TSitePage::showHistory()
{
    // Replaced along with what the widget shows, so that the number in its SignRestore still finds
    // the right session.
    Sessions = Register->Sessions(Id);
    HistoryPage->Show(Sessions, QString());
    HistoryPage->SetRestoreAllowed(Connected);
}

void TSitePage::showJournal()
{
    // For other device types the model keeps whatever rows it had; Refresh hides the tab for them.
    if (DvcType != DvcModel::TivorII)
        return;
    const QList<TJournalEntry> Kept = Register->Journal(Id, kJournalShown);
    QStringList Oldest;
    // Walks the list backwards: entries A, B, C are given to ShowRecords as C, B, A.
    for (auto It = Kept.crbegin(); It != Kept.crend(); ++It)
        Oldest << It->Record;
    JournalRows->ShowRecords(Oldest);
    JournalCount->setText(Kept.isEmpty() ? QStringLiteral("В архиве нет записей: журнал устройства ещё не читался")
                                         : QStringLiteral("Записей в архиве: %1").arg(Kept.size()));
}

// Cleans the fields in the way they will be stored, so a blank typed after the name does not count
// as a change. The values must follow the order of the fields in TSiteCard.
TSiteCard TSitePage::editedCard() const
{
    return TSiteCard{lineOf(Name), lineOf(Address), lineOf(Contact), notesOf(Notes)};
}

void TSitePage::onSaveCard()
{
    PlaySound(TSound::Switch);
    if (!Register || Id == 0)
        return;
    TSiteCard Card = editedCard();
    // Measured after cleaning and trimming: 4000 characters pass, 4001 are refused. The typed text
    // and Saved are left as they were, so the notes can be shortened and saved again.
    if (Card.Notes.size() > kMaxNotesChars) {
        Prompts.Tell(this, QStringLiteral("Примечания длиннее %1 знаков не сохраняются").arg(kMaxNotesChars), true);
        return;
    }
    // Taken as saved before the register tells of the change, so that the page, shown
    // again then, shows the card as the register holds it.
    const TSiteCard Before = Saved;
    Saved = Card;
    if (!Register->SetSiteCard(Id, Card)) {
        // With the earlier card back in place the typed text counts as unsaved again, so the next
        // updateButtons leaves the save button enabled.
        Saved = Before;
        Status->setText(QStringLiteral("Не сохранено: ") + Register->Problem());
        return;
    }
    // The handler of SignDeviceChanged skips a hidden page, so that page is reloaded here.
    if (!isVisible())
        Refresh();
    // Set last, because a refresh can run updateButtons, which clears the status whenever the save
    // button is enabled.
    Status->setText(QStringLiteral("Сохранено"));
}

// Loads the chosen snapshot into Out, which callers may use only when the result is true. Without
// a usable row it returns false silently; a failed read is reported to the user here, so callers
// add no message.
bool TSitePage::takeSnapshot(TConfigFile &Out)
{
    const int Row = SnapshotRows->currentRow();
    if (!Register || Row < 0 || Row >= Snapshots.size())
        return false;
    QString Error;
    if (!Register->Snapshot(Snapshots.at(Row).Id, Out, &Error)) {
        Prompts.Tell(this, Error, true);
        return false;
    }
    return true;
}

void TSitePage::onExport()
{
    PlaySound(TSound::Switch);
    TConfigFile F;
    if (!takeSnapshot(F))
        return;
    // The day comes from F.Saved and not from the clock, so exporting the same snapshot again on
    // another day suggests the same name.
    const QString Suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath(QStringLiteral("%1-%2-%3-snapshot.json")
                                                .arg(DeviceLatinName(unsigned(F.DvcType)), TConfigActions::FileNamePart(F.Serial),
                                                     F.Saved.toLocalTime().date().toString(Qt::ISODate)));
    const QString Path = Prompts.ChooseSaveFile(this, Suggested);
    // An empty path means that the user cancelled; nothing has been written by then.
    if (Path.isEmpty())
        return;
    QString Error;
    if (!F.Save(Path, &Error)) {
        Prompts.Tell(this, Error, true);
        return;
    }
    // Entered only after the save succeeded, so a failed one leaves no trace among the written
    // files. Register needs no check, as takeSnapshot returns false without it.
    Register->AddFile(Id, FileKind::Config, Path);
    Prompts.Tell(this, QStringLiteral("Снимок сохранён как файл настроек: %1").arg(QDir::toNativeSeparators(Path)), false);
}

void TSitePage::onCompare()
{
    PlaySound(TSound::Switch);
    TConfigFile F;
    if (Connected && takeSnapshot(F))
        emit SignCompare(F);
}

void TSitePage::updateButtons()
{
    // The upper bound matters when there are no snapshots: choosing the hint row gives row 0 while
    // the size is 0, so Has stays false.
    const bool Has = SnapshotRows->currentRow() >= 0 && SnapshotRows->currentRow() < Snapshots.size();
    Export->setEnabled(Has);
    // Opened as a file in the panel only while no device is: the panel is the device's then.
    OpenAsFile->setVisible(!Connected);
    OpenAsFile->setEnabled(Has);
    Compare->setEnabled(Has && Connected);
    CompareHint->setVisible(!Connected);
    SaveCard->setEnabled(Id != 0 && editedCard() != Saved);
    // An enabled button means that the typed card differs from Saved, so a message about an
    // earlier save no longer applies.
    if (SaveCard->isEnabled())
        Status->clear();
}

// Returns the label's source text, which includes the markup when the card has a name.
QString TSitePage::TitleText() const
{
    return Title->text();
}

QString TSitePage::FactsText() const
{
    return Facts->text();
}

// Tells how the last attempt to save the card ended; empty once the card has been edited again.
QString TSitePage::StatusText() const
{
    return Status->text();
}
