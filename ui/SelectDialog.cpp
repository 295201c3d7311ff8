#include "ui/SelectDialog.h"

#include "ui/DialogFrame.h"
#include "ui/ScreenParams.h"
#include "ui/WidgetHelpers.h"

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
    : QDialog(Parent), Layout(new QVBoxLayout(this))
{
    PrepareDialogFrame(this);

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
