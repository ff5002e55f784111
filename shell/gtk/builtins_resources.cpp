// The per-page tables of host-side objects: created on a page's first call,
// emptied when the page goes away, and resources.close to release one object.
#include "builtins_shared.hpp"
#include "ixel/bridge_protocol.hpp"

namespace ixel::gtk {
namespace {

// Signal data: the state may be gone before a view is destroyed.
struct ViewWatch {
    std::weak_ptr<BuiltinState> state;
};

void release_page(BuiltinState& state, WebKitWebView* view) {
    auto it = state.pages.find(view);
    if (it == state.pages.end()) return;
    // Take the page out first: releasing objects may run code (tray icons go
    // away, menus redraw) that must no longer see it.
    PageState page = std::move(it->second);
    state.pages.erase(it);
    release_page_shortcuts(state, page);
    release_page_window_menus(state, view, page.serial);
    page.handles.clear();
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    // A committed load is a new document: the old page is gone. (A load that
    // only started may still be cancelled, e.g. by a download, and then the
    // old page stays.)
    if (event != WEBKIT_LOAD_COMMITTED) return;
    if (auto state = static_cast<ViewWatch*>(data)->state.lock()) release_page(*state, view);
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer data) {
    if (auto state = static_cast<ViewWatch*>(data)->state.lock()) release_page(*state, view);
}

void on_destroy(GtkWidget* widget, gpointer data) {
    if (auto state = static_cast<ViewWatch*>(data)->state.lock()) {
        auto* view = WEBKIT_WEB_VIEW(widget);
        release_page(*state, view);
        state->watched.erase(view);
    }
}

void watch(BuiltinState& state, WebKitWebView* view) {
    if (!state.watched.insert(view).second) return;
    auto free_watch = [](gpointer data, GClosure*) { delete static_cast<ViewWatch*>(data); };
    g_signal_connect_data(view, "load-changed", G_CALLBACK(on_load_changed), new ViewWatch{state.self}, free_watch,
                          GConnectFlags{});
    g_signal_connect_data(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                          new ViewWatch{state.self}, free_watch, GConnectFlags{});
    g_signal_connect_data(view, "destroy", G_CALLBACK(on_destroy), new ViewWatch{state.self}, free_watch,
                          GConnectFlags{});
}

std::size_t resource_image_bytes(const Resource& resource) {
    if (auto* image = std::get_if<std::shared_ptr<Image>>(&resource)) return (*image)->bytes;
    return 0;
}

BridgeReply close_handle(BuiltinState& state, const Call& call) {
    const Handle handle = args::id(call.args, "handle");
    PageState& page = page_of(state, call.view);
    auto it = page.handles.find(handle);
    if (it == page.handles.end()) {
        throw args::CallFailed("unknown handle " + std::to_string(handle) + " (released, or not created by this page)");
    }
    Resource released = std::move(it->second);
    page.handles.erase(it);
    page.image_bytes -= resource_image_bytes(released);
    if (auto* menu = std::get_if<std::shared_ptr<MenuNode>>(&released)) (*menu)->handle = 0;
    return reply();
}

constexpr OperationEntry kOperations[] = {
    {"resources.close", close_handle},
};

}  // namespace

PageState& page_of(BuiltinState& state, WebKitWebView* view) {
    if (!view) throw args::CallFailed("the calling page is unknown");
    watch(state, view);
    auto [it, created] = state.pages.try_emplace(view);
    if (created) it->second.serial = state.next_page_serial++;
    return it->second;
}

PageState* live_page(BuiltinState& state, WebKitWebView* view, std::uint64_t serial) {
    auto it = state.pages.find(view);
    if (it == state.pages.end() || it->second.serial != serial) return nullptr;
    return &it->second;
}

Handle add_handle(BuiltinState& state, PageState& page, Resource resource) {
    if (page.handles.size() >= kMaxHandlesPerPage) {
        throw args::CallFailed("the page holds " + std::to_string(kMaxHandlesPerPage) +
                               " objects already; release some with resources.close");
    }
    const std::size_t image_bytes = resource_image_bytes(resource);
    if (page.image_bytes + image_bytes > kMaxImageBytesPerPage) {
        throw args::CallFailed("the page's images would exceed " + std::to_string(kMaxImageBytesPerPage >> 20) +
                               " MiB; release some with resources.close");
    }
    const Handle handle = state.next_handle++;
    page.image_bytes += image_bytes;
    page.handles.emplace(handle, std::move(resource));
    return handle;
}

void send_to_page(BuiltinState& state, WebKitWebView* view, std::uint64_t page_serial, std::string_view event,
                  const json& payload) {
    if (!state.context.page_events || !live_page(state, view, page_serial)) return;
    state.context.page_events(view, event, to_json_text(payload));
}

OperationTable resources_operations() { return kOperations; }

}  // namespace ixel::gtk
