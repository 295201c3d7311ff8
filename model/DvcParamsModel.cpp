#include "model/DvcParamsModel.h"

#include "link/DeviceText.h"
#include "link/LinkTypes.h"
#include "model/ParamNames.h"
#include "model/ParamRows.h"
#include "model/ValueCodecs.h"

#include <QTimer>

#include <functional>
#include <optional>

TDvcParamsModel *DvcParamsModel = nullptr;

namespace {

const QString kReadCmd = QStringLiteral("R");
const QString kWriteCmd = QStringLiteral("W");
const QString kSaveCmd = QStringLiteral("S");
const QString kDisconnectCmd = QStringLiteral("D");

// Refreshing counts as well, because a re-read leaves the earlier value in place until the reply
// comes.
bool holdsValue(const TParamNode &Node)
{
    return Node.State == Valid || Node.State == Refreshing;
}

/// What reading a parameter back gives for a value written to it: the value's device form
/// read as a reply would be.
QString asReadBack(TParamNode &Node, const QString &Written)
{
    const QString Held = Node.Value;
    Node.Value = Written;
    const QString Back = DecodeReadValue(Node, EncodeWriteValue(Node).Value);
    Node.Value = Held;
    return Back;
}

/// Whether the value read back is the one written; a number the device writes without its
/// leading zeros is the same number.
bool sameValue(TParamNode &Node, const QString &Written, const QString &Read)
{
    const QString Expected = asReadBack(Node, Written);
    if (Expected == Read)
        return true;
    qint32 A = 0;
    qint32 B = 0;
    return ReadDecimal(Expected, A) && ReadDecimal(Read, B) && A == B;
}

/// What identifies a sent command again in its result.
QString confirmKey(const TCmdData &C)
{
    return C.Cmd + QLatin1Char('\n') + C.Prm + QLatin1Char('\n') + C.Value;
}

/// How much a mark tells about a folder holding it: a failure outweighs what is still owed to
/// the device, and that outweighs a success.
int markRank(int Mark)
{
    switch (Mark) {
    case FailedMark:
        return 4;
    case UnwrittenMark:
        return 3;
    case WaitingMark:
        return 2;
    case WrittenMark:
        return 1;
    default:
        return 0;
    }
}

template <typename Fn> void forEachNode(TParamNode *Node, const Fn &Do)
{
    for (TParamNode *Child : Node->Children) {
        Do(Child);
        forEachNode(Child, Do);
    }
}

// Walks the tree depth first and compares addresses only. Node itself is not dereferenced, so a
// pointer to a node that is already gone can be tested here.
bool containsNode(const TParamNode *Tree, const TParamNode *Node)
{
    if (Tree == Node)
        return true;
    for (const TParamNode *Child : Tree->Children)
        if (containsNode(Child, Node))
            return true;
    return false;
}

} // namespace

TDvcParamsModel::TDvcParamsModel(int ReReadMs, QObject *Parent)
    : QAbstractListModel(Parent), ReReadTimer(new QTimer(this))
{
    ReReadTimer->setInterval(ReReadMs);
    ReReadTimer->setSingleShot(false);
    connect(ReReadTimer, &QTimer::timeout, this, &TDvcParamsModel::OnReReadTimeout);
    DvcParamsModel = this;
}

TDvcParamsModel::~TDvcParamsModel()
{
    WatchedNode = nullptr;
    if (DvcParamsModel == this)
        DvcParamsModel = nullptr;
}

QModelIndex TDvcParamsModel::index(int row, int column, const QModelIndex &parent) const
{
    // rowCount gives 0 for a foreign index and for a node that is not a Group, so past this check
    // P is not null and row lies within its children.
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return QModelIndex();
    const TParamNode *P = parent.isValid() ? nodeAt(parent) : &Root;
    return createIndex(row, 0, P->Children.at(row));
}

QModelIndex TDvcParamsModel::parent(const QModelIndex &index) const
{
    const TParamNode *N = nodeAt(index);
    if (!N || !N->Parent || N->Parent == &Root)
        return QModelIndex();
    return IndexOf(N->Parent);
}

QModelIndex TDvcParamsModel::sibling(int row, int column, const QModelIndex &idx) const
{
    if (!nodeAt(idx))
        return QModelIndex();
    return index(row, column, parent(idx));
}

int TDvcParamsModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const TParamNode *N = parent.isValid() ? nodeAt(parent) : &Root;
    // Children of a GroupVal are shown inside its own row, so they are not counted as rows here,
    // though IndexOf can still name them.
    if (!N || N->Type != Group)
        return 0;
    return N->Children.size();
}

int TDvcParamsModel::columnCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return 1;
}

bool TDvcParamsModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant TDvcParamsModel::data(const QModelIndex &index, int role) const
{
    TParamNode *N = nodeAt(index);
    if (!N)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return DisplayCaption(*N);
    case Qt::AccessibleTextRole: {
        // The caption, and in words what the mark at the row's edge shows. Never the values:
        // asking for those reads them.
        const int Mark = rowMark(N);
        return DisplayCaption(*N)
            + (Mark == WrittenMark ? QStringLiteral(", записано")
                                   : Mark == FailedMark ? QStringLiteral(", не записано") : QString());
    }
    case ValueTextsRole:
        // Asking for what a row shows is what fetches it: the model is the only place
        // that knows which values are still missing.
        return const_cast<TDvcParamsModel *>(this)->valueTexts(N);
    case LabelsRole:
        return ParamLabels(*N);
    case FlagsRole:
        return uint(N->Flags | (N->Parent == &Root ? quint32(TopLevel) : 0U));
    case EditItemsRole: {
        QStringList Texts;
        for (const TParamEditItem &I : ParamEditItems(*N))
            Texts << I.ToText();
        return Texts;
    }
    case HintRole:
        return N->Hint;
    case ReadyRole:
        return IsParamReady(*N);
    case NumberRole:
        return InstanceNumber(*N);
    case WriteMarkRole:
        return rowMark(N);
    case ValueNotesRole:
        return valueNotes(N);
    default:
        return QVariant();
    }
}

