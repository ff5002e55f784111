#pragma once
// The host bridge: gives every page (top frame) the page-global `ixel`
// object, establishes who is calling (window label and page origin, as the
// engine reports them), runs the access decision, dispatches host commands and
// built-in operations, and routes events between pages and host listeners.
// Every page request gets exactly one reply.
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ixel/access.hpp"
#include "ixel/bridge_ids.hpp"
#include "ixel/bridge_router.hpp"
#include "nlohmann/json.hpp"
#include "web/pages.hpp"

namespace ixel::gtk {

// A host-side event listener: event name and the payload.
using HostListener = std::function<void(std::string_view event, const nlohmann::json& payload)>;

// What the bridge calls out to; each may be empty (a command then answers
// an error, an operation "not supported").
struct BridgeHandlers {
    CommandRunner commands;
    PageOperationRunner builtins;
    PageEndedHandler page_ended;
};

// Built first, before the shell and the built-ins that deliver through it;
// the handlers are handed over once those exist.
class Bridge final : public Pages {
public:
    explicit Bridge(const AccessTable& access);
    ~Bridge() override;
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    void set_handlers(BridgeHandlers handlers);

    // Pages
    void attach(std::string_view window_label, WebKitWebView* view) override;
    void broadcast(std::string_view event, const nlohmann::json& payload) override;
    void emit_to_page(PageId page, std::string_view event, const nlohmann::json& payload) override;

    // Listens to an event whatever target its sender named.
    void add_host_listener(std::string_view event, HostListener listener);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ixel::gtk
