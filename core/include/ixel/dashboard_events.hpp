#pragma once
// The events through which the remote dashboard drives the host (it may not
// call host commands). Each listener turns one event into one host action;
// payloads of the wrong JSON type are dropped silently. Listeners may run on
// any thread.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "ixel/app.hpp"

namespace ixel {

inline constexpr std::string_view kOpenExternalEvent = "ixel-cmd-open-external";
inline constexpr std::string_view kSetStateEvent = "ixel-cmd-set-state";
inline constexpr std::string_view kSetHudEvent = "ixel-cmd-set-hud";
inline constexpr std::string_view kMinimizeEvent = "ixel-cmd-minimize";
inline constexpr std::string_view kRestoreEvent = "ixel-cmd-restore";
inline constexpr std::string_view kAuthedEvent = "ixel-cmd-authed";

// `payload_json` is the JSON text of the value the sending page attached
// (possibly empty when it attached none).
using DashboardHandler = void (*)(App& app, std::string_view payload_json);

struct DashboardListener {
    std::string_view event;
    DashboardHandler handle;
};

// The six listeners, in the order they are to be installed.
const std::array<DashboardListener, 6>& dashboard_listeners();

// The payload as one JSON string (escapes resolved) or one JSON boolean, with
// only white space around it; nullopt for anything else.
std::optional<std::string> decode_string_payload(std::string_view payload_json);
std::optional<bool> decode_bool_payload(std::string_view payload_json);

}  // namespace ixel
