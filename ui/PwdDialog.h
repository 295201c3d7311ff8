#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QCheckBox;
class QLineEdit;

/// Asks for one secret: a device's installer password or a WiFi network key. Shown inside its
/// parent's window over the screen shadow; reports once through `SignFinish` and is deleted when
/// it closes.
class TPwdDialog : public QDialog
{
    Q_OBJECT

public:
    enum TMode : int {
        DigitsPwdMode = 0,   ///< installer password of device types 1 and 4: digits only
        TextPwdMode = 1,     ///< installer password of device type 3
        NetKeyMode = 2       ///< WiFi network key; nothing is offered to remember
    };

    /// Prompt: what the dialog says above the field; by default what the mode asks for.
    TPwdDialog(QWidget *Parent, int Mode, const QString &Prompt = QString());
    ~TPwdDialog() override;

signals:
    /// ok with the entered text trimmed and whether to remember it; cancelled: false, "", false.
    void SignFinish(bool ok, const QString &R, bool Save);

public slots:
    void OnOKClick();
    void OnCancelClick();

protected:
    bool event(QEvent *E) override;
    void keyPressEvent(QKeyEvent *E) override;
    /// Tab goes round the card's own controls, never to the screen under its shadow.
    bool focusNextPrevChild(bool Next) override;
    void hideEvent(QHideEvent *E) override;

private:
    void Finish(bool ok, const QString &R, bool Save);
    void giveFocusBack();

    QLineEdit *Edit;
    QCheckBox *SaveBox;
    bool Finished = false;
    QPointer<QWidget> Opener; ///< had the focus when the card opened, and gets it back
};

/// The open password dialog, set by whoever creates it and cleared by its destructor. A caller
/// opens a password dialog only while this is empty.
extern TPwdDialog *PwdDialog;
