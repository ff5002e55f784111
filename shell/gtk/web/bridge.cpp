// The host bridge on WebKitGTK.
//
// Each web view has its own user content manager, so a message tells the
// host which window sent it. Two user scripts go into every top frame at
// document start: bridge_page.js defines `window.ixel` in the page's world,
// bridge_world.js runs in the isolated world "ixel-bridge", where the message
// handler "ixel" is registered. Page scripts cannot reach that world; its
// script relays the page's requests (DOM events carrying JSON text) together
// with its own frame's URL, which is the only origin the host trusts. The
// host writes the core's reply format into the relay script (world_script).
// Requests are answered through the handler's reply; events go to the world
// script's ixelDeliver() and from there to the page as DOM events.
#include "web/bridge.hpp"

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "bridge_scripts.hpp"
#include "glib/gobject_ptr.hpp"
#include "ixel/bridge_protocol.hpp"
#include "ixel/bridge_router.hpp"
#include "ixel/event_hub.hpp"
#include "web/user_script.hpp"

namespace ixel::gtk {
namespace {

constexpr char kWorldName[] = "ixel-bridge";
constexpr char kHandlerName[] = "ixel";
constexpr char kDeliverBody[] = "if (typeof ixelDeliver === 'function') ixelDeliver(message);";

struct BytesUnref {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using BytesPtr = std::unique_ptr<GBytes, BytesUnref>;

// Whether the relay's message comes from a page that a window.open made.
bool is_popup(JSCValue* message) {
    if (!message || !jsc_value_is_object(message)) return false;
    auto value = adopt(jsc_value_object_get_property(message, "popup"));
    return !value || !jsc_value_is_boolean(value.get()) || jsc_value_to_boolean(value.get());
}

// A string property of the relay's message object.
std::optional<std::string> string_property(JSCValue* object, const char* name) {
    if (!object || !jsc_value_is_object(object)) return std::nullopt;
    auto value = adopt(jsc_value_object_get_property(object, name));
    if (!value || !jsc_value_is_string(value.get())) return std::nullopt;
    BytesPtr bytes(jsc_value_to_string_as_bytes(value.get()));
    if (!bytes) return std::nullopt;
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    return std::string(data ? data : "", size);
}

void add_script(WebKitUserContentManager* manager, std::string_view source, const char* world) {
    const std::string text(source);
    UserScriptPtr script(world ? webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                                                  nullptr, nullptr)
                               : webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(manager, script.get());
}

// The relay script with the core's reply format written in, so that the
// relay's own failure replies and its test for a reply without id follow the
// encoder instead of a copy of it. Made once; the relay parses no reply
// unless it starts with that head.
const std::string& world_script() {
    static const std::string script = with_reply_format(kBridgeWorldScript);
    return script;
}

}  // namespace

struct Bridge::Impl {
    // One attached web view and the page it currently shows.
    struct View {
        Impl* impl = nullptr;
        std::string label;
        WebKitWebView* view = nullptr;  // owned by its window
        GObjectPtr<WebKitUserContentManager> manager;
        PageId page = 0;
    };

    explicit Impl(const AccessTable& a) : access(a) {}

    ~Impl() {
        for (auto& [view, record] : views) {
            g_signal_handlers_disconnect_by_data(view, record.get());
            g_signal_handlers_disconnect_by_data(record->manager.get(), record.get());
            webkit_user_content_manager_unregister_script_message_handler_in_world(record->manager.get(),
                                                                                    kHandlerName, kWorldName);
        }
    }

    const AccessTable& access;
    CommandRunner commands;
    PageOperationRunner builtins;
    PageEndedHandler page_ended;
    EventHub hub;
    std::map<WebKitWebView*, std::unique_ptr<View>> views;
    std::map<PageId, View*> pages;
    std::map<ListenerId, HostListener> host_listeners;
    PageId next_page = 1;

    // A new document replaced the view's page (or its process died): the
    // old page's subscriptions go, the next messages belong to a new page.
    void start_page(View& record) {
        const PageId ended = record.page;
        record.page = next_page++;
        pages[record.page] = &record;
        if (ended != 0) end_page(ended);
    }

    void forget(WebKitWebView* view) {
        auto it = views.find(view);
        if (it == views.end()) return;
        View* record = it->second.get();
        const PageId ended = record->page;
        g_signal_handlers_disconnect_by_data(view, record);
        g_signal_handlers_disconnect_by_data(record->manager.get(), record);
        views.erase(it);
        end_page(ended);
    }

    // The page's subscriptions go, and whoever keeps things for it is told.
    void end_page(PageId page) {
        hub.remove_page(page);
        pages.erase(page);
        if (page_ended) page_ended(page);
    }

