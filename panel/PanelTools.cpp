#include "panel/PanelTools.h"

#include "link/DeviceWatch.h"
#include "model/ChangeHistory.h"
#include "model/DvcParamsModel.h"
#include "model/ReadAllDriver.h"
#include "model/RestoreDriver.h"
#include "panel/HistoryWidget.h"
#include "panel/ProgressStrip.h"
#include "params/ParamSearchWidget.h"
#include "params/ViewParamWidget.h"

namespace {

/// The opening of a summary when the run did not go to its end.
QString howItEnded(const TSweepResult &R, const QString &Interrupted, const QString &Cancelled)
{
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
      Store(new TChangeHistory(this)), Presence(new TDeviceWatch(this))
{
    connect(Presence, &TDeviceWatch::SignGone, Reader, &TParamSweep::Interrupt);
    connect(Presence, &TDeviceWatch::SignGone, Restorer, &TParamSweep::Interrupt);
    connect(Reader, &TParamSweep::SignFinished, this, &TPanelTools::onReadAllFinished);
    connect(Restorer, &TParamSweep::SignFinished, this, &TPanelTools::onRestoreFinished);
    connect(Search, &TParamSearchWidget::SignChosen, this, [this](QModelIndex Row) {
        emit SignShowParams();
        this->View->ShowRow(Row);
    });
    connect(History, &THistoryWidget::SignRestore, this, &TPanelTools::OnRestore);
    if (!Model)
        return;
    connect(Model, &TDvcParamsModel::SignWriteConfirmed, Store, &TChangeHistory::OnWriteConfirmed);
    // A new tree is a new connection (or none): the session of the last one is over.
    connect(Model, &QAbstractItemModel::modelAboutToBeReset, Store, &TChangeHistory::Close);
}

bool TPanelTools::IsBusy() const
{
    return Reader->IsRunning() || Restorer->IsRunning();
}

void TPanelTools::StartReadAll()
{
    if (IsBusy())
        return;
    Strip->Follow(Reader, QStringLiteral("Чтение всех параметров"));
    HistoryPage->SetBusy(true);
    Reader->Start();
}

void TPanelTools::OpenSearch()
{
    Search->Reset();
}

void TPanelTools::OpenHistory()
{
    HistoryPage->Show(Store->Sessions(), Store->Problem());
    HistoryPage->SetBusy(IsBusy());
}

void TPanelTools::OnSetDvcConnect(TDvcSelInfo DI)
{
    Presence->Watch(DI);
    if (!IsBusy())
        Strip->hide();
    if (!Model || Model->DvcType() == DvcModel::None)
        return;
    Store->Open(Model->DvcType(), DI.Number);
}

void TPanelTools::OnShowFile()
{
    Presence->Stop();
    Store->Close();
    if (!IsBusy())
        Strip->hide();
}

void TPanelTools::OnRestore(int Session)
{
    const QList<THistorySession> Sessions = Store->Sessions();
    if (IsBusy() || Session < 0 || Session >= Sessions.size())
        return;
    Strip->Follow(Restorer, QStringLiteral("Возврат значений сеанса"));
    HistoryPage->SetBusy(true);
    Restorer->Start(Sessions.at(Session));
}

void TPanelTools::OnAddDevice(TDvcSelInfo DI)
{
    Presence->OnAddDevice(DI);
}

QString TPanelTools::ReadAllSummary(const TSweepResult &R)
{
    QString Text = howItEnded(R, QStringLiteral("Чтение прервано"), QStringLiteral("Чтение остановлено"));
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
    Text += QStringLiteral("Возвращено: %1, не удалось: %2").arg(R.Done).arg(R.Failed + R.Refused);
    if (R.Skipped > 0)
        Text += QStringLiteral(", без сохранённого значения: %1").arg(R.Skipped);
    return Text + QLatin1Char('.');
}

QStringList TPanelTools::ListedRows(const TSweepResult &R)
{
    QStringList Rows;
    for (const QString &P : R.RefusedRows)
        Rows << QStringLiteral("Не разрешено: ") + P;
    for (int I = 0; I < R.FailedRows.size(); ++I)
        Rows << QStringLiteral("Ошибка: %1 — %2").arg(R.FailedRows.at(I), StepFailureText(R.FailedErrors.value(I)));
    return Rows;
}

void TPanelTools::onReadAllFinished(const TSweepResult &R)
{
    Strip->ShowSummary(ReadAllSummary(R), ListedRows(R));
    HistoryPage->SetBusy(false);
}

void TPanelTools::onRestoreFinished(const TSweepResult &R)
{
    Strip->ShowSummary(RestoreSummary(R), ListedRows(R));
    OpenHistory();
}
