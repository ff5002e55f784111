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

// The page that calls a built-in operation. The bridge owns pages' identity:
// a page is one document in a view's top frame, and its id is never reused
// in a run.
struct PageCaller {
    std::string_view window_label;
    PageId page;
    WebKitWebView* view;  // the view that shows the page
};
// Runs a granted built-in operation (access already decided) for the page
// that called it; nullopt when the shell does not implement the identifier.
using PageOperationRunner = std::function<std::optional<CallReply>(
    std::string_view operation, const nlohmann::json& args, const PageCaller& caller)>;
// Told once when a page ends: a new document replaced it, its web process
// ended, or its view went away. Anything kept for the page goes with it.
using PageEndedHandler = std::function<void(PageId page)>;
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
