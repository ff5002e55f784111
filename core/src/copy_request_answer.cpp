/*
 * Answers a CopyAction by finding its row in a constant table and running that row's function,
 * which forwards to the matching host callback; when that callback is not set, the request does
 * nothing.
 */
#include <algorithm>
#include <array>

#include "ixel/desktop.hpp"

namespace ixel {
namespace {

struct ActionRun {
    CopyAction action;
    void (*run)(const HostCallbacks& callbacks);
};

constexpr std::array<ActionRun, 2> kActionRuns{{
    {CopyAction::show_panel,
     [](const HostCallbacks& callbacks) {
         if (callbacks.on_activated) callbacks.on_activated();
     }},
    {CopyAction::quit,
     [](const HostCallbacks& callbacks) {
         if (callbacks.on_tray_item) callbacks.on_tray_item(kMenuQuit);
     }},
}};

}  // namespace

void answer_copy_request(const HostCallbacks& callbacks, CopyAction action) {
    const auto row = std::find_if(kActionRuns.begin(), kActionRuns.end(),
                                  [action](const ActionRun& run) { return run.action == action; });
    // An action without a row is dropped silently.
    if (row != kActionRuns.end()) row->run(callbacks);
}

}  // namespace ixel
