#pragma once

#include "link/CmdData.h"
#include "model/ParamChange.h"
#include "model/ParamEditItem.h"
#include "model/ParamNode.h"
#include "model/SchemaLoader.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <optional>

class QTimer;

/// Data roles of the parameter tree model beyond the display role.
enum TParamRole : int {
    ValueTextsRole = Qt::UserRole + 2, ///< QStringList: what the row shows; asks for missing values
    LabelsRole = Qt::UserRole + 3,     ///< QStringList: captions of the row's values
    FlagsRole = Qt::UserRole + 4,      ///< uint: node flags, plus `TopLevel` for top-level rows
    EditItemsRole = Qt::UserRole + 6,  ///< QStringList: `TParamEditItem` records in text form
    HintRole = Qt::UserRole + 8,       ///< QString
    ReadyRole = Qt::UserRole + 9,      ///< bool: every value of the row has arrived
    NumberRole = Qt::UserRole + 10,    ///< QString: instance number, empty when none
    WriteMarkRole = Qt::UserRole + 11, ///< int `TWriteMark`: what this session's writes did to the row
    ValueNotesRole = Qt::UserRole + 12, ///< QStringList: beside each value text, what is still owed
                                        ///< to the device ("ожидает связи", "не записано"), or empty
};

/// What the writes of this session did to a row; kept until the schema is loaded again.
enum TWriteMark : int {
    NoWriteMark = 0,
    WrittenMark = 1, ///< the device confirmed a write
    FailedMark = 2,  ///< the last write of a value of the row failed
    WaitingMark = 3, ///< a value is on its way to a device that is away, and waits for it
    UnwrittenMark = 4, ///< a value the device refused for the password; shown as edited, not written
};

/// The parameter tree of the connected device, kept in step with it. Values are read the
/// first time a view asks for a row's value texts, written back on request, and the live
/// value of the row asked for last is re-read periodically. Runs in the GUI thread; the
/// links are reached only through `SignSendCmd` and `OnCmdResult`.
class TDvcParamsModel : public QAbstractListModel {
    Q_OBJECT
public:
    /// How often the live value of the current row is re-read.
    static constexpr int kReReadPeriodMs = 5000;

    /// `ReReadMs` is the re-read period; tests shorten it.
    explicit TDvcParamsModel(int ReReadMs = kReReadPeriodMs, QObject *Parent = nullptr);
    ~TDvcParamsModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    QObject *parent() const { return QObject::parent(); }
    /// The list model's own sibling looks among the top-level rows only.
    QModelIndex sibling(int row, int column, const QModelIndex &idx) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    /// One column under every parent, so that views can select rows at any depth.
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    /// Replaces the tree by the built-in schema of a device type; 0 (or a type without a
    /// schema) leaves it empty. Link: the link the device is reached on (TDvcLink), which
    /// decides what text the device can be sent (CharsDeviceLacks).
    void LoadSchema(int DvcType, int Link = 0);
    /// As `LoadSchema`, from a schema file at `Path`.
    void LoadSchemaFromFile(int DvcType, const QString &Path);
    /// Ends the device session: "S" when something was written since the schema was
    /// loaded, else "D"; nothing without a device.
    void CloseSession();
    /// Stores and writes the value of the row's node, or of its direct child named `Key`.
    /// True when the value was taken (also when it equals the one held and nothing is sent).
    bool SetParamValue(const QModelIndex &Index, const QString &Value, const QString &Key);
    /// Stores and writes the value of the node with that command name.
    bool SetParamValueByCmd(const QString &Name, const QString &Value);
    /// Asks the device again for every value of the row whose last write it refused, so
    /// that the row shows what the device holds. True when a read was sent.
    bool ReReadFailed(const QModelIndex &Index);
    /// Asks the device for a value never read (or refused), as a view asking for its row
    /// would, but without pointing the re-read timer at it. True when a read was sent.
    bool RequestValue(const TParamNode *Node);

    int DvcType() const { return CurDvcType; }
    /// The link of the device (TDvcLink); 0 when not told.
    int DvcLink() const { return CurDvcLink; }
    /// The node with that command name ("ZBR-5", "NAU-1"), or null.
    const TParamNode *FindByCmd(const QString &Name) const;
    /// The node of an index of this model, or null.
    const TParamNode *NodeOf(const QModelIndex &Index) const;
    /// The index naming a node: its position among its parent's children, column 0.
    QModelIndex IndexOf(const TParamNode *Node) const;
    const TParamNode &RootNode() const { return Root; }
    /// The live node the re-read timer refreshes, or null.
    const TParamNode *Watched() const { return WatchedNode; }
    bool IsReReading() const;
    bool HasWrites() const { return WriteFlag; }
    /// The command names of the parameters whose last write this session the device
    /// confirmed (the rows with the changed mark), in tree order.
    QStringList WrittenNames() const;

