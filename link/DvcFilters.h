#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

/// The user's device-model and link-kind filters, read by the link threads while the
/// GUI thread may change them. The application parameters provide them; a link given
/// none looks for every model on every link.
///
/// Changes go through SetDvcType and SetDvcLink, which wake every link watching the
/// filters, so that a link with nothing to do sleeps until something happens instead of
/// looking at them again and again.
class TDvcFilters {
public:
    TDvcFilters() = default;
    TDvcFilters(const TDvcFilters &) = delete;
    TDvcFilters &operator=(const TDvcFilters &) = delete;

    std::atomic<int> DvcType{0}; ///< 0 all models, otherwise one model code
    std::atomic<int> DvcLink{0}; ///< TDvcLink: 0 automatic, 1 Bluetooth only, 2 USB only

    void SetDvcType(int Type);
    void SetDvcLink(int Link);

    /// Wake runs, in the writer's thread, after every change until Unwatch(Owner).
    void Watch(const void *Owner, std::function<void()> Wake) const;
    /// After it returns Owner's wake-up is not running and never runs again.
    void Unwatch(const void *Owner) const;

private:
    void notify() const;

    mutable std::mutex Lock;
    mutable std::vector<std::pair<const void *, std::function<void()>>> Watchers;
};
