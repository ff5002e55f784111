#pragma once
// The assistant state and the host events that carry it and the two
// process-wide flags. The host keeps no current state: each change is
// encoded, broadcast and forgotten; the bubble page is its only holder.
//
// Every function here may be called from any thread: each only looks up a
// window and broadcasts, and the flags are atomic.
#include <string_view>

#include "ixel/app.hpp"

namespace ixel {

// Host events, all broadcast to every subscribed page.
inline constexpr std::string_view kStateEvent = "ixel-state";    // JSON string
inline constexpr std::string_view kListenEvent = "ixel-listen";  // JSON boolean
inline constexpr std::string_view kMicEvent = "ixel-mic";        // JSON boolean

// The states the host itself produces. Any other text a page sends is passed
// on unchanged.
inline constexpr std::string_view kStateIdle = "idle";
inline constexpr std::string_view kStateListening = "listening";
inline constexpr std::string_view kStateThinking = "thinking";
inline constexpr std::string_view kStateSpeaking = "speaking";
inline constexpr std::string_view kStateMuted = "muted";

// Broadcasts `ixel-state` with `state` as a JSON string, unchecked, when a
// bubble window exists; otherwise sends nothing. Bytes that are not valid
// UTF-8 are sent as U+FFFD. A failed broadcast is ignored.
void set_ixel_state(App& app, std::string_view state);

// Broadcasts `ixel-listen` with `value` when a panel window exists.
void emit_listen(App& app, bool value);

// The tray's listening switch: flips `listening_enabled`, tells the panel's
// page the new value (`ixel-mic`, only when a panel exists) and sets the state
// to "idle" (resumed) or "muted" (paused) in every case.
void toggle_listening(App& app);

// A sign-in report: `authenticated` becomes true (for good), then the state
// goes to "idle".
void report_sign_in(App& app);

}  // namespace ixel
