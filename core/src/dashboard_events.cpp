#include "ixel/dashboard_events.hpp"

#include <nlohmann/json.hpp>

#include "ixel/hud_window.hpp"
#include "ixel/open_url.hpp"
#include "ixel/panel_actions.hpp"
#include "ixel/state.hpp"

namespace ixel {
namespace {

// One whole JSON value with only white space around it, or a discarded value.
// The reader would skip a leading byte-order mark; a payload is not a file and
// may only carry white space around its value, so that is refused here.
// The reader also stops at a NUL byte as if the text ended there; a raw NUL is
// never part of valid JSON, so a text with one is refused whole.
nlohmann::json parse_payload(std::string_view payload_json) {
    if (payload_json.starts_with("\xef\xbb\xbf")) return nlohmann::json::value_t::discarded;
    if (payload_json.find('\0') != std::string_view::npos) return nlohmann::json::value_t::discarded;
    return nlohmann::json::parse(payload_json, nullptr, /*allow_exceptions=*/false);
}

void on_open_external(App& app, std::string_view payload) {
    if (auto url = decode_string_payload(payload)) open_external(app, *url);
}

void on_set_state(App& app, std::string_view payload) {
    if (auto state = decode_string_payload(payload)) set_ixel_state(app, *state);
}

void on_set_hud(App& app, std::string_view payload) {
    if (auto visible = decode_bool_payload(payload)) set_hud(app, *visible);
}

void on_minimize(App& app, std::string_view) { minimize_panel(app); }

void on_restore(App& app, std::string_view) { restore_panel(app); }

void on_authed(App& app, std::string_view) { report_sign_in(app); }

const std::array<DashboardListener, 6> kListeners{{
    {kOpenExternalEvent, &on_open_external},
    {kSetStateEvent, &on_set_state},
    {kSetHudEvent, &on_set_hud},
    {kMinimizeEvent, &on_minimize},
    {kRestoreEvent, &on_restore},
    {kAuthedEvent, &on_authed},
}};

}  // namespace

const std::array<DashboardListener, 6>& dashboard_listeners() { return kListeners; }

std::optional<std::string> decode_string_payload(std::string_view payload_json) {
    const nlohmann::json value = parse_payload(payload_json);
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

std::optional<bool> decode_bool_payload(std::string_view payload_json) {
    const nlohmann::json value = parse_payload(payload_json);
    if (!value.is_boolean()) return std::nullopt;
    return value.get<bool>();
}

}  // namespace ixel
