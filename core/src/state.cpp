#include "ixel/state.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "ixel/settings.hpp"

namespace ixel {

void set_ixel_state(App& app, std::string_view state) {
    if (!app.shell.has_window(kBubble)) return;
    // The bridge's encoder replaces invalid UTF-8: the page sees U+FFFD where
    // the bytes were not text.
    (void)app.shell.emit(kStateEvent, nlohmann::json(std::string(state)));
}

void emit_listen(App& app, bool value) {
    if (!app.shell.has_window(kPanel)) return;
    (void)app.shell.emit(kListenEvent, value);
}

void toggle_listening(App& app) {
    // Only the tray's handler writes this flag, one choice at a time, so a
    // plain load and store are enough.
    const bool enabled = !app.flags.listening_enabled.load();
    app.flags.listening_enabled.store(enabled);
    if (app.shell.has_window(kPanel)) (void)app.shell.emit(kMicEvent, enabled);
    set_ixel_state(app, enabled ? kStateIdle : kStateMuted);
}

void report_sign_in(App& app) {
    app.flags.authenticated.store(true);
    set_ixel_state(app, kStateIdle);
}

}  // namespace ixel
