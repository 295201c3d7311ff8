#pragma once

#include "model/ConfigFile.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QWidget;
class TDvcParamsModel;
class TLinkHub;
class TOfflineConfig;

/// The configuration kept without a device that the device panel shows: a new one of a
/// model, or a file opened as a device. While it is shown its virtual device stands in the
/// links' place at the hub, so the panel works on it as on a device; the installer can go
/// to the selection and connect a device with the file still open (the device's panel then
/// offers it), come back to it, save it and close it. Unsaved edits are never dropped
/// without asking, and a file another program changed since is not overwritten unasked.
class TFileSession : public QObject {
    Q_OBJECT
public:
    /// What the installer is asked; tests answer in place of the dialogs.
    struct TPrompts {
        /// A file to save to (Save) or to open; empty: cancelled.
        std::function<QString(QWidget *Parent, const QString &Title, const QString &Suggested, bool Save)> ChooseFile;
        /// A question with its buttons, the first the default; the index of the one chosen,
        /// -1 when the box was closed without one.
        std::function<int(QWidget *Parent, const QString &Text, const QStringList &Buttons)> Ask;
        /// A message; Error: something went wrong.
        std::function<void(QWidget *Parent, const QString &Text, bool Error)> Tell;
    };

    TFileSession(TLinkHub &Hub, TDvcParamsModel *Model, QWidget *Panel);
    ~TFileSession() override;

    /// The open configuration, shown or not; null when none.
    TOfflineConfig *Current() const { return Doc.get(); }
    /// The panel shows it (its virtual device is at the hub).
    bool IsShown() const { return Shown; }

    /// A new configuration of the model, shown; false when the installer kept the open one
    /// or the model has no schema.
    bool OpenNew(int DvcType);
    /// The file, shown; a refused file is told and nothing changes.
    bool OpenFile(const QString &Path);
    /// A configuration kept elsewhere (a snapshot), shown as a file not yet saved under Name;
    /// its refused values are told.
    bool OpenConfig(const TConfigFile &Config, const QString &Name);
    /// Asks for a file and opens it.
    bool ChooseAndOpen();
    /// Shows the open configuration in the panel again.
    void Show();
    /// Back to the selection; the configuration stays open.
    void Leave();
    /// Writes the file (asks for a name when it has none yet).
    bool Save();
    bool SaveAs();
    /// Closes the configuration, asking first when it holds unsaved edits; false when the
    /// installer chose to keep it. True when none is open.
    bool Close();

    /// The panel menu's entries of a shown file.
    void AddTo(QMenu *Menu);

    TPrompts Prompts;
    QAction *SaveAction;
    QAction *SaveAsAction;
    QAction *CloseAction;
    QAction *LeaveAction;

    /// The text listing the values a file held that were not loaded, and why.
    static QString ProblemsText(const TOfflineConfig &Doc);

signals:
    /// The panel shows the configuration now.
    void SignShown();
    /// The panel no longer shows it (left or closed): back to the selection.
    void SignLeft();
    /// Opened, closed, saved under a name or first changed: captions are out of date.
    void SignChanged();

private:
    bool take(std::unique_ptr<TOfflineConfig> Next);
    bool saveTo(const QString &Path);
    QString suggestedPath() const;

    TLinkHub &Hub;
    TDvcParamsModel *const Model;
    QWidget *const Panel;
    std::unique_ptr<TOfflineConfig> Doc;
    bool Shown = false;
};
