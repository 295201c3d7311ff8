#pragma once

#include "journal/JrnRecord.h"
#include "link/CmdData.h"

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QVector>

/// The journal of the connected Tivor-II as a one-column list, newest event first, loaded
/// from the replies to "J". Each entry of the display role is a list of six values: Text,
/// Time, MainChannel, AddChannel, SmsPhones, Tag.
class TJrnModel : public QAbstractListModel {
    Q_OBJECT
public:
    /// Records kept of one reply; more than a device journal holds, so only an endless
    /// reply is cut (its oldest records go).
    static constexpr int kMaxRecords = 5000;
    /// A record longer than this is line noise, not an event.
    static constexpr int kMaxRecordChars = 1000;

    explicit TJrnModel(QObject *Parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    /// Removes every record; the next reply loads in full.
    void ClearJournal();
    /// Shows record texts kept elsewhere (the register's archive), oldest first as a
    /// reply lists them.
    void ShowRecords(const QStringList &Texts);

    /// A "J" request is outstanding. Set by the journal screen as it sends one, cleared
    /// by the reply, so at most one is ever in flight.
    bool Busy = false;

    const QVector<TJrnRecord> &Records() const { return Rows; }
    /// The first record text of the reply last loaded; empty after a clear.
    const QString &FirstSeen() const { return First; }

signals:
    /// A reply brought a journal other than the one shown: its record texts, oldest first.
    void SignLoaded(QStringList Texts);

public slots:
    void OnCmdResult(TCmdData C);

private:
    void load(const QStringList &Texts);

    QVector<TJrnRecord> Rows;
    QString First;
    QStringList Loaded; ///< the record texts the rows were made from, in reply order
};
