#pragma once
// The host bridge's wire format between a page and the host: JSON texts.
//
// Page -> host, one object per request ("id" is chosen by the page; fields
// in brackets are optional, nothing else is accepted):
//   {"id": 1, "kind": "invoke",   "command": "toggle_panel_cmd", ["args": {...}]}
//   {"id": 2, "kind": "call",     "operation": "window.set_size", ["args": {...}]}
//   {"id": 3, "kind": "emit",     "event": "ixel-hud", ["target": "hud"], ["payload": <any>]}
//   {"id": 4, "kind": "listen",   "event": "ixel-state", ["target": "panel"]}
//   {"id": 5, "kind": "unlisten", "event": "ixel-state", "listener": 7}
// A missing "args" is {}, a missing "payload" null, a null "target" none.
//
// Host -> page:
//   {"kind": "reply", "id": 1, "ok": true,  "value": <any>}
//   {"kind": "reply", "id": 1, "ok": false, "error": "not allowed: window.minimize"}
//   {"kind": "event", "listener": 7, "event": "ixel-state", "payload": "idle"}
// A request whose id cannot be read is answered with "id": null.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "ixel/bridge_ids.hpp"

namespace ixel {

// Limits on what a page may send.
inline constexpr std::size_t kMaxRequestBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxJsonDepth = 64;
inline constexpr std::size_t kMaxNameLength = 128;
// The largest integer that a JavaScript number holds exactly (2^53 - 1): the
// bound of every id a page sends or receives.
inline constexpr std::uint64_t kMaxSafeInteger = (std::uint64_t{1} << 53) - 1;
// Request ids are JavaScript numbers.
inline constexpr RequestId kMaxRequestId = kMaxSafeInteger;

struct InvokeRequest {  // a host command of the program
    std::string command;
    nlohmann::json args;  // always an object
};

struct CallRequest {  // a built-in operation of the shell
    std::string operation;
    nlohmann::json args;  // always an object
};

struct EmitRequest {
    std::string event;
    std::optional<std::string> target;  // a window label; none: to everyone
    nlohmann::json payload;
};

struct ListenRequest {
    std::string event;
    std::optional<std::string> target;
};

struct UnlistenRequest {
    std::string event;
    ListenerId listener;
};

using BridgeRequestBody = std::variant<InvokeRequest, CallRequest, EmitRequest, ListenRequest, UnlistenRequest>;

struct BridgeRequest {
    RequestId id;
    BridgeRequestBody body;
};

// Why a request was refused before it ran, with its id when that was
// readable, so that the reply can still reach the waiting call.
struct DecodeError {
    std::optional<RequestId> id;
    std::string message;
};

using DecodeResult = std::variant<BridgeRequest, DecodeError>;

// Reads one request text. Never throws; anything malformed (bad JSON,
// invalid UTF-8, too large, too deep, wrong field types, unknown fields or
// kinds, bad names) gives a DecodeError saying what is wrong.
DecodeResult decode_request(std::string_view text);

// Event names and window labels: 1 to kMaxNameLength characters of
// A-Z a-z 0-9 - / : _
bool is_valid_event_name(std::string_view name);
// Command and operation names: the same characters and '.'.
bool is_valid_operation_name(std::string_view name);

// Replies and event deliveries. Never throw: text that is not valid UTF-8
// is written with U+FFFD in place of the bad bytes.
std::string encode_success(std::optional<RequestId> id, const nlohmann::json& value);
std::string encode_failure(std::optional<RequestId> id, std::string_view message);
std::string encode_event(ListenerId listener, std::string_view event, const nlohmann::json& payload);
// The same with the payload already as its to_json_text, for an event that
// goes to many listeners.
std::string encode_event_text(ListenerId listener, std::string_view event, std::string_view payload_text);
// How every reply text begins, up to and including the comma after its id.
// A reply that starts with reply_head(std::nullopt) answers a request the
// host could not read far enough to find its id.
std::string reply_head(std::optional<RequestId> id);

// A page-side relay script with the reply format written in where it names
// IXEL_REPLY_FORMAT: {"unmatchedHead": reply_head(nullopt), "failure": the
// failure reply without id and message}, so the relay's own failure replies
// and its test for a reply without id follow this encoder.
std::string with_reply_format(std::string_view relay_script);

// The bridge's JSON text for a value, never throwing (see above).
std::string to_json_text(const nlohmann::json& value);

// The value of a payload given as JSON text (as the host's own emitters
// produce it), or std::nullopt if the text is not one valid JSON value
// within the request limits.
std::optional<nlohmann::json> parse_payload_text(std::string_view text);

}  // namespace ixel
