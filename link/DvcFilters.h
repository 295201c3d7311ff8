#pragma once

#include <atomic>

/// The user's device-model and link-kind filters, read by the link threads while the
/// GUI thread may change them. The application parameters provide them; a link given
/// none looks for every model on every link.
struct TDvcFilters {
    std::atomic<int> DvcType{0}; ///< 0 all models, otherwise one model code
    std::atomic<int> DvcLink{0}; ///< TDvcLink: 0 automatic, 1 Bluetooth only, 2 USB only
};
