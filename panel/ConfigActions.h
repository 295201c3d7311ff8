#pragma once

#include "link/CmdData.h"
#include "link/DvcSelInfo.h"
#include "model/ConfigFile.h"
#include "panel/ConfigDiffDialog.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemModel;
class QAction;
class QMenu;
class QProgressDialog;
class QWidget;
class TDeviceWatch;
class TLinkHub;
class TDvcParamsModel;
class TParamsJob;
class TOfflineConfig;
class TReadAllDriver;
class TSessionRecorder;
struct TParamNode;
struct TSweepResult;

/// The device panel's file work, in its own block of the system menu: save the device to a
/// configuration file, load one onto it, compare it with one, the hand-over report and, for
/// a Tivor-II, the journal as CSV. What the file or the report needs that is not read yet is
/// read first, with a progress dialog that can be cancelled.
class TConfigActions : public QObject {
    Q_OBJECT
public:
    /// What the installer is asked; tests answer in place of the dialogs.
    struct TPrompts {
        /// A file to save to (Save) or open; empty: cancelled.
        std::function<QString(QWidget *Parent, const QString &Title, const QString &Suggested, const QString &Filter,
                              bool Save)>
            ChooseFile;
        /// Whether to go on saving, and whether passwords and keys go in; false: cancelled.
        std::function<bool(QWidget *Parent, bool *WithSecrets)> AskSecrets;
        /// A message; Error: something went wrong.
        std::function<void(QWidget *Parent, const QString &Text, bool Error)> Tell;
        /// The rows of a template (of the tree's folders, or the changed rows) and whether
        /// passwords and keys go in; false: cancelled.
        std::function<bool(QWidget *Parent, const TParamNode &Root, const QStringList &Changed, QStringList *Names,
                           bool *WithSecrets)>
            ChooseTemplate;
    };

    /// Hub: where the identification of each connection comes from.
    TConfigActions(TLinkHub &Hub, TDvcParamsModel *Model, QWidget *Panel);

    /// Where the files and reports are offered to go, and files are looked for: the user's
    /// documents folder (made when there is none yet), or the home folder when it cannot be.
    static QString Folder();
    /// The file dialogs' filter of configuration files.
    static QString ConfigFilter();
    /// A serial number comes from the device: only safe characters go into a file name
    /// ("device" when none is left).
    static QString FileNamePart(const QString &Text);
    /// The system's file dialog: a file to save to (Save) or to open; empty when cancelled.
    static QString ChooseFileDialog(QWidget *Parent, const QString &Title, const QString &Suggested,
                                    const QString &Filter, bool Save);

    /// Adds the entries below a separator; the journal export only when Journal. For a file
    /// shown as the device (File) saving it is the file's own, and there is no journal.
    void AddTo(QMenu *Menu, bool Journal, bool File = false);
    /// A connection starts: the device the files and the report are about.
    void SetDevice(const TDvcSelInfo &DI);
    /// The panel shows a configuration file as the device: what the report, the default
    /// names and the warnings tell of it come from the file.
    void SetFile(const TOfflineConfig *Doc);
    /// The configuration open beside the device (or null); a device of its model is offered
    /// to load it directly.
    void SetOpenFile(TOfflineConfig *Doc);
    /// The journal the CSV export writes, as the journal screen shows it.
    void SetJournal(const QAbstractItemModel *Journal);
    /// The panel's "Прочитать все", with its progress and cancel, which saving and the
    /// report run first; Start starts it and is false while the panel is busy. Without
    /// one they read with a progress dialog of their own.
    void SetReadAll(TReadAllDriver *Driver, std::function<bool()> Start);
    /// Where the files written and the whole configurations read for them are recorded.
    void SetRecorder(TSessionRecorder *Recorder);
    /// The comparison list of a configuration with the device (what the device does not hold
    /// yet read first); with Write the ticked rows can be written. False when busy, or when
    /// the configuration is of another model (told).
    bool CompareWith(const TConfigFile &File, bool Write);

    TPrompts Prompts;
    QAction *SaveAction;
    QAction *TemplateAction;
    QAction *LoadAction;
    QAction *LoadOpenAction; ///< "Загрузить открытый файл", for a device of the open file's model
    QAction *CompareAction;
    QAction *ReportAction;
    QAction *JournalAction;

    /// The comparison list while it is open, for tests and the screenshot.
    TConfigDiffDialog *DiffDialog() const { return Diff; }
    /// The name a file gets by default: model, serial number, date and a kind.
    QString DefaultPath(const QString &Kind, const QString &Suffix) const;

public slots:
    void OnSave();
    void OnSaveTemplate();
    void OnLoad();
    /// Loads the configuration open beside the device, through the comparison list.
    void OnLoadOpenFile();
    void OnCompare();
    void OnReport();
    void OnSaveJournal();
    void OnCmdResult(TCmdData C);

private:
    void loadOrCompare(bool Write);
    /// The comparison list of a file that was read (refused with its reason for another model).
    bool offersOpenFile() const;
    /// Writes a captured file with what the panel knows of the device, then tells the counts.
    /// Writes the file and tells how it went; true when written.
    bool writeFile(TConfigFile F, const QString &Path, const QString &Heading, const QStringList &Unread);
    /// Reads the names, then runs Then; with a progress dialog, cancel and loss reported.
    void readThen(const QStringList &Names, const std::function<void()> &Then);
    void onReadDone();
    /// The whole device first, through the panel's read-all when there is one.
    void readAllThen(const std::function<void()> &Then);
    void onReadAllFinished(const TSweepResult &R);
    bool busy() const;
    /// Whether a file may be saved at Path; if not, the installer is told why.
    bool targetUsable(const QString &Path);

    TDvcParamsModel *const Model;
    QWidget *const Panel;
    TParamsJob *Job;
    TDeviceWatch *Presence; ///< of the device the files are about
    QPointer<QProgressDialog> ReadProgress;
    QPointer<TConfigDiffDialog> Diff;
    std::function<void()> AfterRead;
    TReadAllDriver *ReadAll = nullptr;
    TSessionRecorder *Recorder = nullptr;
    std::function<bool()> StartReadAll;
    std::function<void()> AfterReadAll;
    QString Serial;
    QString Firmware;
    const QAbstractItemModel *Journal = nullptr;
    QPointer<TOfflineConfig> OpenFile;
};
