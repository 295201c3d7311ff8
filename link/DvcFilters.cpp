/*
 * Keeps the chosen device type and link and calls the registered watchers after either is set.
 */
#include "link/DvcFilters.h"

#include <algorithm>

void TDvcFilters::SetDvcType(int Type)
{
    DvcType = Type;
    notify();
}

void TDvcFilters::SetDvcLink(int Link)
{
    DvcLink = Link;
    notify();
}

void TDvcFilters::Watch(const void *Owner, std::function<void()> Wake) const
{
    const std::lock_guard<std::mutex> Guard(Lock);
    Watchers.emplace_back(Owner, std::move(Wake));
}

void TDvcFilters::Unwatch(const void *Owner) const
{
    const std::lock_guard<std::mutex> Guard(Lock);
    Watchers.erase(std::remove_if(Watchers.begin(), Watchers.end(),
                                  [Owner](const auto &W) { return W.first == Owner; }),
                   Watchers.end());
}

void TDvcFilters::notify() const
{
    // Held during the calls, so Unwatch waits for a running Wake to finish. A Wake must not call
    // Watch, Unwatch or a setter: the mutex is not recursive.
    const std::lock_guard<std::mutex> Guard(Lock);
    for (const auto &W : Watchers)
        W.second();
}
