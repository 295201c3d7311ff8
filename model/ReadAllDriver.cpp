#include "model/ReadAllDriver.h"

#include "model/DvcParamsModel.h"
#include "model/ParamNames.h"

namespace {

const QString kReadCmd = QStringLiteral("R");

/// The values below a node that a read-all asks for, in tree order: every leaf with a code
/// not yet read (the WiFi button holds none).
void collectUnread(const TParamNode &Node, QStringList &Names, QStringList &Paths)
{
    for (const TParamNode *Child : Node.Children) {
        if (Child->Type == Group || Child->Type == GroupVal) {
            collectUnread(*Child, Names, Paths);
            continue;
        }
        if (Child->Type == ButtonWiFi || Child->State != NotRead)
            continue;
        const QString Name = CommandName(*Child);
        if (Name.isEmpty())
            continue;
        Names << Name;
        Paths << ParamPath(*Child);
    }
}

} // namespace

TReadAllDriver::TReadAllDriver(TDvcParamsModel *Model, QObject *Parent)
    : TParamSweep(Model, Parent)
{
}

bool TReadAllDriver::Start()
{
    if (IsRunning() || !Model)
        return false;
    return Run(unreadSteps());
}

int TReadAllDriver::Unread() const
{
    return Model ? unreadSteps().size() : 0;
}

QList<TParamSweep::TStep> TReadAllDriver::unreadSteps() const
{
    QStringList Names;
    QStringList Paths;
    collectUnread(Model->RootNode(), Names, Paths);
    QList<TStep> Steps;
    Steps.reserve(Names.size());
    for (int i = 0; i < Names.size(); ++i)
        Steps << TStep{kReadCmd, Names.at(i), Paths.at(i), QString(), false};
    return Steps;
}

TParamSweep::TIssue TReadAllDriver::Issue(const TStep &Step)
{
    const TParamNode *N = Model->FindByCmd(Step.Prm);
    if (!N)
        return SkippedNow;
    switch (N->State) {
    case NotRead:
        return Model->RequestValue(N) ? Await : SkippedNow;
    case Requested:
    case Refreshing:
        // A view asked for it meanwhile: its reply counts.
        return Await;
    default:
        return DoneNow;
    }
}
