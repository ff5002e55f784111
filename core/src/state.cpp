#include "ixel/state.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "ixel/settings.hpp"

namespace ixel {
namespace {

std::string bool_payload(bool value) { return value ? "true" : "false"; }

}  // namespace

void set_ixel_state(App& app, std::string_view state) {
    if (!app.shell.has_window(kBubble)) return;
    // Replacing invalid UTF-8 keeps the encoder from throwing; the page sees
    // U+FFFD where the bytes were not text.
    std::string payload = nlohmann::json(std::string(state))
                              .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    (void)app.shell.emit(kStateEvent, std::move(payload));
}

void emit_listen(App& app, bool value) {
    if (!app.shell.has_window(kPanel)) return;
    (void)app.shell.emit(kListenEvent, bool_payload(value));
}

void toggle_listening(App& app) {
    // Only the tray's handler writes this flag, one choice at a time, so a
    // plain load and store are enough.
    const bool enabled = !app.flags.listening_enabled.load();
    app.flags.listening_enabled.store(enabled);
    if (app.shell.has_window(kPanel)) (void)app.shell.emit(kMicEvent, bool_payload(enabled));
    set_ixel_state(app, enabled ? kStateIdle : kStateMuted);
}

void report_sign_in(App& app) {
    app.flags.authenticated.store(true);
    set_ixel_state(app, kStateIdle);
}

}  // namespace ixel
