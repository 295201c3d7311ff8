#pragma once

#include "link/CmdData.h"
#include "model/DvcParamsModel.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>

/// Answers the parameter model's reads and writes from a store of device-form values, as a
/// device behind a link would: each reply is queued back to the model. Held replies wait
/// until `Release`, so a test can look at a screen while its values are still on the way.
class TParamResponder : public QObject
{
public:
    QHash<QString, QString> Store;  ///< device form by command name
    QSet<QString> RefusedWrites;    ///< command names whose writes fail with error 1
    QSet<QString> RefusedReads;     ///< command names whose reads fail with error 20
    /// Command names whose writes are confirmed while the store keeps this value instead.
    QHash<QString, QString> StoresOther;
    QList<TCmdData> Sent;           ///< every command the model sent, in order
    bool Hold = false;
    QSet<QString> HeldNames;        ///< commands for these names wait even without Hold

    explicit TParamResponder(TDvcParamsModel *Model) : Model(Model)
    {
        connect(Model, &TDvcParamsModel::SignSendCmd, this, [this](const TCmdData &C) { take(C); });
    }

    /// Answers every held command.
    void Release()
    {
        Hold = false;
        HeldNames.clear();
        const QList<TCmdData> Held = Waiting;
        Waiting.clear();
        for (const TCmdData &C : Held)
            answer(C);
    }

    /// The commands of one code that were sent.
    QList<TCmdData> SentOf(const QString &Cmd) const
    {
        QList<TCmdData> Of;
        for (const TCmdData &C : Sent)
            if (C.Cmd == Cmd)
                Of << C;
        return Of;
    }
    /// The written values, as "name=value", in order.
    QStringList Writes() const
    {
        QStringList W;
        for (const TCmdData &C : SentOf(QStringLiteral("W")))
            W << C.Prm + QLatin1Char('=') + C.Value;
        return W;
    }

private:
    void take(const TCmdData &C)
    {
        Sent << C;
        if (Hold || HeldNames.contains(C.Prm))
            Waiting << C;
        else
            answer(C);
    }

    void answer(TCmdData C)
    {
        if (C.Cmd == QLatin1String("R")) {
            if (RefusedReads.contains(C.Prm))
                C.Error = 20;
            else if (Store.contains(C.Prm))
                C.Answer = Store.value(C.Prm);
            else
                C.Error = 2;
        } else if (C.Cmd == QLatin1String("W")) {
            if (RefusedWrites.contains(C.Prm))
                C.Error = 1;
            else
                Store.insert(C.Prm, StoresOther.value(C.Prm, C.Value));
        }
        TDvcParamsModel *M = Model;
        QMetaObject::invokeMethod(M, [M, C] { M->OnCmdResult(C); }, Qt::QueuedConnection);
    }

    TDvcParamsModel *Model;
    QList<TCmdData> Waiting;
};
