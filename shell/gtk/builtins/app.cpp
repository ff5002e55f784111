// Application information and application-level event listeners.
#include <array>

#include "builtins/shared.hpp"
#include "desktop/own_executable.hpp"
#include "ixel/show_shortcut.hpp"

namespace ixel::gtk {
namespace {

// The application-level events a page may listen to.
constexpr std::array<std::string_view, 1> kAppEvents{"theme-changed"};
// The page event that carries them.
constexpr std::string_view kAppEventName = "ixel-app-event";

// The data is a weak pointer of the handler's own, because GtkSettings can outlive the state;
// after that a change does nothing. A setting may change without changing the theme that
// current_theme() works out, and then no event is sent.
void on_theme_setting(GObject*, GParamSpec*, gpointer data) {
    auto state = static_cast<std::weak_ptr<BuiltinState>*>(data)->lock();
    if (!state) return;
    const std::string theme = current_theme();
    if (theme == state->last_theme) return;
    state->last_theme = theme;
    // Collected first, so that sending cannot disturb the iteration.
    std::vector<std::pair<PageId, std::uint64_t>> targets;
    for (auto& [id, page] : state->pages) {
        for (auto& [listener, event] : page.app_listeners) {
            // A page with several listeners gets one event for each, marked with the listener's
            // id.
            if (event == "theme-changed") targets.emplace_back(id, listener);
        }
    }
    for (auto& [page, listener] : targets) {
        send_to_page(*state, page, kAppEventName,
                     {{"listener", listener}, {"event", "theme-changed"}, {"theme", theme}});
    }
}

// Connects at most once per state, when the first listener is registered. The flag is set only
// after the settings were found, so a call made without them leaves the next registration free to
// try again.
void watch_theme(BuiltinState& state) {
    if (state.theme_watched) return;
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return;
    state.theme_watched = true;
    // Taken before connecting, so that the first change is compared with the theme in force now.
    state.last_theme = current_theme();
    auto free_data = [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<BuiltinState>*>(data); };
    for (const char* signal : {"notify::gtk-application-prefer-dark-theme", "notify::gtk-theme-name"}) {
        // Each connection gets its own heap copy of the weak pointer, since free_data deletes one
        // per connection.
        g_signal_connect_data(settings, signal, G_CALLBACK(on_theme_setting),
                              new std::weak_ptr<BuiltinState>(state.self), free_data, GConnectFlags{});
    }
}

// "deb" when the package manager's file list of the program's package
// names the running executable, else "plain build".
std::string bundle_type(const AppSettings& settings) {
    const std::string list_path = "/var/lib/dpkg/info/" + std::string(settings.package_name) + ".list";
    // At most 4 MiB are asked for (4 << 20 = 4194304 bytes). A list that cannot be read gives
    // "plain build", as does one that lacks the executable.
    auto list = read_regular_file(list_path, std::size_t{4} << 20);
    return list && args::file_list_contains(*list, own_executable_path().value_or("")) ? "deb" : "plain build";
}

// Asks the libraries loaded at run time, whose versions can differ from those of the headers the
// program was built with.
std::string shell_version() {
    return "webkit2gtk " + std::to_string(webkit_get_major_version()) + "." +
           std::to_string(webkit_get_minor_version()) + "." + std::to_string(webkit_get_micro_version()) + " / gtk " +
           std::to_string(gtk_get_major_version()) + "." + std::to_string(gtk_get_minor_version()) + "." +
           std::to_string(gtk_get_micro_version());
}

// All checks come before the first change, so a refused call neither starts the theme watch nor
// uses up an id.
CallReply register_listener(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const std::string event, args::text(call.args, "event"));
    bool known = false;
    for (std::string_view name : kAppEvents) known = known || name == event;
    if (!known) return args::invalid(call.args, "event", "expected one of: theme-changed");
    IXEL_TRY_ASSIGN(PageState& page, page_of(state, call));
    // Tested before the insertion, so a page holds at most kMaxHandlesPerPage listeners.
    if (page.app_listeners.size() >= kMaxHandlesPerPage) return args::failed(call.args, "too many listeners");
    watch_theme(state);
    // The counter belongs to the state and not to the page, so two pages do not get the same id.
    const std::uint64_t listener = state.next_listener++;
    page.app_listeners.emplace(listener, event);
    return reply(listener);
}

// Looks only among the calling page's own listeners: another page's id, or one removed before, is
// reported as unknown. The theme watch stays connected even when the last listener goes.
CallReply remove_listener(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const std::uint64_t listener, args::id(call.args, "listener"));
    IXEL_TRY_ASSIGN(PageState& page, page_of(state, call));
    if (page.app_listeners.erase(listener) == 0) {
        return args::failed(call.args, "unknown listener " + std::to_string(listener));
    }
    return reply();
}

// The lambdas capture nothing, so they convert to plain function pointers and the table can be
// constexpr; what they need comes in through the state.
constexpr OperationEntry kOperations[] = {
    {"app.name",
     [](BuiltinState& state, const Call&) { return reply(std::string(state.context.settings.product_name)); }},
    {"app.version",
     [](BuiltinState& state, const Call&) { return reply(std::string(state.context.settings.version)); }},
    {"app.identifier",
     [](BuiltinState& state, const Call&) { return reply(std::string(state.context.settings.identifier)); }},
    {"app.shell_version", [](BuiltinState&, const Call&) { return reply(shell_version()); }},
    {"app.bundle_type",
     [](BuiltinState& state, const Call&) {
         // Worked out on the first request and kept, so the package's file list is read at most
         // once per state.
         if (!state.bundle_type) state.bundle_type = bundle_type(state.context.settings);
         return reply(*state.bundle_type);
     }},
    {"app.supports_multiple_windows", [](BuiltinState&, const Call&) { return reply(true); }},
    {"app.show_shortcut", [](BuiltinState&, const Call&) { return reply(std::string(kShowShortcut)); }},
    {"app.register_listener", register_listener},
    {"app.remove_listener", remove_listener},
};

}  // namespace

// Without default settings, as when there is no display, the theme is worked out from "not dark"
// and an empty name.
std::string current_theme() {
    GtkSettings* settings = gtk_settings_get_default();
    gboolean prefer_dark = FALSE;
    gchar* name = nullptr;
    if (settings)
        g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
    // g_object_get returns a copy of the string that the caller must free; `name` stays readable
    // until `owned` goes out of scope.
    GCharPtr owned(name);
    return std::string(args::theme_of(prefer_dark != FALSE, name ? name : ""));
}

OperationTable app_operations() { return kOperations; }

}  // namespace ixel::gtk
