// Start at log-in, through the per-user autostart entry.
#include "desktop/autostart.hpp"
#include "builtins/shared.hpp"

namespace ixel::gtk {
namespace {

// The autostart pointer in the context may be null, and then each operation here fails with this
// message. The reference wrapper lets the Result carry a reference without copying the object.
Result<std::reference_wrapper<const Autostart>> facility(BuiltinState& state, const Call& call) {
    if (!state.context.autostart) return args::failed(call.args, "start at log-in is not available");
    return std::cref(*state.context.autostart);
}

// Turns start at log-in on or off.
template <Result<void> (Autostart::*change)() const>
CallReply set(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const Autostart& autostart, facility(state, call));
    if (auto done = (autostart.*change)(); !done) {
        return args::failed(call.args, "cannot change start at log-in: " + done.error().message);
    }
    return reply();
}

CallReply is_enabled(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const Autostart& autostart, facility(state, call));
    // An error while looking is answered as "not enabled" and not as a failure.
    return reply(autostart.is_enabled().value_or(false));
}

// The method is a template argument, so each `set` is a plain function that fits the table.
constexpr OperationEntry kOperations[] = {
    {"autostart.is_enabled", is_enabled},
    {"autostart.enable", set<&Autostart::enable>},
    {"autostart.disable", set<&Autostart::disable>},
};

}  // namespace

OperationTable autostart_operations() { return kOperations; }

}  // namespace ixel::gtk
