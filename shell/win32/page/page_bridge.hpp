#pragma once
// The page bridge on WebView2: every page view gets the page-global `ixel`
// object (the same page script as on Linux) and a relay that carries its
// requests as web messages. A request is decided and run by the core
// (route_request) for the calling page: its window's label and the origin
// of the message's source, which the engine sets. Every request gets
// exactly one reply, posted back as a web message, and so are the events
// the core fans out to pages.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ixel/access.hpp"
#include "ixel/bridge_ids.hpp"
#include "ixel/bridge_router.hpp"
#include "nlohmann/json.hpp"
#include "page/page_view.hpp"

namespace ixel::win32 {

// A host-side event listener: event name and the payload.
using HostListener = std::function<void(std::string_view event, const nlohmann::json& payload)>;

// What the bridge calls out to; each may be empty (a command then answers
// an error, an operation "not supported").
struct BridgeHandlers {
    CommandRunner commands;
    PageOperationRunner builtins;
    PageEndedHandler page_ended;
};

class PageBridge {
public:
    // `access` must outlive the bridge and every page view it serves.
    explicit PageBridge(const AccessTable& access);
    ~PageBridge();
    PageBridge(const PageBridge&) = delete;
    PageBridge& operator=(const PageBridge&) = delete;

    void set_handlers(BridgeHandlers handlers);

    // The wiring that serves the bridge on the page view of the window
    // `window_label`: the scripts, the messages, a new page each time a
    // top-level navigation commits a document (one that commits none
    // leaves the page as it is); the view's page ends with the view. While
    // a navigation is under way, what is posted to the page waits for its
    // end, and goes with the page if it committed.
    PageWiring attach(std::string window_label);

    // A host event to every subscribed page and every host listener of that name.
    void broadcast(std::string_view event, const nlohmann::json& payload);
    // An event for one page's listeners only; dropped once the page has ended.
    void emit_to_page(PageId page, std::string_view event, const nlohmann::json& payload);
    // Listens to an event whatever target its sender named.
    void add_host_listener(std::string_view event, HostListener listener);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace ixel::win32
