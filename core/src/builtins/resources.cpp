// The per-page tables of host-side objects: created on a page's first call,
// emptied when the bridge says the page ended, and resources.close to
// release one object.
#include "page_tables.hpp"
#include "ixel/bridge_protocol.hpp"

namespace ixel::builtins {
namespace {

CallReply close_handle(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const Handle handle, args::id(call.args, "handle"));
    IXEL_TRY_ASSIGN(PageState& page, page_of(state, call));
    auto it = page.handles.find(handle);
    if (it == page.handles.end()) return unknown_handle(call.args, handle);
    Resource released = std::move(it->second);
    page.handles.erase(it);
    if (auto* menu = std::get_if<std::shared_ptr<MenuNode>>(&released)) (*menu)->handle = 0;
    return reply();
}

constexpr OperationEntry kOperations[] = {
    {"resources.close", close_handle},
};

}  // namespace

Result<std::reference_wrapper<PageState>> page_of(BuiltinState& state, const Call& call) {
    if (!call.view || call.page == 0) return args::failed(call.args, "the calling page is unknown");
    auto [it, created] = state.pages.try_emplace(call.page);
    if (created) it->second.view = call.view;
    return std::ref(it->second);
}

Error unknown_handle(const args::Arguments& args, Handle handle) {
    return args::failed(args,
                        "unknown handle " + std::to_string(handle) + " (released, or not created by this page)");
}

PageState* live_page(BuiltinState& state, PageId page) {
    auto it = state.pages.find(page);
    return it == state.pages.end() ? nullptr : &it->second;
}

void release_page(BuiltinState& state, PageId page_id) {
    auto it = state.pages.find(page_id);
    if (it == state.pages.end()) return;
    // Take the page out first: releasing objects may run code (tray icons go
    // away, menus redraw) that must no longer see it.
    PageState page = std::move(it->second);
    state.pages.erase(it);
    release_page_shortcuts(state, page);
    release_page_window_menus(state, page_id);
    page.handles.clear();
}

Result<Handle> add_handle(BuiltinState& state, const Call& call, PageState& page, Resource resource) {
    if (page.handles.size() >= kMaxHandlesPerPage) {
        return args::failed(call.args, "the page holds " + std::to_string(kMaxHandlesPerPage) +
                                           " objects already; release some with resources.close");
    }
    const Handle handle = state.next_handle++;
    page.handles.emplace(handle, std::move(resource));
    return handle;
}

void send_to_page(BuiltinState& state, PageId page, std::string_view event, const json& payload) {
    if (!live_page(state, page)) return;
    state.context.platform.emit_to_page(page, event, payload);
}

OperationTable resources_operations() { return kOperations; }

}  // namespace ixel::builtins
