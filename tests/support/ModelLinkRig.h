#pragma once

#include "model/DvcParamsModel.h"
#include "model/ParamsJob.h"
#include "tests/support/UsbLinkRig.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

/// The parameter model on the program's USB link with a simulated device behind it, wired
/// as the program wires them, the device selected and its schema loaded.
class TModelLinkRig {
public:
    static constexpr int kJobWaitMs = 60000;

    explicit TModelLinkRig(std::shared_ptr<TSimDevice> Device, TUsbLinkRig::TTransport Via = TUsbLinkRig::InProcess)
        : Link(std::move(Device), Via)
    {
        Link.Hub.Tie(&Model, &TDvcParamsModel::SignSendCmd, &Model, &TDvcParamsModel::OnCmdResult);
    }

    /// Selects the device with its password and loads its schema, as a connection does.
    bool Connect()
    {
        if (!Link.Select(Link.Device->DvcType() == DvcModel::TivorII ? QString() : Password()))
            return false;
        Model.LoadSchema(Link.Device->DvcType());
        return true;
    }
    QString Password() const { return QStringLiteral("1234"); }

    /// Runs a job to its end; false when it did not end in time.
    static bool Finish(TParamsJob &Job)
    {
        if (!Job.IsRunning())
            return true;
        QSignalSpy Done(&Job, &TParamsJob::SignFinished);
        return Done.wait(kJobWaitMs) || !Job.IsRunning();
    }

    /// Ends the session as a disconnection does ("S" after writes) and waits for its answer.
    bool Close()
    {
        const bool Wrote = Model.HasWrites();
        const QString Cmd = Wrote ? QStringLiteral("S") : QStringLiteral("D");
        const int Before = Link.CountResults(Cmd);
        Model.CloseSession();
        Model.LoadSchema(DvcModel::None);
        return Link.WaitResult(Cmd, Before + 1);
    }

    TUsbLinkRig Link;
    TDvcParamsModel Model;
};
