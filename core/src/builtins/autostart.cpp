// Start at log-in, where the desktop has it.
#include "page_tables.hpp"

namespace ixel::builtins {
namespace {

// Fails when the context carries no start_at_login, so the three operations share one failure text
// and use the returned reference without a check of their own.
Result<std::reference_wrapper<const StartAtLogin>> facility(BuiltinState& state, const Call& call) {
    if (!state.context.start_at_login) return args::failed(call.args, "start at log-in is not available");
    return std::cref(*state.context.start_at_login);
}

// Turns start at log-in on or off.
template <Result<void> (StartAtLogin::*change)() const>
CallReply set(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const StartAtLogin& autostart, facility(state, call));
    // `change` is a template argument: enable and disable share this body and differ only in the
    // member function called here.
    if (auto done = (autostart.*change)(); !done) {
        return args::failed(call.args, "cannot change start at log-in: " + done.error().message);
    }
    return reply();
}

CallReply is_enabled(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const StartAtLogin& autostart, facility(state, call));
    // A query that fails is answered as false, not as an error; only a missing facility makes this
    // operation fail.
    return reply(autostart.is_enabled().value_or(false));
}

constexpr OperationEntry kOperations[] = {
    {"autostart.is_enabled", is_enabled},
    {"autostart.enable", set<&StartAtLogin::enable>},
    {"autostart.disable", set<&StartAtLogin::disable>},
};

}  // namespace

OperationTable autostart_operations() { return kOperations; }

}  // namespace ixel::builtins
