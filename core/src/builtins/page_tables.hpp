#pragma once
// The host-side objects pages create (images, menus, tray icons), the
// per-page tables that hold them with their limits, and the one state object
// behind the built-ins. Everything here is used on the main thread only.
//
// Pages name their objects by handles: integers that are never reused in a
// run. Pages are those of the bridge, by its page id. A page finds only
// handles in its own table; the table goes away when the bridge says the page
// ended (navigation, reload, closed window, crashed web process), and with it
// every object that only the page held.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "call.hpp"
#include "ixel/builtins/builtins.hpp"
#include "ixel/menu_model.hpp"

namespace ixel::builtins {

using Handle = std::uint64_t;

// Limits that keep one page from exhausting the host.
inline constexpr std::size_t kMaxHandlesPerPage = 10000;
inline constexpr std::size_t kMaxImageSide = 16384;
inline constexpr std::size_t kMaxImagePixels = 16 * 1024 * 1024;              // 64 MiB of RGBA
inline constexpr std::size_t kMaxImageBytesPerPage = std::size_t{256} << 20;  // all images of a page
inline constexpr std::size_t kMaxEncodedImageBytes = std::size_t{32} << 20;   // files and byte arguments
inline constexpr std::size_t kMaxShortcutsPerPage = 64;                       // global shortcuts held at once

struct TrayIcon;  // tray.cpp

using Resource = std::variant<std::shared_ptr<Image>, std::shared_ptr<MenuNode>, std::shared_ptr<TrayIcon>>;

// The pixel bytes of a page's images that are alive. An image stays charged
// until its last holder lets it go (the page's handle, a menu item's icon, a
// tray icon), so releasing the handle of an image that is still shown does
// not make room for more (image.cpp).
struct ImageBudget {
    std::size_t bytes = 0;
};

// What one page (one document in a view's top frame) holds.
struct PageState {
    ViewRef view = nullptr;  // the view that shows it
    std::map<Handle, Resource> handles;
    std::shared_ptr<ImageBudget> images = std::make_shared<ImageBudget>();
    std::map<std::uint64_t, std::string> app_listeners;  // listener id -> application event
    std::set<std::string> shortcuts;                     // canonical accelerators it registered
};

// A menu bar that a page put into a window.
struct WindowMenu {
    PageId owner = 0;
    std::shared_ptr<MenuNode> menu;
};

struct BuiltinState {
    explicit BuiltinState(BuiltinContext c) : context(c) {}

    BuiltinContext context;
    std::weak_ptr<BuiltinState> self;  // for callbacks that may outlive a call

    std::map<PageId, PageState> pages;  // the live pages that called
    Handle next_handle = 1;
    std::uint64_t next_listener = 1;

    std::map<std::string, WindowMenu, std::less<>> window_menus;  // by window label
    bool menus_redraw_queued = false;

    bool theme_watched = false;
    std::string last_theme;
    std::optional<std::string> bundle_type;  // computed once
};

// --- pages and handles (resources.cpp) ---------------------------------

// The caller's page, created on first use.
Result<std::reference_wrapper<PageState>> page_of(BuiltinState& state, const Call& call);
// The page if it has not ended.
PageState* live_page(BuiltinState& state, PageId page);
// Releases everything the page holds, once it has ended.
void release_page(BuiltinState& state, PageId page);
// Registers a new object of the page; fails when the page holds too many.
// An image must be charged to the page already (image.cpp).
Result<Handle> add_handle(BuiltinState& state, const Call& call, PageState& page, Resource resource);

// "unknown handle <handle> (...)", for a handle the page does not hold.
Error unknown_handle(const args::Arguments& args, Handle handle);

// The object behind a handle argument, of the wanted type, from the caller's
// own table; a failure naming the handle otherwise.
template <typename T>
Result<std::shared_ptr<T>> find_handle(const args::Arguments& args, PageState& page, Handle handle,
                                       std::string_view what) {
    auto it = page.handles.find(handle);
    if (it == page.handles.end()) return unknown_handle(args, handle);
    auto* found = std::get_if<std::shared_ptr<T>>(&it->second);
    if (!found) return args::failed(args, "handle " + std::to_string(handle) + " is not " + std::string(what));
    return *found;
}

// Sends an event to the listeners of one page only; dropped when the page
// is gone.
void send_to_page(BuiltinState& state, PageId page, std::string_view event, const json& payload);

// --- group clean-up when a page goes away ------------------------------

void release_page_shortcuts(BuiltinState& state, PageState& page);
void release_page_window_menus(BuiltinState& state, PageId page);

// --- menus on screen ---------------------------------------------------

// Redraws every shown menu (tray menus, window menu bars) once the main
// loop is idle, after a page changed a menu (menu.cpp).
void queue_menus_redraw(BuiltinState& state);
// What a click on a drawn menu item does (menu.cpp).
void menu_item_chosen(BuiltinState& state, const std::shared_ptr<MenuNode>& node, bool checked);
// Redraws the tray menus now (tray.cpp).
void redraw_tray_menus(BuiltinState& state);
// Adds the menus of the page's tray icons to `menus` (tray.cpp).
void add_tray_menus(const PageState& page, std::vector<std::shared_ptr<MenuNode>>& menus);

// --- windows (window.cpp) ----------------------------------------------

// The window named by the `label` argument (default: the caller's), its
// label and what the desktop reads of it.
struct Target {
    std::string label;
    WindowFacts facts;
};
Result<Target> target_window(BuiltinState& state, const Call& call);

}  // namespace ixel::builtins
