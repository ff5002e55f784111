// Tray icons that pages create: further tray items beside the program's
// own. Tray hosts load an icon by name from a folder, so the image is
// written as a PNG file into a private folder. An icon goes away with its
// handle and with its page.
#include <algorithm>

#include "ixel/path_style.hpp"
#include "ixel/paths.hpp"
#include "page_tables.hpp"

namespace ixel::builtins {

struct TrayIcon {
    std::string id;  // chosen by the page
    std::unique_ptr<TrayItem> item;
    std::shared_ptr<MenuNode> menu;
    std::shared_ptr<Image> icon;
    std::string temp_dir;  // the folder for icon files
    std::uint64_t icon_version = 0;
    bool show_menu_on_left_click = true;
};

namespace {

using TrayPtr = std::shared_ptr<TrayIcon>;

// Writes the icon under a new name (tray hosts cache icons by name) and
// points the indicator at it.
Result<void> show_icon(const Call& call, TrayIcon& tray, Handle handle) {
    if (!tray.icon) {
        tray.item->show_fallback_icon();
        return {};
    }
    const std::string name = "icon-" + std::to_string(handle) + "-" + std::to_string(++tray.icon_version);
    if (auto shown = tray.item->show_icon(*tray.icon, tray.temp_dir, name); !shown) {
        return args::failed(call.args, shown.error().message);
    }
    return {};
}

constexpr paths::Style kStyle = paths::kNativeStyle;

// The folders a page's icon files may go in: the program's own runtime
// folder (where its own icon folder is; the cache folder where the session
// has no runtime folder) and its own cache folder. Anywhere else a page
// could have folders made in the user's tree and files written there.
std::vector<std::string> icon_folder_roots(BuiltinState& state) {
    std::vector<std::string> roots;
    BuiltinPlatform& platform = state.context.platform;
    if (const std::string own = platform.own_icon_folder(); !own.empty()) {
        if (auto runtime = paths::dirname(kStyle, own)) roots.push_back(std::move(*runtime));
    }
    if (auto cache = paths::well_known_directory(platform.path_environment(), "app-cache", state.context.settings.identifier)) {
        roots.push_back(std::move(*cache));
    }
    return roots;
}

// Whether the absolute `path` is `root` or lies inside it, once both are
// normalized ("a/../.." climbs out).
bool lies_in(const std::string& path, const std::string& root) {
    const auto inner = paths::normalize(kStyle, path);
    const auto outer = paths::normalize(kStyle, root);
    if (!inner || !outer || outer->empty()) return false;
    const char separator = kStyle == paths::Style::windows ? '\\' : '/';
    std::string folder = *outer;
    if (folder.back() != separator) folder += separator;
    std::string candidate = *inner;
    if (candidate.back() != separator) candidate += separator;
    return candidate.starts_with(folder);
}

// The folder for icon files from the argument `key`, or the program's own.
Result<std::string> temp_dir_arg(BuiltinState& state, const Call& call, const char* key) {
    BuiltinPlatform& platform = state.context.platform;
    IXEL_TRY_ASSIGN(const auto path, args::text_or_null(call.args, key, false));
    if (!path) return platform.own_icon_folder();
    // Absolute as the system running the program writes paths ("/tmp/a", or
    // "C:\\Temp\\a" on Windows).
    if (paths::is_absolute(kStyle, *path) != true) {
        return args::invalid(call.args, key, "expected an absolute path");
    }
    const std::vector<std::string> roots = icon_folder_roots(state);
    if (std::none_of(roots.begin(), roots.end(), [&](const std::string& root) { return lies_in(*path, root); })) {
        std::string within;
        for (const std::string& root : roots) within += (within.empty() ? "" : " or ") + root;
        return args::invalid(call.args, key,
                             "icon files stay in the program's own folders: expected a folder in " +
                                 (within.empty() ? std::string("(none known)") : within));
    }
    if (!platform.usable_icon_folder(*path)) {
        return args::failed(call.args, "cannot use " + *path +
                                           " for icon files (it must be a folder of this user that no one else may "
                                           "write in)");
    }
    return *path;
}

// The private folder for a tray's icon files, once it shows an image.
Result<void> require_temp_dir(BuiltinPlatform& platform, const Call& call, const TrayIcon& tray,
                              const std::string& dir) {
    if (tray.icon && !platform.usable_icon_folder(dir)) return args::failed(call.args, "cannot create " + dir);
    return {};
}

Result<std::shared_ptr<Image>> icon_arg(PageState& page, const Call& call, const char* key) {
    IXEL_TRY_ASSIGN(const auto handle, args::id_or_null(call.args, key));
    if (!handle) return std::shared_ptr<Image>();
    return find_handle<Image>(call.args, page, *handle, "an image");
}

Result<std::shared_ptr<MenuNode>> menu_arg(PageState& page, const Call& call) {
    IXEL_TRY_ASSIGN(const auto handle, args::id_or_null(call.args, "menu"));
    if (!handle) return std::shared_ptr<MenuNode>();
    IXEL_TRY_ASSIGN(auto menu, find_handle<MenuNode>(call.args, page, *handle, "a menu"));
    if (!menu->holds_items()) return args::invalid(call.args, "menu", "expected a menu handle");
    return menu;
}

std::pair<Handle, TrayPtr> find_by_id(PageState& page, std::string_view id) {
    for (auto& [handle, resource] : page.handles) {
        if (auto* tray = std::get_if<TrayPtr>(&resource); tray && (*tray)->id == id) return {handle, *tray};
    }
    return {0, nullptr};
}

// Puts a new tray icon, registered under `handle`, into the tray.
Result<void> show_new(BuiltinState& state, const Call& call, TrayIcon& tray, Handle handle,
                      const std::string& tooltip, const std::string& title, bool visible) {
    const std::string item_id = std::string(state.context.settings.package_name) + "-page-tray-" + std::to_string(handle);
    tray.item = state.context.platform.create_tray_item(item_id);
    if (!tray.item) return args::failed(call.args, "cannot create a tray icon");
    tray.item->set_tooltip(tooltip);
    IXEL_TRY(show_icon(call, tray, handle));
    tray.item->set_title(title);
    tray.item->set_menu(tray.menu);
    tray.item->set_visible(visible);
    return {};
}

CallReply create(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(PageState& page, page_of(state, call));
    IXEL_TRY_ASSIGN(const auto id, args::optional_text(call.args, "id"));
    if (id && find_by_id(page, *id).second) {
        return args::failed(call.args, "this page has a tray icon with id '" + *id + "' already");
    }
    auto tray = std::make_shared<TrayIcon>();
    IXEL_TRY_ASSIGN(tray->icon, icon_arg(page, call, "icon"));
    IXEL_TRY_ASSIGN(tray->menu, menu_arg(page, call));
    IXEL_TRY_ASSIGN(const auto tooltip, args::optional_text(call.args, "tooltip"));
    IXEL_TRY_ASSIGN(const auto title, args::optional_text(call.args, "title"));
    IXEL_TRY_ASSIGN(const auto visible, args::optional_boolean(call.args, "visible"));
    IXEL_TRY_ASSIGN(const auto left_click, args::optional_boolean(call.args, "show_menu_on_left_click"));
    tray->show_menu_on_left_click = left_click.value_or(true);
    IXEL_TRY_ASSIGN(tray->temp_dir, temp_dir_arg(state, call, "temp_dir_path"));
    IXEL_TRY(require_temp_dir(state.context.platform, call, *tray, tray->temp_dir));

    IXEL_TRY_ASSIGN(const Handle handle, add_handle(state, call, page, tray));
    tray->id = id.value_or(std::to_string(handle));
    Result<void> shown;
    try {
        shown = show_new(state, call, *tray, handle, tooltip.value_or(""), title.value_or(""), visible.value_or(true));
    } catch (...) {
        page.handles.erase(handle);
        throw;
    }
    if (!shown) {
        page.handles.erase(handle);
        return std::move(shown).error();
    }
    return reply(handle);
}

// --- the operations ------------------------------------------------------------------

using State = BuiltinState;
using CallRef = const Call&;

// The `tray` argument of the caller's page.
struct TrayArg {
    PageState* page;
    Handle handle;
    TrayPtr tray;
};

Result<TrayArg> tray_of(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(PageState& page, page_of(state, call));
    IXEL_TRY_ASSIGN(const Handle handle, args::id(call.args, "tray"));
    IXEL_TRY_ASSIGN(TrayPtr tray, find_handle<TrayIcon>(call.args, page, handle, "a tray icon"));
    return TrayArg{&page, handle, std::move(tray)};
}

CallReply get_by_id(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(PageState& page, page_of(state, call));
    IXEL_TRY_ASSIGN(const std::string id, args::text(call.args, "id"));
    auto [handle, tray] = find_by_id(page, id);
    return reply(tray ? json(handle) : json(nullptr));
}

CallReply remove_by_id(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(PageState& page, page_of(state, call));
    IXEL_TRY_ASSIGN(const std::string id, args::text(call.args, "id"));
    auto [handle, tray] = find_by_id(page, id);
    if (tray) page.handles.erase(handle);
    return reply(tray != nullptr);
}

CallReply set_icon(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const TrayArg arg, tray_of(state, call));
    IXEL_TRY_ASSIGN(auto icon, icon_arg(*arg.page, call, "icon"));
    if (icon && !state.context.platform.usable_icon_folder(arg.tray->temp_dir)) {
        return args::failed(call.args, "cannot create " + arg.tray->temp_dir);
    }
    arg.tray->icon = std::move(icon);
    IXEL_TRY(show_icon(call, *arg.tray, arg.handle));
    return reply();
}

// Template images are a convention of another desktop: the flag is checked
// and has no effect here.
CallReply set_icon_with_as_template(BuiltinState& state, const Call& call) {
    IXEL_TRY(tray_of(state, call));
    IXEL_TRY(args::optional_boolean(call.args, "as_template"));
    return set_icon(state, call);
}

CallReply set_tooltip(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const TrayArg arg, tray_of(state, call));
    IXEL_TRY_ASSIGN(const auto tooltip, args::text_or_null(call.args, "tooltip"));
    arg.tray->item->set_tooltip(tooltip.value_or(""));
    return reply();
}

