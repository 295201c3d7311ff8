#pragma once

#include "model/ConfigFile.h"
#include "model/HistorySession.h"
#include "model/SchemaTree.h"
#include "register/RegisterRecords.h"

#include <QList>
#include <QWidget>

#include <functional>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TDvcParamsModel;
class THistoryWidget;
class TJrnModel;

/// One device of the register: its site card, which the installer fills in, the facts of its
/// connections, the snapshots of its whole configuration (opened or kept as a configuration
/// file, or compared with the device while it is connected, the ticked rows written), its change
/// history with "Вернуть" while it is connected, and for a Tivor-II the journal archive.
/// Shown from "Объекты" and, for the connected device, from the device panel.
class TSitePage : public QWidget {
    Q_OBJECT
public:
    enum TTab : int { CardTab = 0, SnapshotsTab = 1, HistoryTab = 2, JournalTab = 3 };
    /// Journal records shown at most.
    static constexpr int kJournalShown = 5000;

    /// What the installer is asked; tests answer in place of the dialogs.
    struct TPrompts {
        /// A file to save to; empty: cancelled.
        std::function<QString(QWidget *Parent, const QString &Suggested)> ChooseSaveFile;
        /// A message; Error: something went wrong.
        std::function<void(QWidget *Parent, const QString &Text, bool Error)> Tell;
    };

    /// Model: the connected device's tree, whose rows name the history of that device.
    explicit TSitePage(TDvcParamsModel *Model, QWidget *Parent = nullptr);

    /// Shows the device of the register (0: none, and why).
    void ShowDevice(qint64 Id);
    qint64 DeviceId() const { return Id; }
    /// Whether the device shown is the one connected: then snapshots can be compared with it
    /// and sessions put back.
    void SetConnected(bool On);
    /// Its own header with the back button (the device panel has its own header instead).
    void SetHeaderShown(bool On);

    TPrompts Prompts;

    QTabWidget *Tabs() const { return TabBox; }
    QLineEdit *NameEdit() const { return Name; }
    QLineEdit *AddressEdit() const { return Address; }
    QLineEdit *ContactEdit() const { return Contact; }
    QPlainTextEdit *NotesEdit() const { return Notes; }
    QPushButton *SaveCardButton() const { return SaveCard; }
    QListWidget *SnapshotList() const { return SnapshotRows; }
    QPushButton *ExportButton() const { return Export; }
    QPushButton *OpenAsFileButton() const { return OpenAsFile; }
    QPushButton *CompareButton() const { return Compare; }
    QListWidget *FileList() const { return FileRows; }
    THistoryWidget *History() const { return HistoryPage; }
    QListView *JournalView() const { return Journal; }
    QString TitleText() const;
    QString FactsText() const;
    QString StatusText() const;

    /// The line of a snapshot in the list.
    static QString SnapshotText(const TSnapshotInfo &S);

signals:
    void SignBack();
    /// Compare the snapshot with the connected device and write what is ticked.
    void SignCompare(TConfigFile Snapshot);
    /// Open the snapshot as a configuration file, not yet saved, under Name.
    void SignOpenAsFile(TConfigFile Snapshot, QString Name);
    /// Put the session back on the connected device.
    void SignRestore(THistorySession Session);

public slots:
    /// Shows again what the register holds of the device.
    void Refresh();

private:
    QWidget *createCardTab();
    QWidget *createSnapshotsTab();
    QWidget *createJournalTab();
    void showCard(const TRegisterDevice &D);
    void showSnapshots();
    void showFiles();
    void showHistory();
    void showJournal();
    void onSaveCard();
    void onExport();
    void onCompare();
    bool takeSnapshot(TConfigFile &Out);
    TSiteCard editedCard() const;
    void updateButtons();

    TDvcParamsModel *Model;
    qint64 Id = 0;
    int DvcType = 0;
    bool Connected = false;
    TSiteCard Saved; ///< the card as the register holds it
    TSchemaTree Schema;
    QList<TSnapshotInfo> Snapshots;
    QList<THistorySession> Sessions;

    QFrame *Header;
    QToolButton *Back;
    QAction *BackKeys;
    QLabel *Title;
    QLabel *Problem;
    QTabWidget *TabBox;
    QLabel *Facts = nullptr;
    QLineEdit *Name = nullptr;
    QLineEdit *Address = nullptr;
    QLineEdit *Contact = nullptr;
    QPlainTextEdit *Notes = nullptr;
    QPushButton *SaveCard = nullptr;
    QLabel *Status = nullptr;
    QListWidget *SnapshotRows = nullptr;
    QPushButton *Export = nullptr;
    QPushButton *OpenAsFile = nullptr;
    QPushButton *Compare = nullptr;
    QLabel *CompareHint = nullptr;
    QListWidget *FileRows = nullptr;
    THistoryWidget *HistoryPage = nullptr;
    QListView *Journal = nullptr;
    TJrnModel *JournalRows = nullptr;
    QLabel *JournalCount = nullptr;
};