    void handle(View& record, JSCValue* message, WebKitScriptMessageReply* reply) {
        // Copies: a command may change the bridge's state while it runs.
        // The engine gives a pop-up its opener's content manager, so its
        // calls arrive here as the opener's; its relay marks them, and they
        // are decided as a pop-up's.
        const std::string label = is_popup(message) ? std::string(kPopup) : record.label;
        WebKitWebView* const view = record.view;
        const PageId page = record.page;

        const auto url = string_property(message, "url");
        const auto request = string_property(message, "request");
        RouteResult result;
        if (!url || !request) {
            result.reply = encode_failure(std::nullopt, "invalid request: malformed bridge message");
        } else {
            const PageOrigin origin = page_origin_of(*url);
            const CommandRunner& run_command = commands;
            OperationRunner run_operation;
            if (builtins) {
                run_operation = [this, &label, view, page](std::string_view operation, const nlohmann::json& args) {
                    return builtins(operation, args, PageCaller{label, page, view});
                };
            }
            result = route_request(hub, access, BridgeCaller{page, label, origin}, *request, run_command, run_operation);
        }

        BytesPtr bytes(g_bytes_new(result.reply.data(), result.reply.size()));
        auto value = adopt(jsc_value_new_string_from_bytes(jsc_value_get_context(message), bytes.get()));
        webkit_script_message_reply_return_value(reply, value.get());
        deliver(result.events);
    }

    void deliver(const EventFanOut& events) {
        for (const auto& message : events.pages) {
            const auto page = pages.find(message.page);
            if (page == pages.end()) continue;
            GVariantDict arguments;
            g_variant_dict_init(&arguments, nullptr);
            g_variant_dict_insert_value(&arguments, "message", g_variant_new_string(message.text.c_str()));
            // The engine only reads the arguments and never sinks a floating
            // reference: the dictionary is owned here and dropped after the call.
            const GVariantPtr argument_dict(g_variant_ref_sink(g_variant_dict_end(&arguments)));
            webkit_web_view_call_async_javascript_function(
                page->second->view, kDeliverBody, -1, argument_dict.get(), kWorldName, nullptr, nullptr,
                +[](GObject* view, GAsyncResult* result, gpointer) {
                    // A page that navigated away or has no relay simply misses the event.
                    GError* raw_error = nullptr;
                    if (auto* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                                           result, &raw_error)) {
                        g_object_unref(value);
                    }
                    GErrorPtr error(raw_error);
                },
                nullptr);
        }
        for (const auto& call : events.host) {
            const auto it = host_listeners.find(call.listener);
            if (it == host_listeners.end()) continue;
            HostListener listener = it->second;  // it may add listeners while it runs
            listener(call.event, call.payload);
        }
    }
};

Bridge::Bridge(const AccessTable& access) : impl_(std::make_unique<Impl>(access)) {}

Bridge::~Bridge() = default;

void Bridge::set_handlers(BridgeHandlers handlers) {
    impl_->commands = std::move(handlers.commands);
    impl_->builtins = std::move(handlers.builtins);
    impl_->page_ended = std::move(handlers.page_ended);
}

void Bridge::attach(std::string_view window_label, WebKitWebView* view) {
    if (!view || impl_->views.contains(view)) return;
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    if (!manager) return;

    auto record = std::make_unique<Impl::View>();
    record->impl = impl_.get();
    record->label = std::string(window_label);
    record->view = view;
    record->manager = adopt(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(manager)));
    impl_->start_page(*record);

    add_script(manager, kBridgePageScript, nullptr);
    add_script(manager, world_script(), kWorldName);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, kWorldName);

    Impl::View* raw = record.get();
    g_signal_connect(manager, "script-message-with-reply-received::ixel",
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                    gpointer data) -> gboolean {
                         auto* record = static_cast<Impl::View*>(data);
                         record->impl->handle(*record, message, reply);
                         return TRUE;
                     }),
                     raw);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                         auto* record = static_cast<Impl::View*>(data);
                         if (event == WEBKIT_LOAD_COMMITTED) record->impl->start_page(*record);
                     }),
                     raw);
    g_signal_connect(view, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
                         auto* record = static_cast<Impl::View*>(data);
                         record->impl->start_page(*record);
                     }),
                     raw);
    g_signal_connect(view, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
                         auto* record = static_cast<Impl::View*>(data);
                         record->impl->forget(WEBKIT_WEB_VIEW(widget));
                     }),
                     raw);
    impl_->views.emplace(view, std::move(record));
}

void Bridge::broadcast(std::string_view event, const nlohmann::json& payload) {
    impl_->deliver(fan_out(impl_->hub, event, std::nullopt, payload));
}

void Bridge::emit_to_page(PageId page, std::string_view event, const nlohmann::json& payload) {
    if (impl_->pages.contains(page)) impl_->deliver(fan_out_to_page(impl_->hub, page, event, payload));
}

void Bridge::add_host_listener(std::string_view event, HostListener listener) {
    const ListenerId id = impl_->hub.listen_host(std::string(event));
    impl_->host_listeners.emplace(id, std::move(listener));
}

}  // namespace ixel::gtk
