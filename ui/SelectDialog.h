#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QVBoxLayout;

/// Card over the screen shadow from which one entry of a short list is picked; a tap on an entry
/// closes it at once. Shown inside its parent's window and deleted when it closes.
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
    void keyPressEvent(QKeyEvent *E) override;

private:
    void Finish(bool ok, int idx);

    QVBoxLayout *Layout;
    bool Finished = false;
};

/// The open selection dialog, set by whoever creates it and cleared by its destructor. A caller
/// opens a selection dialog only while this is empty.
extern TSelectDialog *SelectDialog;
