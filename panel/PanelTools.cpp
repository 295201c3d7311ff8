/*
 * Runs the two long jobs on the parameter tree, reading everything and putting back a session's
 * values, and links them to the progress strip, the history page and the session record. Both are
 * sweeps that start only while neither is running. Each ends in SignFinished, whose handler puts a
 * summary on the strip and updates the history page. Presence interrupts them when the device is
 * gone. Confirmed writes go from the model to Record, whose session begins once the device is
 * identified and ends on a tree reset or when a file is shown.
 */
#include "panel/PanelTools.h"

#include "link/DeviceWatch.h"
#include "model/DvcParamsModel.h"
#include "model/ReadAllDriver.h"
#include "model/RestoreDriver.h"
#include "panel/HistoryWidget.h"
#include "panel/ProgressStrip.h"
#include "params/ParamSearchWidget.h"
#include "params/ViewParamWidget.h"
#include "register/RegisterRecords.h"
#include "register/SessionRecorder.h"

namespace {

/// The opening of a summary when the run did not go to its end.
QString howItEnded(const TSweepResult &R, const QString &Interrupted, const QString &Cancelled)
{
    // Interrupted is tested first, so a result with both flags set is reported as a lost link. A
    // run that went to its end gets no opening at all.
    if (R.Interrupted)
        return Interrupted + QStringLiteral(": нет связи с устройством. ");
    if (R.Cancelled)
        return Cancelled + QStringLiteral(". ");
    return QString();
}

} // namespace

TPanelTools::TPanelTools(TDvcParamsModel *Model, TProgressStrip *Strip, TParamSearchWidget *Search,
                         THistoryWidget *History, TViewParamWidget *View, QObject *Parent)
    : QObject(Parent), Model(Model), Strip(Strip), Search(Search), HistoryPage(History), View(View),
      Reader(new TReadAllDriver(Model, this)), Restorer(new TRestoreDriver(Model, this)),
      Record(new TSessionRecorder(Model, nullptr, this)), Presence(new TDeviceWatch(this))
{
    // Both sweeps are connected, since either may be the one running when the device goes.
    connect(Presence, &TDeviceWatch::SignGone, Reader, &TParamSweep::Interrupt);
    connect(Presence, &TDeviceWatch::SignGone, Restorer, &TParamSweep::Interrupt);
    connect(Reader, &TParamSweep::SignFinished, this, &TPanelTools::onReadAllFinished);
    connect(Restorer, &TParamSweep::SignFinished, this, &TPanelTools::onRestoreFinished);
    // The signal goes first, so its direct listeners can bring up the parameters before the row is
    // shown in them. The member needs this-> because the constructor parameter of the same name
    // hides it and is not captured.
    connect(Search, &TParamSearchWidget::SignChosen, this, [this](QModelIndex Row) {
        emit SignShowParams();
        this->View->ShowRow(Row);
    });
    connect(History, &THistoryWidget::SignRestore, this, &TPanelTools::OnRestore);
    // The connections below start from the model, so without one no writes are passed to the
    // record.
    if (!Model)
        return;
    connect(Model, &TDvcParamsModel::SignWriteConfirmed, Record, &TSessionRecorder::OnWriteConfirmed);
    // The history page opened before the device was known shows its history once it is.
    connect(Record, &TSessionRecorder::SignRecorded, this, [this] {
        // During a run the page is not rebuilt for each record; onRestoreFinished rebuilds it once
        // at the end of a restore.
        if (HistoryPage->isVisible() && !IsBusy())
            OpenHistory();
    });
    // A new tree is a new connection (or none): the session of the last one is over.
    connect(Model, &QAbstractItemModel::modelAboutToBeReset, Record, &TSessionRecorder::End);
}

bool TPanelTools::IsBusy() const
{
    return Reader->IsRunning() || Restorer->IsRunning();
}

void TPanelTools::StartReadAll()
{
    if (IsBusy())
        return;
    // The strip follows before the start, so it does not miss the first signals of the run.
    Strip->Follow(Reader, QStringLiteral("Чтение всех параметров"));
    // Set before Start, so that if the run ended at once, the release in the finish handler would
    // still come last.
    HistoryPage->SetBusy(true);
    Reader->Start();
}

void TPanelTools::OpenSearch()
{
    Search->Reset();
}

void TPanelTools::OpenHistory()
{
    HistoryPage->Show(Record->Sessions(), Record->Problem());
    // Takes the live state, so a page opened in the middle of a run has its restore button
    // disabled.
    HistoryPage->SetBusy(IsBusy());
}

void TPanelTools::OnSetDvcConnect(TDvcSelInfo DI)
{
    Presence->Watch(DI);
    // While a run is going the strip belongs to its progress and stays.
    if (!IsBusy())
        Strip->hide();
}

