#include "journal/JrnModel.h"

#include "link/LinkTypes.h"
#include "model/DvcParamsModel.h"

#include <QDateTime>
#include <QVariantList>

#include <algorithm>

namespace {

bool isJournalRecord(const QString &R)
{
    return R.size() <= TJrnModel::kMaxRecordChars && TJrnRecord::IsWellFormed(R);
}

} // namespace

TJrnModel::TJrnModel(QObject *Parent)
    : QAbstractListModel(Parent)
{
}

int TJrnModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Rows.size();
}

QVariant TJrnModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= Rows.size())
        return QVariant();
    const TJrnRecord &R = Rows.at(index.row());
    if (role == Qt::AccessibleTextRole) {
        // The row read out: the event (its first word, the tag, included), when, and where
        // it went.
        QStringList Event;
        for (const QString &Part : {R.Tag, R.Text})
            if (!Part.isEmpty())
                Event << Part;
        QString Text = Event.join(QLatin1Char(' '));
        if (R.Time.isValid())
            Text += QStringLiteral(", ") + R.Time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        Text += QStringLiteral(", пульт: %1, доп: %2").arg(R.MainChannel, R.AddChannel);
        if (!R.SmsPhones.isEmpty())
            Text += QStringLiteral(", SMS: ") + R.SmsPhones;
        return Text;
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    return QVariantList{R.Text, R.Time, R.MainChannel, R.AddChannel, R.SmsPhones, R.Tag};
}

void TJrnModel::ClearJournal()
{
    beginResetModel();
    Rows.clear();
    First.clear();
    Loaded.clear();
    Busy = false;
    endResetModel();
}

void TJrnModel::OnCmdResult(TCmdData C)
{
    if (C.Cmd != QLatin1String("J"))
        return;
    Busy = false;
    if (DvcParamsModel == nullptr || DvcParamsModel->DvcType() != DvcModel::TivorII)
        return;
    // A failed request says nothing about the journal: what is shown stays.
    if (C.Error != 0)
        return;

    const QStringList Texts = SplitJrnReply(C.Answer, kMaxRecords);
    // Line noise or a cut-off reply is not a journal: it never replaces the one shown.
    // An empty reply is: the device's journal is empty.
    QStringList Kept;
    std::copy_if(Texts.begin(), Texts.end(), std::back_inserter(Kept), isJournalRecord);
    if (!Texts.isEmpty() && Kept.isEmpty())
        return;
    // Compared in full: while the device's journal is not yet full, a new event leaves the
    // first record as it was.
    if (Kept == Loaded)
        return;
    load(Kept);
    emit SignLoaded(Kept);
}

void TJrnModel::ShowRecords(const QStringList &Texts)
{
    load(Texts);
}

void TJrnModel::load(const QStringList &Texts)
{
    beginResetModel();
    Rows.clear();
    Rows.reserve(Texts.size());
    First = Texts.value(0);
    Loaded = Texts;
    // The reply lists the oldest event first; the newest is row 0.
    for (auto It = Texts.crbegin(); It != Texts.crend(); ++It)
        Rows.append(TJrnRecord::Decode(*It));
    endResetModel();
}
