// Start at log-in, through the per-user autostart entry.
#include "autostart.hpp"
#include "builtins_shared.hpp"

namespace ixel::gtk {

// Answers the three autostart operations and returns nothing for other names, leaving those to the
// caller. A missing Autostart object or a failed change throws, whereas a state that cannot be
// read is reported as not enabled.
std::optional<BridgeReply> run_autostart_builtin(BuiltinState& state, const Call& call) {
    const std::string_view op = call.operation;
    if (op != "autostart.is_enabled" && op != "autostart.enable" && op != "autostart.disable") return std::nullopt;
    const Autostart* autostart = state.context.autostart;
    if (!autostart) throw args::CallFailed("start at log-in is not available");
    if (op == "autostart.is_enabled") return reply(autostart->is_enabled().value_or(false));
    const bool done = op == "autostart.enable" ? autostart->enable() : autostart->disable();
    if (!done) throw args::CallFailed("cannot change start at log-in");
    return reply();
}

}  // namespace ixel::gtk
