// Application information and application-level event listeners.
#include <array>

#include "page_tables.hpp"
#include "ixel/show_shortcut.hpp"

namespace ixel::builtins {
namespace {

// The application-level events a page may listen to.
constexpr std::array<std::string_view, 1> kAppEvents{"theme-changed"};
// The page event that carries them.
constexpr std::string_view kAppEventName = "ixel-app-event";

// Tells the pages that listen when the desktop's theme has changed.
void theme_may_have_changed(BuiltinState& state) {
    const std::string theme = state.context.platform.theme();
    // A notification may arrive without a change of theme, so an equal value ends here and pages
    // get one event per real change.
    if (theme == state.last_theme) return;
    state.last_theme = theme;
    // Collected first, so that sending cannot disturb the iteration.
    std::vector<std::pair<PageId, std::uint64_t>> targets;
    for (auto& [id, page] : state.pages) {
        for (auto& [listener, event] : page.app_listeners) {
            if (event == "theme-changed") targets.emplace_back(id, listener);
        }
    }
    for (auto& [page, listener] : targets) {
        send_to_page(state, page, kAppEventName, {{"listener", listener}, {"event", "theme-changed"}, {"theme", theme}});
    }
}

void watch_theme(BuiltinState& state) {
    // Starts the watch once for all pages, on the first successful registration. The theme is
    // recorded before the callback is installed, so the first notification has a value to compare
    // with.
    if (state.theme_watched) return;
    state.theme_watched = true;
    state.last_theme = state.context.platform.theme();
    // The callback holds a weak reference, so it does not keep the state alive, and it does
    // nothing once the state is gone.
    state.context.platform.watch_theme([weak = state.self] {
        if (auto owner = weak.lock()) theme_may_have_changed(*owner);
    });
}

CallReply register_listener(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const std::string event, args::text(call.args, "event"));
    bool known = false;
    for (std::string_view name : kAppEvents) known = known || name == event;
    if (!known) return args::invalid(call.args, "event", "expected one of: theme-changed");
    IXEL_TRY_ASSIGN(PageState& page, page_of(state, call));
    // Checked before the watch starts and a number is taken, so a refused call leaves nothing
    // behind.
    if (page.app_listeners.size() >= kMaxHandlesPerPage) return args::failed(call.args, "too many listeners");
    watch_theme(state);
    // The counter is shared by all pages, so two pages do not get the same listener number from
    // it.
    const std::uint64_t listener = state.next_listener++;
    page.app_listeners.emplace(listener, event);
    return reply(listener);
}

CallReply remove_listener(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const std::uint64_t listener, args::id(call.args, "listener"));
    IXEL_TRY_ASSIGN(PageState& page, page_of(state, call));
    // Searches the calling page's listeners only, so a page cannot remove another page's listener.
    // Removing the same one twice fails the second time.
    if (page.app_listeners.erase(listener) == 0) {
        return args::failed(call.args, "unknown listener " + std::to_string(listener));
    }
    return reply();
}

// The identifiers must match the granted app rows in builtin_operations.cpp letter for letter. The
// refused app rows have no handler here.
constexpr OperationEntry kOperations[] = {
    {"app.name",
     [](BuiltinState& state, const Call&) { return reply(std::string(state.context.settings.product_name)); }},
    {"app.version",
     [](BuiltinState& state, const Call&) { return reply(std::string(state.context.settings.version)); }},
    {"app.identifier",
     [](BuiltinState& state, const Call&) { return reply(std::string(state.context.settings.identifier)); }},
    {"app.shell_version",
     [](BuiltinState& state, const Call&) { return reply(state.context.platform.engine_version()); }},
    {"app.bundle_type",
     [](BuiltinState& state, const Call&) {
         // Asks the platform on the first call and keeps the answer for later ones.
         if (!state.bundle_type) state.bundle_type = state.context.platform.bundle_type();
         return reply(*state.bundle_type);
     }},
    {"app.supports_multiple_windows", [](BuiltinState&, const Call&) { return reply(true); }},
    {"app.show_shortcut", [](BuiltinState&, const Call&) { return reply(std::string(kShowShortcut)); }},
    {"app.register_listener", register_listener},
    {"app.remove_listener", remove_listener},
};

}  // namespace

OperationTable app_operations() { return kOperations; }

}  // namespace ixel::builtins