    /// The device state the links report: writes sent while the device is away (2) are shown
    /// as waiting for it until the device confirms or refuses them.
    void SetLinkState(int DvcStat);
    bool IsDeviceAway() const { return DeviceAway; }

    /// The device refused the key of the password: every write not confirmed yet is kept as
    /// edited and not written, reads on their way are asked again later, and nothing goes
    /// out until `ResendUnwritten` or `KeepUnwritten`.
    void TakeKeyRefusal();
    /// A new key is in force: the writes not written go out again, in the order they were
    /// made. Returns how many.
    int ResendUnwritten();
    /// No new key: the edits stay shown as not written, and commands go out again.
    void KeepUnwritten();
    bool IsKeyRefused() const { return KeyRefusedNow; }
    /// Command names of the values shown as not written, in the order they were made.
    QStringList UnwrittenNames() const;

    /// A command that is no parameter write (a binding, a sensor's settings, a network)
    /// has been sent: once the device confirms it, the rows named in Changes take their new
    /// values, and every change is reported through `SignWriteConfirmed`. Old values of rows
    /// are what the device was known to hold; a change naming no row is reported as given.
    void ExpectConfirm(const TCmdData &Sent, const QList<TParamChange> &Changes);

signals:
    void SignSendCmd(TCmdData C);
    /// A node's value or state changed; for a child of a one-row group the index names the
    /// child, and the view repaints the parent's row.
    void SignRefreshData(QModelIndex index);
    /// A read or write result of a node of the tree, after the model has taken it.
    void SignParamResult(TCmdData C);
    /// A write of a parameter is settled: the device confirmed it and the row was read back
    /// (`Check` says what that showed). Secrets come without their values.
    void SignWriteConfirmed(TParamChange Change);
    /// The row read back after a confirmed write holds another value, or could not be
    /// read: the write is shown as failed.
    void SignWriteCheckFailed(TParamChange Change);

public slots:
    void OnCmdResult(TCmdData C);
    void OnReReadTimeout();

private:
    template <typename LoadFn> void reload(int DvcType, LoadFn Load);
    TParamNode *nodeAt(const QModelIndex &Index) const;
    TParamNode *findNode(const QString &Name) const;
    bool isLive(const TParamNode *Node) const;
    QStringList valueTexts(TParamNode *Node);
    /// Sends a read for every value of a row that was never asked for (or was refused).
    void RequestReads(TParamNode *Node);
    void armReRead(TParamNode *Node);
    void sendRead(TParamNode *Node);
    bool storeAndWrite(TParamNode *Node, const QString &Value, bool EvenIfEqual);
    void write(TParamNode *Node);
    void notifyChanged(TParamNode *Node);
    void stopReRead();
    std::optional<TParamChange> takeWriteResult(TParamNode *Node, const TCmdData &C);
    std::optional<TParamChange> takeReadBack(TParamNode *Node, const TCmdData &C);
    bool takeExpected(const TCmdData &C);
    void markUnwritten(TParamNode *Node);
    void notifyMarks(const TParamNode *Node);
    int ownMark(const TParamNode *Node) const;
    int rowMark(const TParamNode *Node) const;
    QString noteOf(const TParamNode *Node) const;
    QStringList valueNotes(const TParamNode *Node) const;

    int CurDvcType = 0;
    int CurDvcLink = 0;
    TParamNode Root;
    TCmdIndex CmdIndex; ///< every reply finds its node through it
    bool WriteFlag = false;
    QTimer *ReReadTimer = nullptr;
    TParamNode *WatchedNode = nullptr;
    // Bookkeeping of this session's writes, emptied with the tree.
    QHash<const TParamNode *, QString> DeviceValues;      ///< what the device is known to hold
    QHash<const TParamNode *, QStringList> PendingWrites; ///< values sent, oldest first
    QHash<const TParamNode *, int> Marks;                 ///< `TWriteMark` of written nodes
    /// A confirmed write waiting for its read-back: what it changed and the value written.
    struct TCheck {
        TParamChange Change;
        QString Written;
    };
    QHash<const TParamNode *, TCheck> Checking;
    QSet<const TParamNode *> Waiting;  ///< written while the device was away, not answered yet
    QList<TParamNode *> Unwritten;     ///< refused for the key; oldest edit first
    bool DeviceAway = false;
    bool KeyRefusedNow = false;
    /// Commands sent by the screens whose confirmation changes rows, in the order sent.
    struct TExpected {
        QString Key;
        QList<TParamChange> Changes;
    };
    QList<TExpected> Expected;
};

/// The one parameter model of the program; set by its constructor, cleared by its destructor.
extern TDvcParamsModel *DvcParamsModel;
