#pragma once
// The host side of one page request, platform-neutral: decode it, decide
// access for the calling page, run it (host command, built-in operation, or
// the event facility) and produce exactly one reply, plus the event messages
// that the request causes. The shell only carries texts to and from pages.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ixel/access.hpp"
#include "ixel/bridge_ids.hpp"
#include "ixel/event_hub.hpp"
#include "ixel/result.hpp"

namespace ixel {

// What a host command or built-in operation answered: a JSON value, or the
// error whose message the page's promise rejects with.
using CallReply = Result<nlohmann::json>;

// Runs a host command that access has allowed. Unknown names answer an error.
using CommandRunner = std::function<CallReply(std::string_view command, const nlohmann::json& args)>;
// Runs a built-in operation that access has allowed; std::nullopt when this
// shell does not implement the identifier.
using OperationRunner =
    std::function<std::optional<CallReply>(std::string_view operation, const nlohmann::json& args)>;

// The page that calls a built-in operation. The bridge owns pages' identity:
// a page is one document in a view's top frame, and its id is never reused
// in a run.
struct PageCaller {
    std::string_view window_label;
    PageId page = 0;
    ViewRef view = nullptr;  // the view that shows the page
};
// Runs a granted built-in operation (access already decided) for the page
// that called it; nullopt when none answers the identifier.
using PageOperationRunner = std::function<std::optional<CallReply>(
    std::string_view operation, const nlohmann::json& args, const PageCaller& caller)>;
// Told once when a page ends: a new document replaced it, its web process
// ended, or its view went away. Anything kept for the page goes with it.
using PageEndedHandler = std::function<void(PageId page)>;

struct BridgeCaller {
    PageId page;
    std::string_view window_label;
    const PageOrigin& origin;
};

// One event message for one page (an encode_event text).
struct PageEventMessage {
    PageId page;
    std::string text;
    friend bool operator==(const PageEventMessage&, const PageEventMessage&) = default;
};

// One call of a host-side listener.
struct HostEventCall {
    ListenerId listener;
    std::string event;
    nlohmann::json payload;
    friend bool operator==(const HostEventCall&, const HostEventCall&) = default;
};

// The most bytes the messages of one event may take together, every
// listener's copy counted: 1024 listeners of one page and a payload of the
// largest request would otherwise build gigabytes at once.
inline constexpr std::size_t kMaxEventFanOutBytes = std::size_t{64} << 20;

struct EventFanOut {
    std::vector<PageEventMessage> pages;
    std::vector<HostEventCall> host;
    // Why nothing is sent, when the messages would exceed
    // kMaxEventFanOutBytes; empty when they are sent.
    std::string refused;
};

struct RouteResult {
    std::string reply;  // the caller's reply, always present
    EventFanOut events; // what an emit request sends
};

// Handles one request text from a page. Never throws; a failure of any kind
// is the reply. Host commands and operations run before this returns.
RouteResult route_request(EventHub& hub, const AccessTable& table, const BridgeCaller& caller,
                          std::string_view request_text, const CommandRunner& commands,
                          const OperationRunner& operations);

// The messages of one event: to `target` (a window label) or, without one,
// to everyone, as the hub's delivery rule says. None at all, with the
// reason in `refused`, when together they would exceed kMaxEventFanOutBytes;
// a page's emit is then refused with that reason.
EventFanOut fan_out(const EventHub& hub, std::string_view event, const std::optional<std::string>& target,
                    const nlohmann::json& payload);

// The messages of one event for the listeners of one page only (no host
// listener), as a host sends an event to a single page.
EventFanOut fan_out_to_page(const EventHub& hub, PageId page, std::string_view event, const nlohmann::json& payload);

// The access-table identifier that guards each event request kind.
inline constexpr std::string_view kEmitOperation = "event.emit";
inline constexpr std::string_view kEmitToOperation = "event.emit_to";
inline constexpr std::string_view kListenOperation = "event.listen";
inline constexpr std::string_view kUnlistenOperation = "event.unlisten";
// The built-in operations that the router answers itself rather than the
// shell's operation runner.
inline constexpr std::array kEventOperations{kEmitOperation, kEmitToOperation, kListenOperation, kUnlistenOperation};

}  // namespace ixel
