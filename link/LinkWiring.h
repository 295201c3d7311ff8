#pragma once

#include "link/BTThread.h"
#include "link/CmdData.h"
#include "link/USBThread.h"

#include <QObject>

namespace LinkWiring {

template <typename TLink, typename TSender, typename TReceiver>
void wireOne(TLink *Link, TSender *Sender, void (TSender::*Send)(TCmdData), TReceiver *Receiver,
             void (TReceiver::*OnResult)(TCmdData))
{
    if (Link == nullptr)
        return;
    QObject::connect(Sender, Send, Link, &TLink::OnSendCmd, Qt::QueuedConnection);
    QObject::connect(Link, &TLink::SignCmdResult, Receiver, OnResult, Qt::QueuedConnection);
}

} // namespace LinkWiring

/// Connects a screen to both links of the program, queued: its requests go to both (only the
/// one that holds the device acts on them) and the results of both come to its handler. A
/// link that does not exist (yet) is left out.
template <typename TSender, typename TReceiver>
void WireToLinks(TSender *Sender, void (TSender::*Send)(TCmdData), TReceiver *Receiver,
                 void (TReceiver::*OnResult)(TCmdData))
{
    LinkWiring::wireOne(BTThread, Sender, Send, Receiver, OnResult);
    LinkWiring::wireOne(USBThread, Sender, Send, Receiver, OnResult);
}