Qt::ItemFlags TDvcParamsModel::flags(const QModelIndex &index) const
{
    if (!nodeAt(index))
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

template <typename LoadFn> void TDvcParamsModel::reload(int DvcType, LoadFn Load)
{
    // Writes the device confirmed but that could not be read back before the session ended
    // are told as such, while their nodes still exist.
    const QList<const TParamNode *> Unchecked = Checking.keys();
    for (const TParamNode *N : Unchecked) {
        TParamChange Change = Checking.take(N).Change;
        Change.Check = TWriteCheck::Unverified;
        Change.Error = LinkErr::NoReply;
        emit SignWriteConfirmed(Change);
    }
    beginResetModel();
    stopReRead();
    CmdIndex.Clear();
    Root.Clear();
    WriteFlag = false;
    DeviceValues.clear();
    PendingWrites.clear();
    Marks.clear();
    Checking.clear();
    Waiting.clear();
    Unwritten.clear();
    Expected.clear();
    DeviceAway = false;
    KeyRefusedNow = false;
    CurDvcType = DvcType;
    CurDvcLink = DvcLinkAuto;
    Load();
    endResetModel();
}

void TDvcParamsModel::LoadSchema(int DvcType, int Link)
{
    reload(DvcType, [this, DvcType] { LoadDeviceSchema(Root, DvcType, &CmdIndex); });
    CurDvcLink = Link;
}

void TDvcParamsModel::LoadSchemaFromFile(int DvcType, const QString &Path)
{
    reload(DvcType, [this, &Path] { LoadSchemaFile(Root, Path, &CmdIndex); });
}

void TDvcParamsModel::CloseSession()
{
    stopReRead();
    if (CurDvcType == DvcModel::None)
        return;
    // WriteFlag is set when a write is sent, not when it is confirmed, so a session whose only
    // write was refused still ends with the save command.
    emit SignSendCmd(TCmdData(WriteFlag ? kSaveCmd : kDisconnectCmd));
}

bool TDvcParamsModel::SetParamValue(const QModelIndex &Index, const QString &Value, const QString &Key)
{
    if (CurDvcType == DvcModel::None || !Index.isValid() || Index.model() != this)
        return false;
    TParamNode *N = static_cast<TParamNode *>(Index.internalPointer());
    // An index kept across a reload names a node that no longer exists.
    if (!isLive(N))
        return false;
    if (!Key.isEmpty() && Key != N->Name) {
        TParamNode *Child = nullptr;
        for (TParamNode *C : N->Children)
            if (C->Name == Key) {
                Child = C;
                break;
            }
        if (!Child)
            return false;
        N = Child;
    }
    return storeAndWrite(N, Value, N->HasFlag(Pwd));
}

bool TDvcParamsModel::ReReadFailed(const QModelIndex &Index)
{
    TParamNode *N = nodeAt(Index);
    if (!N || !isLive(N))
        return false;
    QList<TParamNode *> Nodes{N};
    if (N->Type == GroupVal)
        Nodes = N->Children;
    bool Sent = false;
    for (TParamNode *Node : qAsConst(Nodes)) {
        if (Node->State != Failed)
            continue;
        sendRead(Node);
        // sendRead moves a Failed node to Requested, but returns early for one without a command
        // name; that node stays Failed and does not count as sent.
        Sent = Sent || Node->State == Requested;
        notifyChanged(Node);
    }
    return Sent;
}

bool TDvcParamsModel::RequestValue(const TParamNode *Node)
{
    TParamNode *N = const_cast<TParamNode *>(Node);
    if (!N || N->State != NotRead || !isLive(N))
        return false;
    RequestReads(N);
    return N->State == Requested;
}

bool TDvcParamsModel::SetParamValueByCmd(const QString &Name, const QString &Value)
{
    TParamNode *N = findNode(Name);
    if (!N)
        return false;
    return storeAndWrite(N, Value, false);
}

const TParamNode *TDvcParamsModel::FindByCmd(const QString &Name) const
{
    return findNode(Name);
}

const TParamNode *TDvcParamsModel::NodeOf(const QModelIndex &Index) const
{
    return nodeAt(Index);
}

QModelIndex TDvcParamsModel::IndexOf(const TParamNode *Node) const
{
    if (!Node || !Node->Parent)
        return QModelIndex();
    const int Row = Node->Parent->Children.indexOf(const_cast<TParamNode *>(Node));
    if (Row < 0)
        return QModelIndex();
    return createIndex(Row, 0, const_cast<TParamNode *>(Node));
}

bool TDvcParamsModel::IsReReading() const
{
    return ReReadTimer->isActive();
}

void TDvcParamsModel::SetLinkState(int DvcStat)
{
    const bool Away = DvcStat == DvcStat::NoLink;
    if (Away == DeviceAway)
        return;
    DeviceAway = Away;
    // Back again: what waits goes out now, and each answer clears its mark.
    if (!Away)
        return;
    const QList<const TParamNode *> Sent = PendingWrites.keys();
    for (const TParamNode *N : Sent) {
        if (Waiting.contains(N))
            continue;
        Waiting.insert(N);
        notifyChanged(const_cast<TParamNode *>(N));
        notifyMarks(N);
    }
}

void TDvcParamsModel::TakeKeyRefusal()
{
    if (CurDvcType == DvcModel::None)
        return;
    KeyRefusedNow = true;
    // The link has dropped what was queued behind the refused command.
    const QList<const TParamNode *> Sent = PendingWrites.keys();
    PendingWrites.clear();
    for (const TParamNode *N : Sent)
        markUnwritten(const_cast<TParamNode *>(N));
    forEachNode(&Root, [](TParamNode *N) {
        if (N->State == Requested)
            N->State = NotRead;
        else if (N->State == Refreshing)
            N->State = Valid;
    });
}

int TDvcParamsModel::ResendUnwritten()
{
    KeyRefusedNow = false;
    const QList<TParamNode *> Nodes = Unwritten;
    Unwritten.clear();
    for (TParamNode *N : Nodes) {
        write(N);
        notifyMarks(N);
    }
    return Nodes.size();
}

void TDvcParamsModel::KeepUnwritten()
{
    KeyRefusedNow = false;
}

QStringList TDvcParamsModel::UnwrittenNames() const
{
    QStringList Names;
    for (const TParamNode *N : Unwritten)
        Names << CommandName(*N);
    return Names;
}

void TDvcParamsModel::ExpectConfirm(const TCmdData &Sent, const QList<TParamChange> &Changes)
{
    if (CurDvcType == DvcModel::None || Changes.isEmpty())
        return;
    // The device changes by it: the session ends with "S", as after a write.
    WriteFlag = true;
    Expected << TExpected{confirmKey(Sent), Changes};
}

bool TDvcParamsModel::takeExpected(const TCmdData &C)
{
    const QString Key = confirmKey(C);
    int At = -1;
    for (int I = 0; I < Expected.size() && At < 0; ++I)
        if (Expected.at(I).Key == Key)
            At = I;
    if (At < 0)
        return false;
    const QList<TParamChange> Changes = Expected.takeAt(At).Changes;
    for (const TParamChange &Change : Changes) {
        TParamNode *N = findNode(Change.Cmd);
        if (C.Error != 0) {
            if (N) {
                Marks.insert(N, FailedMark);
                notifyChanged(N);
                notifyMarks(N);
            }
            continue;
        }
        TParamChange Done = Change;
        if (N) {
            Done.Cmd = CommandName(*N);
            Done.Secret = IsSecretParam(*N);
            Done.OldKnown = DeviceValues.contains(N);
            Done.OldValue = DeviceValues.value(N);
            N->Value = Change.NewValue;
            N->State = Valid;
            DeviceValues.insert(N, Change.NewValue);
            Marks.insert(N, WrittenMark);
            Unwritten.removeAll(N);
            notifyChanged(N);
            notifyMarks(N);
        }
        if (Done.Secret) {
            Done.OldValue.clear();
            Done.NewValue.clear();
        }
        emit SignWriteConfirmed(Done);
    }
    return true;
}

void TDvcParamsModel::OnCmdResult(TCmdData C)
{
    if (takeExpected(C))
        return;
    const bool IsRead = C.Cmd == kReadCmd;
    if (!IsRead && C.Cmd != kWriteCmd)
        return;
    TParamNode *N = findNode(C.Prm);
    if (!N)
        return;

    std::optional<TParamChange> Done;
    if (IsRead) {
        if (C.Error == 0) {
            const QString Read = DecodeReadValue(*N, C.Answer);
            // An edit not written yet stays on show over what the device holds.
            if (!Unwritten.contains(N))
                N->Value = Read;
            N->State = Valid;
            DeviceValues.insert(N, Read);
            notifyChanged(N);
        } else if (C.Error == DvcErr::NotAllowed) {
            N->State = NotRead;
        } else if (N->State == Refreshing) {
            // The re-read is over: the held value stays on show, and the re-read timer,
            // which waits while a read is out, asks again next period.
            N->State = Valid;
        }
        Done = takeReadBack(N, C);
    } else {
        Done = takeWriteResult(N, C);
    }
    // The result first, then what it settled: a run waiting for the write hears both in order.
    emit SignParamResult(C);
    if (Done) {
        emit SignWriteConfirmed(*Done);
        if (Done->Check == TWriteCheck::Mismatch || Done->Check == TWriteCheck::Unverified)
            emit SignWriteCheckFailed(*Done);
    }
}

std::optional<TParamChange> TDvcParamsModel::takeWriteResult(TParamNode *Node, const TCmdData &C)
{
    QStringList &Sent = PendingWrites[Node];
    const QString NewValue = Sent.isEmpty() ? Node->Value : Sent.takeFirst();
    const bool MoreOnTheWay = !Sent.isEmpty();
    if (!MoreOnTheWay)
        PendingWrites.remove(Node);
    const int OldMark = ownMark(Node);
    const int OldState = Node->State;
    if (!PendingWrites.contains(Node))
        Waiting.remove(Node);
    if (IsKeyRefusal(C.Error)) {
        // The key was refused, not the value: the edit stays on show until it can be sent
        // again with another one.
        Checking.remove(Node);
        markUnwritten(Node);
        return std::nullopt;
    }
    std::optional<TParamChange> Done;
    if (C.Error != 0) {
        Node->State = Failed;
        Marks.insert(Node, FailedMark);
        Checking.remove(Node);
    } else {
        TParamChange Change;
        Change.Cmd = C.Prm;
        Change.Secret = IsSecretParam(*Node);
        Change.OldKnown = DeviceValues.contains(Node);
        if (!Change.Secret) {
            Change.OldValue = DeviceValues.value(Node);
            Change.NewValue = NewValue;
        }
        DeviceValues.insert(Node, NewValue);
        Node->State = Valid;
        if (MoreOnTheWay) {
            // Another write of the row follows: the read-back of that one tells.
            Done = Change;
        } else {
            // Confirmed is not yet done: the device is asked what it holds now, and only the
            // value read back decides.
            Checking.insert(Node, TCheck{Change, NewValue});
            sendRead(Node);
        }
    }
    if (Node->State != OldState || ownMark(Node) != OldMark)
        notifyChanged(Node);
    if (ownMark(Node) != OldMark)
        notifyMarks(Node);
    return Done;
}

std::optional<TParamChange> TDvcParamsModel::takeReadBack(TParamNode *Node, const TCmdData &C)
{
    if (!Checking.contains(Node))
        return std::nullopt;
    const TCheck Check = Checking.take(Node);
    TParamChange Change = Check.Change;
    const int OldMark = ownMark(Node);
    if (C.Error != 0) {
        // The device confirmed the write but will not say what it holds: not done. The
        // value written stays on show.
        Change.Check = TWriteCheck::Unverified;
        Change.Error = C.Error;
        if (!Unwritten.contains(Node))
            Node->Value = Check.Written;
        Node->State = Valid;
        Marks.insert(Node, FailedMark);
    } else if (sameValue(*Node, Check.Written, DeviceValues.value(Node))) {
        Change.Check = TWriteCheck::Verified;
        Marks.insert(Node, WrittenMark);
    } else {
        // The row shows what the device holds, marked failed.
        Change.Check = TWriteCheck::Mismatch;
        if (!Change.Secret)
            Change.DeviceValue = DeviceValues.value(Node);
        Marks.insert(Node, FailedMark);
    }
    notifyChanged(Node);
    if (ownMark(Node) != OldMark)
        notifyMarks(Node);
    return Change;
}

void TDvcParamsModel::markUnwritten(TParamNode *Node)
{
    Waiting.remove(Node);
    if (!Unwritten.contains(Node))
        Unwritten << Node;
    notifyChanged(Node);
    notifyMarks(Node);
}

void TDvcParamsModel::notifyMarks(const TParamNode *Node)
{
    // The folders above show the mark too.
    for (const TParamNode *P = Node->Parent; P && P != &Root; P = P->Parent) {
        if (P->Type != Group)
            continue;
        const QModelIndex I = IndexOf(P);
        emit dataChanged(I, I);
    }
}

int TDvcParamsModel::ownMark(const TParamNode *Node) const
{
    if (Unwritten.contains(const_cast<TParamNode *>(Node)))
        return UnwrittenMark;
    if (Waiting.contains(Node))
        return WaitingMark;
    return Marks.value(Node, NoWriteMark);
}

int TDvcParamsModel::rowMark(const TParamNode *Node) const
{
    // A one-row group shows its values' marks, and a folder the marks of what is inside, so
    // that a closed folder tells where the changes are.
    int Mark = ownMark(Node);
    const bool NoMarks = Marks.isEmpty() && Waiting.isEmpty() && Unwritten.isEmpty();
    if (NoMarks || (Node->Type != Group && Node->Type != GroupVal))
        return Mark;
    for (const TParamNode *Child : Node->Children) {
        const int Inner = rowMark(Child);
        if (markRank(Inner) > markRank(Mark))
            Mark = Inner;
    }
    return Mark;
}

QStringList TDvcParamsModel::WrittenNames() const
{
    QStringList Names;
    std::function<void(const TParamNode &)> Walk = [&](const TParamNode &Node) {
        for (const TParamNode *Child : Node.Children) {
            if (ownMark(Child) == WrittenMark)
                Names << CommandName(*Child);
            Walk(*Child);
        }
    };
    Walk(Root);
    return Names;
}

QString TDvcParamsModel::noteOf(const TParamNode *Node) const
{
    switch (ownMark(Node)) {
    case UnwrittenMark:
        return ValueText::Unwritten;
    case WaitingMark:
        return ValueText::Waiting;
    default:
        return QString();
    }
}

QStringList TDvcParamsModel::valueNotes(const TParamNode *Node) const
{
    // One note beside each value text, in the order the texts are shown.
    QStringList Notes;
    if (Node->Type == Group || Node->Type == ButtonWiFi)
        return Notes;
    QList<const TParamNode *> Shown{Node};
    if (Node->Type == GroupVal) {
        Shown.clear();
        for (const TParamNode *Child : Node->Children)
            if (!IsButtonParam(*Child))
                Shown << Child;
    }
    for (const TParamNode *N : qAsConst(Shown)) {
        const QString Note = noteOf(N);
        for (int I = DisplayTexts(*N).size(); I > 0; --I)
            Notes << Note;
    }
    return Notes;
}

void TDvcParamsModel::OnReReadTimeout()
{
    // Skipping the tick while a read is out keeps reads of a slow device from piling up.
    if (!WatchedNode || WatchedNode->State == Requested || WatchedNode->State == Refreshing)
        return;
    sendRead(WatchedNode);
}

TParamNode *TDvcParamsModel::nodeAt(const QModelIndex &Index) const
{
    if (!Index.isValid() || Index.model() != this)
        return nullptr;
    return static_cast<TParamNode *>(Index.internalPointer());
}

TParamNode *TDvcParamsModel::findNode(const QString &Name) const
{
    return CmdIndex.Find(Name);
}

bool TDvcParamsModel::isLive(const TParamNode *Node) const
{
    return Node && Node != &Root && containsNode(&Root, Node);
}

QStringList TDvcParamsModel::valueTexts(TParamNode *Node)
{
    RequestReads(Node);
    armReRead(Node);
    return DisplayTexts(*Node);
}

void TDvcParamsModel::RequestReads(TParamNode *Node)
{
    switch (Node->Type) {
    case Group:
    case ButtonWiFi:
        return;
    case GroupVal:
        for (TParamNode *Child : Node->Children)
            RequestReads(Child);
        return;
    default:
        // Requested, Refreshing and Failed are passed over, so repainting a row does not send the
        // same read twice, and a refused write is not re-read unasked.
        if (Node->State == NotRead)
            sendRead(Node);
    }
}

// Watches one node at a time: the first OnlyRead child of a GroupVal, or the node itself. Asking
// for a row without one ends the earlier watch. start() restarts a running timer, so with a period
// of 5000 ms and a request 4000 ms into it, the next tick comes 9000 ms after the first start.
void TDvcParamsModel::armReRead(TParamNode *Node)
{
    TParamNode *Live = nullptr;
    if (Node->Type == GroupVal) {
        for (TParamNode *Child : Node->Children)
            if (Child->HasFlag(OnlyRead)) {
                Live = Child;
                break;
            }
    } else if (Node->HasFlag(OnlyRead)) {
        Live = Node;
    }
    if (!Live) {
        stopReRead();
        return;
    }
    WatchedNode = Live;
    ReReadTimer->start();
}

void TDvcParamsModel::sendRead(TParamNode *Node)
{
    TCmdData C(kReadCmd, CommandName(*Node));
    // A node without a code has nothing to ask for; with the key refused the link takes
    // nothing, so the value is asked for once it does again.
    if (C.Prm.isEmpty() || KeyRefusedNow)
        return;
    C.CharId = CharId(*Node);
    C.Format = ReadFormat(*Node);
    Node->State = Node->State == Valid ? Refreshing : Requested;
    emit SignSendCmd(C);
}

bool TDvcParamsModel::storeAndWrite(TParamNode *Node, const QString &Value, bool EvenIfEqual)
{
    // Only parameters with a code carry a value, live values are never written, and a
    // control character would break the command frame.
    if (Node->USBName.isEmpty() || Node->Type == Group || Node->Type == GroupVal
        || Node->Type == ButtonWiFi || Node->HasFlag(OnlyRead) || HasControlChars(Value))
        return false;
    if (!EvenIfEqual && Node->Value == Value && holdsValue(*Node) && !Unwritten.contains(Node))
        return true;
    Node->Value = Value;
    write(Node);
    return true;
}

void TDvcParamsModel::write(TParamNode *Node)
{
    // While the key is refused nothing would get through: the edit is kept for the next key.
    if (KeyRefusedNow) {
        markUnwritten(Node);
        return;
    }
    const bool WasUnwritten = Unwritten.removeAll(Node) > 0;
    if (DeviceAway)
        Waiting.insert(Node);
    WriteFlag = true;
    notifyChanged(Node);
    if (DeviceAway || WasUnwritten)
        notifyMarks(Node);
    TCmdData C(kWriteCmd, CommandName(*Node));
    C.CharId = CharId(*Node);
    const TDeviceValue D = EncodeWriteValue(*Node);
    C.Value = D.Value;
    C.Format = D.Format;
    PendingWrites[Node] << Node->Value;
    emit SignSendCmd(C);
}

void TDvcParamsModel::notifyChanged(TParamNode *Node)
{
    emit SignRefreshData(IndexOf(Node));
    // Item views in general learn it through the row that shows the node: a child of a
    // one-row group is not a row of its own.
    const TParamNode *Row = Node;
    // Climbs until the parent is a Group or Root. For a value in a GroupVal inside a Group this
    // ends at the GroupVal.
    while (Row->Parent && Row->Parent != &Root && Row->Parent->Type != Group)
        Row = Row->Parent;
    const QModelIndex I = IndexOf(Row);
    emit dataChanged(I, I);
}

void TDvcParamsModel::stopReRead()
{
    ReReadTimer->stop();
    WatchedNode = nullptr;
}
