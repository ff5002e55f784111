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

namespace ixel::gtk {

class GtkShell;

// Answers a host command; the reply is success with a JSON value or an error
// text for the page.
using BridgeReply = CallOutcome;
using CommandHandler = std::function<BridgeReply(std::string_view name, const nlohmann::json& args,
                                                 std::string_view window_label)>;
// The page that calls a built-in operation. The bridge owns pages' identity:
// a page is one document in a view's top frame, and its id is never reused
// in a run.
struct PageCaller {
    std::string_view window_label;
    PageId page;
    WebKitWebView* view;  // the view that shows the page
};
// Answers a granted built-in operation (access already decided); nullopt when
// the shell does not implement the identifier.
using BuiltinHandler = std::function<std::optional<BridgeReply>(std::string_view operation,
                                                                const nlohmann::json& args, const PageCaller& caller)>;
// Told once when a page ends: a new document replaced it, its web process
// ended, or its view went away. Anything kept for the page goes with it.
using PageEndedHandler = std::function<void(PageId page)>;
// A host-side event listener: event name and the payload's JSON text.
using HostListener = std::function<void(std::string_view event, const std::string& payload_json)>;

class Bridge {
public:
    Bridge(GtkShell& shell, const AccessTable& access, CommandHandler commands, BuiltinHandler builtins,
           PageEndedHandler page_ended = {});
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // Installs the bridge scripts and the message handler on a new view
    // (before its page loads).
    void attach(std::string_view window_label, WebKitWebView* view);

    // A host event to every subscribed page and every host listener of that
    // name. Main thread only (the shell marshals).
    void broadcast(std::string_view event, const std::string& payload_json);

    // An event for one page only (its listeners of that name), not for other
    // pages or host listeners; dropped once the page has ended.
    void emit_to_page(PageId page, std::string_view event, const std::string& payload_json);

    // Listens to an event whatever target its sender named.
    void add_host_listener(std::string_view event, HostListener listener);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ixel::gtk