CallReply set_title(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const TrayArg arg, tray_of(state, call));
    IXEL_TRY_ASSIGN(const auto title_or_null, args::text_or_null(call.args, "title"));
    arg.tray->item->set_title(title_or_null.value_or(""));
    return reply();
}

CallReply set_visible(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const TrayArg arg, tray_of(state, call));
    IXEL_TRY_ASSIGN(const bool visible, args::boolean(call.args, "visible"));
    arg.tray->item->set_visible(visible);
    return reply();
}

CallReply set_temp_dir_path(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const TrayArg arg, tray_of(state, call));
    IXEL_TRY_ASSIGN(const std::string dir, temp_dir_arg(state, call, "path"));
    IXEL_TRY(require_temp_dir(state.context.platform, call, *arg.tray, dir));
    arg.tray->temp_dir = dir;
    if (arg.tray->icon) IXEL_TRY(show_icon(call, *arg.tray, arg.handle));  // moves the file there
    return reply();
}

CallReply set_menu(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const TrayArg arg, tray_of(state, call));
    IXEL_TRY_ASSIGN(arg.tray->menu, menu_arg(*arg.page, call));
    arg.tray->item->set_menu(arg.tray->menu);
    return reply();
}

CallReply set_icon_as_template(BuiltinState& state, const Call& call) {
    IXEL_TRY(tray_of(state, call));
    IXEL_TRY(args::boolean(call.args, "as_template"));
    return reply();
}

