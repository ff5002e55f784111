#pragma once
// Everything the application is built from: the compiled-in settings, the
// embedded page set, the page access rules and the window icon. Made once per
// process, read-only afterwards.
#include <cstdint>
#include <span>

#include "ixel/access.hpp"
#include "ixel/assets.hpp"
#include "ixel/settings.hpp"

namespace ixel {

struct AppContext {
    const AppSettings* settings = nullptr;
    AssetTable assets;
    AccessTable access;
    std::span<const std::uint8_t> window_icon;
};

// Builds the context on a thread with an 8 MiB stack and waits for it.
// Reports "unable to create thread with 8MiB stack" and aborts when the
// thread cannot be started.
AppContext build_context_on_large_stack();

}  // namespace ixel
