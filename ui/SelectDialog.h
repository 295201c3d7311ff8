#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class QRadioButton;
class QVBoxLayout;

/// Card over the screen shadow from which one entry of a short list is picked; a tap on an entry
/// closes it at once. Shown inside its parent's window and deleted when it closes. By keys: the
/// arrows move the choice, Return takes it, Escape and Alt+Left cancel; Tab stays inside.
class TSelectDialog : public QDialog
{
    Q_OBJECT

public:
    TSelectDialog(QWidget *Parent, const QStringList &Items, const QString &Title);
    ~TSelectDialog() override;

    /// Marks the entry at Idx as selected, emitting nothing; any other Idx selects none.
    void SelectIndex(int Idx);

signals:
    void SignFinish(bool ok, int idx);

public slots:
    void OnClicked(bool);

protected:
    bool event(QEvent *E) override;
    bool eventFilter(QObject *Watched, QEvent *E) override;
    void keyPressEvent(QKeyEvent *E) override;
    bool focusNextPrevChild(bool Next) override;
    void showEvent(QShowEvent *E) override;
    void hideEvent(QHideEvent *E) override;

private:
    void Finish(bool ok, int idx);
    QList<QRadioButton *> entries() const;
    /// Moves the choice by Step entries (arrow keys), staying within the list.
    void moveChoice(int Step);
    bool takeKey(QKeyEvent *E);
    void giveFocusBack();

    QVBoxLayout *Layout;
    bool Finished = false;
    QPointer<QWidget> Opener; ///< had the focus when the card opened, and gets it back
};

/// The open selection dialog, set by whoever creates it and cleared by its destructor. A caller
/// opens a selection dialog only while this is empty.
extern TSelectDialog *SelectDialog;
