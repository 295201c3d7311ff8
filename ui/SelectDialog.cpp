#include "ui/SelectDialog.h"

#include "ui/DialogFrame.h"
#include "ui/KeyFocus.h"
#include "ui/ScreenParams.h"
#include "ui/WidgetHelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

TSelectDialog *SelectDialog = nullptr;

namespace {
constexpr double kSidePadShare = 0.03;   // of the longer window side, on each side of the entries
const char *const kSelectIdxProp = "PropSelectIdx";
}

TSelectDialog::TSelectDialog(QWidget *Parent, const QStringList &Items, const QString &Title)
    : QDialog(Parent), Layout(new QVBoxLayout(this)), Opener(QApplication::focusWidget())
{
    PrepareDialogFrame(this);
    setAccessibleName(Title);

    const TScreenParams &SP = *ScreenParams;
    const int W = SP.WinSize.width();
    const int L = qMax(W, SP.WinSize.height());
    const int b = SP.ControlPx();

    const int EntriesWidth = WidestText(Items, font()) + 2 * TScreenParams::Scaled(L, kSidePadShare);
    const int TitleWidth = WidestText(QStringList{Title}, font());
    const int w = qMin(b + qMax(EntriesWidth, TitleWidth), W);

    Layout->setContentsMargins(b / 4, b / 8, b / 4, b / 8);
    Layout->setSpacing(0);

    auto *TitleLabel = new QLabel(QStringLiteral("<U><FONT COLOR=maroon>") + Title, this);
    TitleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    TitleLabel->setMargin(0);
    TitleLabel->setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    Layout->addWidget(TitleLabel);
    Layout->addSpacing(b / 4);

    for (int I = 0; I < Items.size(); ++I) {
        auto *Button = new QRadioButton(Items.at(I), this);
        Button->setFixedHeight(SP.RowPx());
        Button->setProperty(kSelectIdxProp, I);
        // The arrows move the choice here; a radio button would take the next one at once.
        Button->installEventFilter(this);
        connect(Button, &QRadioButton::clicked, this, &TSelectDialog::OnClicked);
        Layout->addWidget(Button);
    }

    PlaceDialogFrame(this, w);

    setFocus(Qt::OtherFocusReason);
}

TSelectDialog::~TSelectDialog()
{
    if (SelectDialog == this)
        SelectDialog = nullptr;
    giveFocusBack();
}

QList<QRadioButton *> TSelectDialog::entries() const
{
    QList<QRadioButton *> Entries;
    for (int I = 0; I < Layout->count(); ++I)
        if (auto *Button = qobject_cast<QRadioButton *>(Layout->itemAt(I)->widget()))
            Entries << Button;
    return Entries;
}

void TSelectDialog::moveChoice(int Step)
{
    const QList<QRadioButton *> Entries = entries();
    if (Entries.isEmpty())
        return;
    int At = -1;
    for (int I = 0; I < Entries.size(); ++I)
        if (Entries.at(I)->isChecked())
            At = I;
    int To;
    if (At >= 0) {
        To = qBound(0, At + Step, Entries.size() - 1);
    } else {
        // No choice yet: an arrow takes the entry the focus stands on, or an end.
        To = Entries.indexOf(qobject_cast<QRadioButton *>(focusWidget()));
        if (To < 0)
            To = Step > 0 ? 0 : Entries.size() - 1;
    }
    Entries.at(To)->setChecked(true);
    Entries.at(To)->setFocus(Qt::OtherFocusReason);
}

void TSelectDialog::showEvent(QShowEvent *E)
{
    QDialog::showEvent(E);
    // The focus stands on the choice, or on the first entry when there is none yet.
    const QList<QRadioButton *> Entries = entries();
    for (QRadioButton *Button : Entries) {
        if (Button->isChecked()) {
            Button->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (!Entries.isEmpty())
        Entries.first()->setFocus(Qt::OtherFocusReason);
}

void TSelectDialog::hideEvent(QHideEvent *E)
{
    QDialog::hideEvent(E);
    giveFocusBack();
}

void TSelectDialog::giveFocusBack()
{
    // The control that opened the card (a link) has the keys again.
    if (Opener && Opener->isVisible() && Opener->isEnabled())
        Opener->setFocus(Qt::OtherFocusReason);
    Opener = nullptr;
}

bool TSelectDialog::event(QEvent *E)
{
    // Escape and Alt+Left are this card's, not the back keys of the screen under it.
    if (ClaimBackKeys(E))
        return true;
    return QDialog::event(E);
}

bool TSelectDialog::focusNextPrevChild(bool Next)
{
    return CycleFocusWithin(this, Next);
}

bool TSelectDialog::eventFilter(QObject *Watched, QEvent *E)
{
    if (E->type() != QEvent::KeyPress || !qobject_cast<QRadioButton *>(Watched))
        return QDialog::eventFilter(Watched, E);
    auto *Key = static_cast<QKeyEvent *>(E);
    // Alt+Left would move a radio button's focus (and choice) like a plain Left.
    if (IsBackKey(Key)) {
        Finish(false, 0);
        return true;
    }
    return takeKey(Key);
}

bool TSelectDialog::takeKey(QKeyEvent *E)
{
    switch (E->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        moveChoice(-1);
        return true;
    case Qt::Key_Down:
    case Qt::Key_Right:
        moveChoice(1);
        return true;
    case Qt::Key_Home:
        moveChoice(-Layout->count());
        return true;
    case Qt::Key_End:
        moveChoice(Layout->count());
        return true;
    default:
        return false;
    }
}

void TSelectDialog::SelectIndex(int Idx)
{
    for (int I = 0; I < Layout->count(); ++I) {
        auto *Button = qobject_cast<QRadioButton *>(Layout->itemAt(I)->widget());
        if (!Button)
            continue;
        // Exclusive buttons refuse to be unchecked, so exclusivity is lifted while setting.
        Button->setAutoExclusive(false);
        Button->setChecked(Button->property(kSelectIdxProp).toInt() == Idx);
        Button->setAutoExclusive(true);
    }
}

void TSelectDialog::OnClicked(bool)
{
    for (int I = 0; I < Layout->count(); ++I) {
        auto *Button = qobject_cast<QRadioButton *>(Layout->itemAt(I)->widget());
        if (Button && Button->isChecked()) {
            Finish(true, Button->property(kSelectIdxProp).toInt());
            return;
        }
    }
    Finish(false, -1);
}

void TSelectDialog::keyPressEvent(QKeyEvent *E)
{
    if (IsBackKey(E)) {
        E->accept();
        Finish(false, 0);
        return;
    }
    if (takeKey(E)) {
        E->accept();
        return;
    }
    switch (E->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Back:
        E->accept();
        Finish(false, 0);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        E->accept();
        OnClicked(false);
        return;
    default:
        // Not the dialog handling: Escape and Return mean nothing more than above.
        QWidget::keyPressEvent(E);
    }
}

void TSelectDialog::Finish(bool ok, int idx)
{
    if (Finished)
        return;
    Finished = true;
    // The receiver may take the parent, and this dialog with it, away.
    const QPointer<TSelectDialog> Self(this);
    emit SignFinish(ok, idx);
    if (Self)
        close();
}
