#pragma once

#include "model/ParamSweep.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

/// The strip of the device panel that follows a long run over the parameters: a title,
/// the rows done of all as a bar, the time probably left and a cancel button; when the run
/// ends, a summary with the rows that need attention and a close button. Hidden while
/// nothing runs. Any `TParamSweep` can be followed.
class TProgressStrip : public QFrame {
    Q_OBJECT
public:
    explicit TProgressStrip(QWidget *Parent = nullptr);

    /// Shows the strip for a run that starts now; the cancel button stops it.
    void Follow(TParamSweep *Sweep, const QString &Title);
    /// Shows how a run ended: a summary line and the rows it names (hidden when none).
    void ShowSummary(const QString &Text, const QStringList &Rows);

    /// "осталось около 1 мин 05 с"; empty while unknown.
    static QString RemainingText(qint64 Ms);

    QString Title() const;
    QString Remaining() const;
    int Done() const;
    int Total() const;
    bool IsFinished() const { return Finished; }
    QStringList ListedRows() const;

public slots:
    void OnProgress(int Done, int Total, qint64 RemainingMs);

private:
    void onButton();

    QLabel *TitleLabel;
    QProgressBar *Bar;
    QLabel *LeftLabel;
    QListWidget *Rows;
    QPushButton *Button;
    QPointer<TParamSweep> Followed;
    QMetaObject::Connection ProgressLink;
    bool Finished = false;
};
