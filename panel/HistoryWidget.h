#pragma once

#include "model/HistorySession.h"

#include <QList>
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class TDvcParamsModel;
struct TParamNode;
class TSchemaTree;

/// "История изменений": the sessions of the device's change history, newest first, with
/// what each changed, and "Вернуть" to put the chosen one back once the installer has seen
/// what it will write.
class THistoryWidget : public QWidget {
    Q_OBJECT
public:
    explicit THistoryWidget(TDvcParamsModel *Model, QWidget *Parent = nullptr);

    /// Shows the history; a problem with its file is shown above the list.
    void Show(const QList<THistorySession> &Sessions, const QString &Problem);
    /// While a run is going nothing can be put back.
    void SetBusy(bool Busy);
    /// Whether putting back is possible at all (the device is connected).
    void SetRestoreAllowed(bool Allowed);
    /// Rows are named from this tree instead of the connected device's.
    void SetSchema(const TSchemaTree *Tree);

    QListWidget *SessionList() const { return List; }
    QListWidget *ChangeList() const { return Changes; }
    QPushButton *RestoreButton() const { return Restore; }
    QString ProblemText() const;

    /// One line of a change as listed: where, and from what to what.
    QString ChangeText(const THistoryEntry &E) const;
    /// What "Вернуть" asks before it writes: the rows of the session and the values they
    /// get back, and those it cannot put back.
    QString RestoreQuestion(int Session) const;

signals:
    /// Put back the session (an index into the list given to `Show`).
    void SignRestore(int Session);

private:
    /// Where a change is, for one that names no row of the tree as well.
    QString placeOf(const QString &Cmd) const;
    void showChanges();
    void updateButton();
    const TParamNode *find(const QString &Cmd) const;

    TDvcParamsModel *Model;
    const TSchemaTree *Schema = nullptr;
    bool Allowed = true;
    QList<THistorySession> Shown;
    QLabel *Problem;
    QLabel *Empty;
    QListWidget *List;
    QListWidget *Changes;
    QPushButton *Restore;
    bool Busy = false;
};
