// Start at log-in, through the per-user autostart entry.
#include "desktop/autostart.hpp"
#include "builtins/shared.hpp"

namespace ixel::gtk {
namespace {

const Autostart& facility(BuiltinState& state) {
    if (!state.context.autostart) throw args::CallFailed("start at log-in is not available");
    return *state.context.autostart;
}

void changed(bool done) {
    if (!done) throw args::CallFailed("cannot change start at log-in");
}

constexpr OperationEntry kOperations[] = {
    {"autostart.is_enabled",
     [](BuiltinState& state, const Call&) { return reply(facility(state).is_enabled().value_or(false)); }},
    {"autostart.enable",
     [](BuiltinState& state, const Call&) {
         changed(facility(state).enable());
         return reply();
     }},
    {"autostart.disable",
     [](BuiltinState& state, const Call&) {
         changed(facility(state).disable());
         return reply();
     }},
};

}  // namespace

OperationTable autostart_operations() { return kOperations; }

}  // namespace ixel::gtk
