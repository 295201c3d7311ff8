#pragma once

#include "link/DvcSelInfo.h"
#include "model/HistorySession.h"
#include "model/ParamSweep.h"

#include <QObject>

class TDeviceWatch;
class TDvcParamsModel;
class THistoryWidget;
class TParamSearchWidget;
class TProgressStrip;
class TReadAllDriver;
class TRestoreDriver;
class TSessionRecorder;
class TViewParamWidget;

/// The whole-device work of the device panel: reading everything, finding a parameter and
/// the change history with putting a session back. Ties the drivers and the connection's
/// record in the register to the panel's progress strip, search page and history page; the
/// panel only offers the menu entries and shows the pages.
class TPanelTools : public QObject {
    Q_OBJECT
public:
    TPanelTools(TDvcParamsModel *Model, TProgressStrip *Strip, TParamSearchWidget *Search, THistoryWidget *History,
                TViewParamWidget *View, QObject *Parent = nullptr);

    TReadAllDriver *ReadAll() const { return Reader; }
    TRestoreDriver *Restore() const { return Restorer; }
    /// What the register keeps of the connection.
    TSessionRecorder *Recorder() const { return Record; }
    bool IsBusy() const;

    /// "Прочитать все"; nothing while a run is going.
    void StartReadAll();
    /// Prepares the search page for a new query.
    void OpenSearch();
    /// Fills the history page from the register.
    void OpenHistory();

    static QString ReadAllSummary(const TSweepResult &R);
    static QString RestoreSummary(const TSweepResult &R);
    /// The rows a summary lists: refused ones, then failed ones.
    static QStringList ListedRows(const TSweepResult &R);

signals:
    /// The panel should show the parameters again (a search result was chosen).
    void SignShowParams();

public slots:
    /// A connection starts.
    void OnSetDvcConnect(TDvcSelInfo DI);
    /// The device has identified itself with its firmware: its connection is recorded.
    void OnIdentified(TDvcSelInfo DI, QString Firmware);
    /// A configuration file is shown as the device: it has no history of its own.
    void OnShowFile();
    void OnRestore(int Session);
    /// Puts a session of the device's history back; nothing while a run is going.
    void RestoreSession(const THistorySession &Session);
    /// A link announces a device; the connected one gone, and not back within a few probes,
    /// ends a run (a link that lost it over one unreadable reply finds it again at once).
    void OnAddDevice(TDvcSelInfo DI);

private:
    void onReadAllFinished(const TSweepResult &R);
    void onRestoreFinished(const TSweepResult &R);

    TDvcParamsModel *Model;
    TProgressStrip *Strip;
    TParamSearchWidget *Search;
    THistoryWidget *HistoryPage;
    TViewParamWidget *View;
    TReadAllDriver *Reader;
    TRestoreDriver *Restorer;
    TSessionRecorder *Record;
    TDeviceWatch *Presence; ///< of the connected device
};
