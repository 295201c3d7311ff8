#include "ui/PwdDialog.h"

#include "link/Secrets.h"
#include "ui/DialogFrame.h"
#include "ui/KeyFocus.h"
#include "ui/ScreenParams.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TPwdDialog *PwdDialog = nullptr;

TPwdDialog::TPwdDialog(QWidget *Parent, int Mode, const QString &PromptText)
    : QDialog(Parent), Edit(new QLineEdit(this)), SaveBox(new QCheckBox(QStringLiteral("Запомнить"), this)),
      Opener(QApplication::focusWidget())
{
    PrepareDialogFrame(this);

    const TScreenParams &SP = *ScreenParams;
    const int U = SP.ControlPx();
    const int w = SP.DialogWidth();
    const bool NetKey = Mode == NetKeyMode;

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(U / 2, U / 2, U / 2, 0);
    Layout->setSpacing(0);

    QString Asked = PromptText;
    if (Asked.isEmpty())
        Asked = NetKey ? QStringLiteral("Введите ключ сети") : QStringLiteral("Введите пароль установщика");
    auto *Prompt = new QLabel(Asked, this);
    Prompt->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Prompt->setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    Prompt->setMargin(0);
    Prompt->setWordWrap(true);
    Layout->addWidget(Prompt);
    setAccessibleName(Prompt->text());

    Edit->setContentsMargins(U, 0, U, 0);
    Edit->setEchoMode(QLineEdit::Password);
    Edit->setPlaceholderText(NetKey ? QStringLiteral("Ключ сети") : QStringLiteral("Пароль"));
    Edit->setAccessibleName(Edit->placeholderText());
    Layout->addWidget(Edit);

    auto *SaveRow = new QHBoxLayout;
    SaveRow->setContentsMargins(0, 0, 0, 0);
    SaveRow->addStretch();
    SaveRow->addWidget(SaveBox);
    SaveRow->addStretch();
    SaveBox->setContentsMargins(U, 0, U, U / 2);
    SaveBox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    SaveBox->setCheckState(Qt::Checked);
    SaveBox->setVisible(!NetKey);
    SaveBox->setAccessibleName(SaveBox->text());
    Layout->addLayout(SaveRow);

    auto *ButtonRow = new QHBoxLayout;
    ButtonRow->setContentsMargins(U / 2, U / 2, U / 2, U / 2);
    ButtonRow->setSpacing(U);
    auto *CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    auto *OkButton = new QPushButton(QStringLiteral("OK"), this);
    CancelButton->setFixedHeight(U);
    OkButton->setFixedHeight(U);
    CancelButton->setAccessibleName(CancelButton->text());
    OkButton->setAccessibleName(OkButton->text());
    ButtonRow->addWidget(CancelButton);
    ButtonRow->addWidget(OkButton);
    Layout->addLayout(ButtonRow);

    connect(Edit, &QLineEdit::returnPressed, this, &QDialog::accept);
    connect(this, &QDialog::accepted, this, &TPwdDialog::OnOKClick);
    connect(this, &QDialog::rejected, this, &TPwdDialog::OnCancelClick);
    connect(CancelButton, &QPushButton::clicked, this, &TPwdDialog::OnCancelClick);
    connect(OkButton, &QPushButton::clicked, this, &TPwdDialog::OnOKClick);

    PlaceDialogFrame(this, w);

    Edit->setFocus(Qt::OtherFocusReason);
    if (Mode == DigitsPwdMode) {
        // Added to the hints of the password echo, so that the keyboard still neither shows
        // nor learns what is typed.
        Edit->setInputMethodHints(Edit->inputMethodHints() | Qt::ImhDigitsOnly);
    }

    // A release on the field brings up the on-screen keyboard where there is one.
    QCoreApplication::postEvent(Edit, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(1, 1),
                                                      Edit->mapToGlobal(QPoint(1, 1)), Qt::LeftButton,
                                                      Qt::LeftButton, Qt::NoModifier));
}

TPwdDialog::~TPwdDialog()
{
    if (PwdDialog == this)
        PwdDialog = nullptr;
    giveFocusBack();
}

bool TPwdDialog::event(QEvent *E)
{
    // Escape and Alt+Left stay in the card (where they mean nothing) rather than taking the
    // screen under it back.
    if (ClaimBackKeys(E))
        return true;
    return QDialog::event(E);
}

bool TPwdDialog::focusNextPrevChild(bool Next)
{
    return CycleFocusWithin(this, Next);
}

void TPwdDialog::hideEvent(QHideEvent *E)
{
    QDialog::hideEvent(E);
    giveFocusBack();
}

void TPwdDialog::giveFocusBack()
{
    if (Opener && Opener->isVisible() && Opener->isEnabled())
        Opener->setFocus(Qt::OtherFocusReason);
    Opener = nullptr;
}

void TPwdDialog::OnOKClick()
{
    if (Finished)
        return;
    // The result is a copy of its own; the field's characters are then overwritten, so the
    // closed dialog leaves no password behind in memory.
    QString Typed = Edit->text().trimmed();
    const QString Own(Typed.constData(), Typed.size());
    WipeSharedText(Edit->text());
    WipeText(Typed);
    Edit->clear();
    Finish(true, Own, SaveBox->checkState() == Qt::Checked);
}

void TPwdDialog::OnCancelClick()
{
    Finish(false, QString(), false);
}

void TPwdDialog::keyPressEvent(QKeyEvent *E)
{
    if (E->key() == Qt::Key_Back) {
        E->accept();
        OnCancelClick();
        return;
    }
    // Not the dialog handling: Escape and Enter have no meaning for the dialog itself.
    QWidget::keyPressEvent(E);
}

void TPwdDialog::Finish(bool ok, const QString &R, bool Save)
{
    // Closing passes through the rejection, which must not report a second, contrary result.
    if (Finished)
        return;
    Finished = true;
    // The receiver may take the parent, and this dialog with it, away.
    const QPointer<TPwdDialog> Self(this);
    emit SignFinish(ok, R, Save);
    if (Self)
        close();
}