void TPanelTools::OnIdentified(TDvcSelInfo DI, QString Firmware)
{
    // Without a loaded tree there is nothing to record against, so no session begins.
    if (!Model || Model->DvcType() == DvcModel::None)
        return;
    // The type of the loaded tree replaces the one that came with DI, so the session is filed
    // under the tree its commands belong to.
    DI.DvcType = Model->DvcType();
    Record->Begin(DI, Firmware);
}

void TPanelTools::OnShowFile()
{
    // A file shown in the panel has no link to watch, and the device's session must not go on
    // while the file is edited.
    Presence->Stop();
    Record->End();
    if (!IsBusy())
        Strip->hide();
}

void TPanelTools::OnRestore(int Session)
{
    // SignRestore carries only an index, so it is checked against the sessions as they are now;
    // one out of range is ignored.
    const QList<THistorySession> Sessions = Record->Sessions();
    if (Session >= 0 && Session < Sessions.size())
        RestoreSession(Sessions.at(Session));
}

void TPanelTools::RestoreSession(const THistorySession &Session)
{
    if (IsBusy())
        return;
    Strip->Follow(Restorer, QStringLiteral("Возврат значений сеанса"));
    HistoryPage->SetBusy(true);
    Restorer->Start(Session);
}

void TPanelTools::OnAddDevice(TDvcSelInfo DI)
{
    Presence->OnAddDevice(DI);
}

QString TPanelTools::ReadAllSummary(const TSweepResult &R)
{
    QString Text = howItEnded(R, QStringLiteral("Чтение прервано"), QStringLiteral("Чтение остановлено"));
    // Refusals and errors appear only when there are some: 118 done of 120 with 2 refused reads
    // "Прочитано 118 из 120, не разрешено устройством: 2."
    Text += QStringLiteral("Прочитано %1 из %2").arg(R.Done).arg(R.Total);
    if (R.Refused > 0)
        Text += QStringLiteral(", не разрешено устройством: %1").arg(R.Refused);
    if (R.Failed > 0)
        Text += QStringLiteral(", с ошибкой: %1").arg(R.Failed);
    return Text + QLatin1Char('.');
}

QString TPanelTools::RestoreSummary(const TSweepResult &R)
{
    QString Text = howItEnded(R, QStringLiteral("Возврат прерван"), QStringLiteral("Возврат остановлен"));
    // The failure count includes refused and mismatched rows. With 7 done, 1 failed, 1 refused and
    // 2 mismatched it reads "Возвращено: 7, не удалось: 4, из них не совпало: 2." Skipped rows are
    // counted apart, as nothing was written for them.
    Text += QStringLiteral("Возвращено: %1, не удалось: %2").arg(R.Done).arg(R.Failed + R.Refused + R.Mismatched);
    if (R.Mismatched > 0)
        Text += QStringLiteral(", из них не совпало: %1").arg(R.Mismatched);
    if (R.Skipped > 0)
        Text += QStringLiteral(", без сохранённого значения: %1").arg(R.Skipped);
    return Text + QLatin1Char('.');
}

QStringList TPanelTools::ListedRows(const TSweepResult &R)
{
    QStringList Rows;
    for (const QString &P : R.RefusedRows)
        Rows << QStringLiteral("Не разрешено: ") + P;
    // Errors are matched to rows by index; value gives a default when an entry is lacking, so a
    // shorter error list does no harm.
    for (int I = 0; I < R.FailedRows.size(); ++I)
        Rows << QStringLiteral("Ошибка: %1 — %2").arg(R.FailedRows.at(I), StepFailureText(R.FailedErrors.value(I)));
    for (const QString &P : R.MismatchRows)
        Rows << QStringLiteral("Не совпало: ") + P;
    return Rows;
}

void TPanelTools::onReadAllFinished(const TSweepResult &R)
{
    // Read to its end: every value the device gives is held, and the register keeps them.
    if (!R.Cancelled && !R.Interrupted)
        Record->TakeSnapshot(SnapshotReason::ReadAll);
    // Refused or failed rows do not hold back the snapshot above; only a cancelled or interrupted
    // run does.
    Strip->ShowSummary(ReadAllSummary(R), ListedRows(R));
    HistoryPage->SetBusy(false);
}

void TPanelTools::onRestoreFinished(const TSweepResult &R)
{
    Strip->ShowSummary(RestoreSummary(R), ListedRows(R));
    // Reloads the sessions, so the page shows what the restore itself recorded. The page is freed
    // through IsBusy, which counts on the sweep no longer running when it reports its end.
    OpenHistory();
}
