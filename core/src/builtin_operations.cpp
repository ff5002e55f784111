// THE table of built-in operations. Pages name them by these identifiers,
// the program's access table grants the rows marked `kGranted` to its own
// pages and to the dashboard's servers, and every other row (and every
// identifier not listed here) is refused to every page. Identifiers are
// stable: pages depend on them.
#include "ixel/builtin_operations.hpp"

#include <array>

namespace ixel {
namespace {

// Names for the third column of the table, so that each row reads as a decision. A bare true or
// false among the other columns would be easy to misread when a row is added or moved.
constexpr bool kGranted = true;
// Marks an operation that is known but closed to pages. Such a row stays in the table, so a lookup
// can tell a refused operation from an identifier that does not exist.
constexpr bool kRefused = false;

using G = OperationGroup;

// Each row holds the identifier, its group, whether pages are granted it, and a short description,
// in that order. std::to_array works out the length, so adding a row needs no size change, but the
// counts in the section headings are plain text and must be updated by hand. Granting an operation
// here does not implement it: a handler has to be registered under exactly the same identifier, as
// the table in builtins/app.cpp does for the app group. Changing a flag changes what pages may do,
// so treat it as a change of access and not of wording.
constexpr std::array kOperations = std::to_array<BuiltinOperation>({
    // Application information (9)
    {"app.name", G::app, kGranted, "the application's name"},
    {"app.version", G::app, kGranted, "the application's version"},
    {"app.identifier", G::app, kGranted, "the application's identifier"},
    {"app.shell_version", G::app, kGranted, "the web-view shell's version"},
    {"app.bundle_type", G::app, kGranted, "how the application was packaged"},
    {"app.supports_multiple_windows", G::app, kGranted, "whether several windows are supported"},
    {"app.show_shortcut", G::app, kGranted, "the keys of the shortcut that shows the assistant"},
    {"app.register_listener", G::app, kGranted, "register a listener for application-level events"},
    {"app.remove_listener", G::app, kGranted, "remove a listener for application-level events"},

    // Start at log-in (3)
    {"autostart.is_enabled", G::autostart, kGranted, "whether start at log-in is enabled"},
    {"autostart.enable", G::autostart, kGranted, "enable start at log-in"},
    {"autostart.disable", G::autostart, kGranted, "disable start at log-in"},

    // Events (4)
    {"event.emit", G::event, kGranted, "emit an event to every listener"},
    {"event.emit_to", G::event, kGranted, "emit an event to one target"},
    {"event.listen", G::event, kGranted, "start listening to an event"},
    {"event.unlisten", G::event, kGranted, "stop listening to an event"},

    // Global shortcuts (3)
    {"shortcut.is_registered", G::shortcut, kGranted, "whether a shortcut is registered"},
    {"shortcut.register", G::shortcut, kGranted, "register shortcuts"},
    {"shortcut.unregister", G::shortcut, kGranted, "unregister shortcuts"},

    // Images (5)
    {"image.new_rgba", G::image, kGranted, "an image from raw RGBA pixels with width and height"},
    {"image.from_bytes", G::image, kGranted, "an image from encoded image bytes"},
    {"image.from_path", G::image, kGranted, "an image from a file path"},
    {"image.rgba", G::image, kGranted, "an image's RGBA pixels"},
    {"image.size", G::image, kGranted, "an image's size"},

    // Menus (22)
    {"menu.new", G::menu, kGranted, "create a menu or a menu item"},
    {"menu.create_default", G::menu, kGranted, "create the default menu"},
    {"menu.append", G::menu, kGranted, "append items"},
    {"menu.prepend", G::menu, kGranted, "prepend items"},
    {"menu.insert", G::menu, kGranted, "insert items at a position"},
    {"menu.remove", G::menu, kGranted, "remove an item"},
    {"menu.remove_at", G::menu, kGranted, "remove the item at a position"},
    {"menu.get", G::menu, kGranted, "get an item by id"},
    {"menu.items", G::menu, kGranted, "list the items"},
    {"menu.text", G::menu, kGranted, "an item's text"},
    {"menu.set_text", G::menu, kGranted, "set an item's text"},
    {"menu.is_enabled", G::menu, kGranted, "whether an item is enabled"},
    {"menu.set_enabled", G::menu, kGranted, "enable or disable an item"},
    {"menu.is_checked", G::menu, kGranted, "whether an item is checked"},
    {"menu.set_checked", G::menu, kGranted, "check or uncheck an item"},
    {"menu.set_accelerator", G::menu, kGranted, "set an item's accelerator"},
    {"menu.set_icon", G::menu, kGranted, "set an item's icon"},
    {"menu.popup", G::menu, kGranted, "show a menu as a pop-up"},
    {"menu.set_as_app_menu", G::menu, kGranted, "set a menu as the application menu"},
    {"menu.set_as_window_menu", G::menu, kGranted, "set a menu as a window's menu"},
    {"menu.set_as_windows_menu", G::menu, kGranted, "set a menu as the windows menu of the macOS menu bar"},
    {"menu.set_as_help_menu", G::menu, kGranted, "set a menu as the help menu of the macOS menu bar"},

    // Paths (8)
    {"path.resolve_directory", G::path, kGranted, "a well-known directory, optionally with a path below it"},
    {"path.resolve", G::path, kGranted, "resolve a sequence of path pieces"},
    {"path.join", G::path, kGranted, "join path pieces"},
    {"path.normalize", G::path, kGranted, "normalize a path"},
    {"path.dirname", G::path, kGranted, "a path's directory name"},
    {"path.basename", G::path, kGranted, "a path's base name"},
    {"path.extname", G::path, kGranted, "a path's extension"},
    {"path.is_absolute", G::path, kGranted, "whether a path is absolute"},

    // Resources (1)
    {"resources.close", G::resources, kGranted, "release a host-side object that the page holds"},

    // Tray (12)
    {"tray.new", G::tray, kGranted, "create a tray icon"},
    {"tray.get_by_id", G::tray, kGranted, "find a tray icon by id"},
    {"tray.remove_by_id", G::tray, kGranted, "remove a tray icon by id"},
    {"tray.set_icon", G::tray, kGranted, "set the icon"},
    {"tray.set_menu", G::tray, kGranted, "set the menu"},
    {"tray.set_tooltip", G::tray, kGranted, "set the tooltip"},
    {"tray.set_title", G::tray, kGranted, "set the title"},
    {"tray.set_visible", G::tray, kGranted, "show or hide the icon"},
    {"tray.set_temp_dir_path", G::tray, kGranted, "set the folder for temporary icon files"},
    {"tray.set_icon_as_template", G::tray, kGranted, "mark the icon as a template image (macOS)"},
    {"tray.set_icon_with_as_template", G::tray, kGranted, "set a new icon marked as a template image (macOS)"},
    {"tray.set_show_menu_on_left_click", G::tray, kGranted, "whether a left click opens the menu"},

    // Web views (4)
    {"webview.list", G::webview, kGranted, "list all web views"},
    {"webview.bounds", G::webview, kGranted, "a web view's position and size"},
    {"webview.open_devtools", G::webview, kGranted, "open the developer tools"},
    {"webview.close_devtools", G::webview, kGranted, "close the developer tools"},

    // Window queries (27)
    {"window.list", G::window, kGranted, "list all windows"},
    {"window.scale_factor", G::window, kGranted, "a window's scale factor"},
    {"window.inner_position", G::window, kGranted, "a window's inner position"},
    {"window.outer_position", G::window, kGranted, "a window's outer position"},
    {"window.inner_size", G::window, kGranted, "a window's inner size"},
    {"window.outer_size", G::window, kGranted, "a window's outer size"},
    {"window.title", G::window, kGranted, "a window's title"},
    {"window.theme", G::window, kGranted, "a window's theme"},
    {"window.is_fullscreen", G::window, kGranted, "whether a window is full screen"},
    {"window.is_minimized", G::window, kGranted, "whether a window is minimized"},
    {"window.is_maximized", G::window, kGranted, "whether a window is maximized"},
    {"window.is_focused", G::window, kGranted, "whether a window has the focus"},
    {"window.is_decorated", G::window, kGranted, "whether a window is decorated"},
    {"window.is_resizable", G::window, kGranted, "whether a window is resizable"},
    {"window.is_maximizable", G::window, kGranted, "whether a window is maximizable"},
    {"window.is_minimizable", G::window, kGranted, "whether a window is minimizable"},
    {"window.is_closable", G::window, kGranted, "whether a window is closable"},
    {"window.is_visible", G::window, kGranted, "whether a window is visible"},
    {"window.is_enabled", G::window, kGranted, "whether a window is enabled"},
    {"window.is_always_on_top", G::window, kGranted, "whether a window is always on top"},
    {"window.current_monitor", G::window, kGranted, "the monitor a window is on"},
    {"window.primary_monitor", G::window, kGranted, "the primary monitor"},
    {"window.monitor_from_point", G::window, kGranted, "the monitor at a point"},
    {"window.available_monitors", G::window, kGranted, "all monitors"},
    {"window.cursor_position", G::window, kGranted, "the cursor position"},
    {"window.activity_name", G::window, kGranted, "the activity name (where the platform has one)"},
    {"window.scene_identifier", G::window, kGranted, "the scene identifier (where the platform has one)"},

    // Window actions (8)
    {"window.show", G::window, kGranted, "show a window"},
    {"window.hide", G::window, kGranted, "hide a window"},
    {"window.close", G::window, kGranted, "close a window"},
    {"window.set_focus", G::window, kGranted, "give a window the focus"},
    {"window.set_position", G::window, kGranted, "move a window"},
    {"window.set_size", G::window, kGranted, "resize a window's inner size, logical pixels"},
    {"window.start_dragging", G::window, kGranted, "start a native move drag of a window"},
    {"window.toggle_maximize", G::window, kGranted, "toggle maximize as for a double-click on a title bar"},

    // Known operations that no page may use.
    {"app.show", G::app, kRefused, "show the whole application"},
    {"app.hide", G::app, kRefused, "hide the whole application"},
    {"app.set_theme", G::app, kRefused, "set the application's theme"},
    {"app.set_dock_visibility", G::app, kRefused, "show or hide the dock icon"},
    {"app.set_default_window_icon", G::app, kRefused, "set the default window icon"},
    {"app.data_stores", G::app, kRefused, "list or remove the browsing data stores"},
    {"shortcut.unregister_all", G::shortcut, kRefused, "unregister every shortcut in one call"},
    {"webview.create", G::webview, kRefused, "create a web view"},
    {"webview.close", G::webview, kRefused, "close a web view"},
    {"webview.hide", G::webview, kRefused, "hide a web view"},
    {"webview.show", G::webview, kRefused, "show a web view"},
    {"webview.set_position", G::webview, kRefused, "move a web view"},
    {"webview.set_size", G::webview, kRefused, "resize a web view"},
    {"webview.set_focus", G::webview, kRefused, "focus a web view"},
    {"webview.set_zoom", G::webview, kRefused, "zoom a web view"},
    {"webview.set_background_color", G::webview, kRefused, "change a web view's background colour"},
    {"webview.clear_browsing_data", G::webview, kRefused, "clear a web view's browsing data"},
    {"window.create", G::window, kRefused, "create a window"},
    {"window.minimize", G::window, kRefused, "minimize a window"},
    {"window.unminimize", G::window, kRefused, "unminimize a window"},
    {"window.maximize", G::window, kRefused, "maximize a window"},
    {"window.unmaximize", G::window, kRefused, "unmaximize a window"},
    {"window.center", G::window, kRefused, "centre a window"},
    {"window.destroy", G::window, kRefused, "destroy a window"},
    {"window.set_always_on_top", G::window, kRefused, "set a window's always-on-top flag"},
    {"window.set_title", G::window, kRefused, "set a window's title"},
    {"window.set_decorations", G::window, kRefused, "set a window's decorations"},
    {"window.set_shadow", G::window, kRefused, "set a window's shadow"},
    {"window.set_effects", G::window, kRefused, "set a window's effects"},
    {"window.set_fullscreen", G::window, kRefused, "set a window's full-screen state"},
    {"window.set_min_size", G::window, kRefused, "set a window's smallest size"},
    {"window.set_max_size", G::window, kRefused, "set a window's largest size"},
    {"window.set_icon", G::window, kRefused, "set a window's icon"},
    {"window.set_skip_taskbar", G::window, kRefused, "set a window's taskbar presence"},
    {"window.set_cursor_icon", G::window, kRefused, "set the cursor over a window"},
    {"window.set_ignore_cursor_events", G::window, kRefused, "make a window click-through"},
});

}  // namespace

// Hands out a view of the whole table, refused rows included, so a caller that builds a list of
// grants has to filter on the flag. Nothing is copied. The table has static storage, so the span
// and the rows it refers to stay valid for the whole run and can be read from several threads,
// since no one can modify them. Rows come in table order: the granted ones first, section by
// section, then the refused ones.
std::span<const BuiltinOperation> builtin_operations() { return kOperations; }

// Looks up one row by its full identifier. A result that is not null means only that the operation
// is known. It does not mean that it is granted: "window.destroy" and "window.close" both return a
// row, but only the second is marked kGranted. Callers that decide about access therefore have to
// test the pointer and then the row's flag. The pointer leads into the static table, so it must
// not be freed and does not expire.
const BuiltinOperation* find_builtin_operation(std::string_view id) {
    // A linear search is enough for a table of this size and leaves the rows free to be ordered by
    // topic. A binary search would first need them sorted by identifier, which they are not. The
    // loop variable has to be a reference, because the function returns the address of the row;
    // with a copy, that address would dangle as soon as the function returned.
    for (const auto& operation : kOperations) {
        // The whole text is compared, with case and length, so "window.set" does not find
        // "window.set_size" and "App.Name" does not find "app.name". There is no prefix or
        // wildcard match that could make one name cover several operations. The first match wins,
        // so if an identifier were entered twice, once granted and once refused, the earlier row
        // would decide. Keep identifiers unique.
        if (operation.id == id) return &operation;
    }
    // Null stands for an identifier that is not in the table, the empty string included. Callers
    // have to treat it as a refusal, as the rule at the top of the table demands, and must not
    // read a flag through it.
    return nullptr;
}

// Gives the text form of a group. The names equal the part before the dot in the identifiers:
// "menu.popup" is in G::menu, whose name is "menu". This match is a convention of the table that
// no code enforces, so a new row needs the group that fits its prefix. The returned views refer to
// string literals and stay valid for the whole run.
std::string_view group_name(OperationGroup group) {
    // There is no default case on purpose of the language's checks: compilers that warn about
    // unhandled enumerators can then point here when a group is added to OperationGroup. A default
    // would silence that warning.
    switch (group) {
        case OperationGroup::app: return "app";
        case OperationGroup::autostart: return "autostart";
        case OperationGroup::event: return "event";
        case OperationGroup::shortcut: return "shortcut";
        case OperationGroup::image: return "image";
        case OperationGroup::menu: return "menu";
        case OperationGroup::path: return "path";
        case OperationGroup::resources: return "resources";
        case OperationGroup::tray: return "tray";
        case OperationGroup::webview: return "webview";
        case OperationGroup::window: return "window";
    }
    // Reached only when the value equals none of the enumerators above, for example after a cast
    // from an arbitrary integer. The empty view keeps the function defined in that case, since
    // running off the end of a function that returns a value is undefined behaviour.
    return "";
}

}  // namespace ixel
