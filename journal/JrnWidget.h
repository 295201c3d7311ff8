#pragma once

#include "link/CmdData.h"

#include <QWidget>

class QAbstractItemModel;
class QListView;
class QTimer;
class TLinkHub;
class TJrnModel;

/// The event journal screen of a connected Tivor-II: the journal, newest event first,
/// asked for again every 1700 ms while the screen is polling. The device panel starts and
/// stops the polling and resets the journal for each new connection.
class TJrnWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPollPeriodMs = 1700;

    /// Hub: the links the journal is asked for through.
    explicit TJrnWidget(TLinkHub &Hub, QWidget *Parent = nullptr);

    /// On: asks at once, then every poll period. Off: stops asking; the journal stays shown.
    void SetPolling(bool On);
    /// Empties the journal and stops polling.
    void ResetJournal();
    bool IsPolling() const;
    /// The records as shown, newest first.
    const QAbstractItemModel *JournalModel() const;

signals:
    void SignSendCmd(TCmdData C);
    /// The device sent a journal other than the one shown: its record texts, oldest first.
    void SignRecordsRead(QStringList Texts);

public slots:
    /// Asks for the journal unless the previous request is still unanswered.
    void OnTimer();

private:
    QListView *View;
    TJrnModel *Model;
    QTimer *Timer;
};
