#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

/// One event of a Tivor-II journal as the journal screen shows it.
struct TJrnRecord {
    QString Text;        ///< event text without its first word
    QString MainChannel; ///< how the event went to the main central station
    QString AddChannel;  ///< how it went to the additional central station
    QString SmsPhones;   ///< "1,3"; "Нет" when sent to none; empty without an SMS block
    QDateTime Time;      ///< event time, UTC; invalid when the record's time did not read
    QString Tag;         ///< first word of the event text

    /// Decodes one record text of a "J" reply. Never fails: what does not read stays empty
    /// (or invalid, for the time).
    static TJrnRecord Decode(const QString &R);
    /// Whether a record text has the shape of a journal record: a numeric date and time
    /// and the two channel fields. Line noise and cut-off records do not.
    static bool IsWellFormed(const QString &R);
};

/// Text of a channel token of a journal record ("gpr" gives "GPRS"); "Нет" for any other.
QString ChannelName(const QString &Token);

/// The record texts of a "J" reply, in reply order, empty parts dropped. At most `Max` are
/// kept: the last ones, which are the newest.
QStringList SplitJrnReply(const QString &Answer, int Max);