// StatusNotifier hosts open the menu on a click themselves: the choice is
// kept, but the host decides.
CallReply set_show_menu_on_left_click(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const TrayArg arg, tray_of(state, call));
    IXEL_TRY_ASSIGN(arg.tray->show_menu_on_left_click, args::boolean(call.args, "show"));
    return reply();
}

constexpr OperationEntry kOperations[] = {
    {"tray.new", create},
    {"tray.get_by_id", get_by_id},
    {"tray.remove_by_id", remove_by_id},
    {"tray.set_icon", set_icon},
    {"tray.set_menu", set_menu},
    {"tray.set_tooltip", set_tooltip},
    {"tray.set_title", set_title},
    {"tray.set_visible", set_visible},
    {"tray.set_temp_dir_path", set_temp_dir_path},
    {"tray.set_icon_as_template", set_icon_as_template},
    {"tray.set_icon_with_as_template", set_icon_with_as_template},
    {"tray.set_show_menu_on_left_click", set_show_menu_on_left_click},
};

}  // namespace

void redraw_tray_menus(BuiltinState& state) {
    for (auto& [id, page] : state.pages) {
        for (auto& [handle, resource] : page.handles) {
            if (auto* tray = std::get_if<TrayPtr>(&resource); tray && (*tray)->menu) (*tray)->item->set_menu((*tray)->menu);
        }
    }
}

void add_tray_menus(const PageState& page, std::vector<std::shared_ptr<MenuNode>>& menus) {
    for (const auto& [handle, resource] : page.handles) {
        if (auto* tray = std::get_if<TrayPtr>(&resource); tray && (*tray)->menu) menus.push_back((*tray)->menu);
    }
}

OperationTable tray_operations() { return kOperations; }

}  // namespace ixel::builtins
