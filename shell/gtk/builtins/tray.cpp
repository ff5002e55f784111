// Tray icons that pages create: further StatusNotifierItems beside the
// program's own (libayatana-appindicator3). The icon image is written as a
// PNG file into a private folder, since the tray host loads icons by name
// from a theme path. An icon goes away with its handle and with its page.
#include <libayatana-appindicator/app-indicator.h>
#include <unistd.h>

#include "builtins/shared.hpp"
#include "desktop/tray_icon_file.hpp"

namespace ixel::gtk {

// Keeps one page-made tray icon with its indicator, drawn menu and icon file, and carries out the
// tray operations on it. The page's handle table holds the icon by shared pointer, and the
// destructor clears up indicator, menu and file when the last reference goes. An operation finds
// its icon through the calling page's handles, changes the stored state and then pushes it to the
// indicator through show_icon or draw_menu. The indicator must exist before either of those runs,
// which create sees to before it returns a handle.
struct TrayIcon {
    TrayIcon() = default;
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;
    ~TrayIcon() {
        // The indicator goes first: with it gone, set_gtk_menu only frees the old menu, and the
        // icon file is deleted when this indicator no longer names it.
        indicator.reset();  // leaves the tray
        set_gtk_menu(nullptr);
        forget_icon_file();
    }

    void set_gtk_menu(GtkWidget* widget) {
        if (gtk_menu) {
            // Destroying asks other holders to let go of the menu, and the unref gives back the
            // reference taken below.
            gtk_widget_destroy(gtk_menu);
            g_object_unref(gtk_menu);
        }
        // A new widget comes with a floating reference. Sinking it makes this struct an owner, so
        // the pointer stays valid whatever the indicator does with its own reference.
        gtk_menu = widget ? GTK_WIDGET(g_object_ref_sink(widget)) : nullptr;
        if (gtk_menu && indicator) app_indicator_set_menu(indicator.get(), GTK_MENU(gtk_menu));
    }

    void forget_icon_file() {
        if (!icon_file.empty()) unlink(icon_file.c_str());
        icon_file.clear();
    }

    std::string id;  // chosen by the page
    GObjectPtr<AppIndicator> indicator;
    GtkWidget* gtk_menu = nullptr;  // drawn from `menu`, held with a reference
    std::shared_ptr<MenuNode> menu;
    std::shared_ptr<Image> icon;
    std::string tooltip;
    std::string temp_dir;   // the folder for icon files
    std::string icon_file;  // the current one
    std::uint64_t icon_version = 0;
    bool show_menu_on_left_click = true;
};

namespace {

using TrayPtr = std::shared_ptr<TrayIcon>;

constexpr const char* kFallbackIcon = "application-x-executable";

std::string default_temp_dir(const AppSettings& settings) {
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    // A relative or unset runtime directory is passed over for the user's cache directory. With
    // /run/user/1000 and a package named demo the result is /run/user/1000/demo/tray-icons.
    const std::string base = runtime && runtime[0] == '/' ? runtime : g_get_user_cache_dir();
    return base + "/" + std::string(settings.package_name) + "/tray-icons";
}

// The program's own icon folder is made private; a folder that a page named
// keeps its mode and must not be writable by others.
bool usable_private_dir(const std::string& path, const AppSettings& settings) {
    // The comparison is by text, so a page that names the default folder in exactly this spelling
    // gets the same treatment as one that names none.
    const auto existing = path == default_temp_dir(settings) ? ExistingFolder::make_private : ExistingFolder::keep_mode;
    return private_icon_dir(path, existing).ok();
}

// Writes the icon under a new name (tray hosts cache icons by name) and
// points the indicator at it.
void show_icon(TrayIcon& tray, Handle handle) {
    // Without an image the icon comes from the theme by name, so no file of our own is needed any
    // more.
    if (!tray.icon) {
        tray.forget_icon_file();
        app_indicator_set_icon_full(tray.indicator.get(), kFallbackIcon, tray.tooltip.c_str());
        return;
    }
    // The version is raised before each write, so one tray does not reuse a name: handle 7 gives
    // icon-7-1, then icon-7-2, even if the first write failed.
    const std::string name = "icon-" + std::to_string(handle) + "-" + std::to_string(++tray.icon_version);
    const PathOrError written = write_icon_png(tray.icon->pixbuf.get(), tray.temp_dir, name);
    // Throwing here, before anything is forgotten, leaves the previous file in place and the
    // indicator still pointing at it.
    if (!written.ok()) throw args::CallFailed(written.error);
    // icon_file still holds the full path of the previous file, so that file is removed from its
    // old folder even when temp_dir has changed since.
    tray.forget_icon_file();
    tray.icon_file = written.path;
    // The folder is set before the name, because the host looks the name up in it.
    app_indicator_set_icon_theme_path(tray.indicator.get(), tray.temp_dir.c_str());
    app_indicator_set_icon_full(tray.indicator.get(), name.c_str(), tray.tooltip.c_str());
}

std::string temp_dir_arg(const json& arguments, const char* key, const AppSettings& settings) {
    auto path = args::text_or_null(arguments, key, false);
    // The default folder is returned unchecked; callers check it once there is an image to write.
    // A folder named by the page is checked below at once, image or not.
    if (!path) return default_temp_dir(settings);
    if (path->empty() || path->front() != '/') throw args::BadArgument(key, "expected an absolute path");
    if (!usable_private_dir(*path, settings)) {
        throw args::CallFailed("cannot use " + *path +
                               " for icon files (it must be a folder of this user that no one else may write in)");
    }
    return *path;
}

std::pair<Handle, TrayPtr> tray_arg(PageState& page, const json& arguments) {
    const Handle handle = args::id(arguments, "tray");
    return {handle, find_handle<TrayIcon>(page, handle, "a tray icon")};
}

std::shared_ptr<Image> icon_arg(PageState& page, const json& arguments, const char* key) {
    auto handle = args::id_or_null(arguments, key);
    // No handle gives null, which show_icon answers with the fallback icon.
    return handle ? find_handle<Image>(page, *handle, "an image") : nullptr;
}

std::shared_ptr<MenuNode> menu_arg(PageState& page, const json& arguments) {
    auto handle = args::id_or_null(arguments, "menu");
    if (!handle) return nullptr;
    auto menu = find_handle<MenuNode>(page, *handle, "a menu");
    // Menus and single items share the MenuNode type, so a handle that passes the type lookup may
    // still be an item that cannot hold entries.
    if (!menu->holds_items()) throw args::BadArgument("menu", "expected a menu handle");
    return menu;
}

void draw_menu(BuiltinState& state, TrayIcon& tray) {
    // A tray host needs a menu to show, even an empty one.
    tray.set_gtk_menu(tray.menu ? build_gtk_menu(state, tray.menu) : gtk_menu_new());
}

std::pair<Handle, TrayPtr> find_by_id(PageState& page, std::string_view id) {
    for (auto& [handle, resource] : page.handles) {
        // Handles of every kind share the page's one table, so entries that are not tray icons are
        // skipped.
        if (auto* tray = std::get_if<TrayPtr>(&resource); tray && (*tray)->id == id) return {handle, *tray};
    }
    // Callers test the pointer, not the handle, to learn that nothing was found.
    return {0, nullptr};
}

Handle create(BuiltinState& state, const Call& call) {
    PageState& page = page_of(state, call);
    auto id = args::optional_text(call.args, "id");
    if (id && find_by_id(page, *id).second)
        throw args::CallFailed("this page has a tray icon with id '" + *id + "' already");
    auto tray = std::make_shared<TrayIcon>();
    tray->icon = icon_arg(page, call.args, "icon");
    tray->menu = menu_arg(page, call.args);
    tray->tooltip = args::optional_text(call.args, "tooltip").value_or("");
    const std::string title = args::optional_text(call.args, "title").value_or("");
    const bool visible = args::optional_boolean(call.args, "visible").value_or(true);
    tray->show_menu_on_left_click = args::optional_boolean(call.args, "show_menu_on_left_click").value_or(true);
    tray->temp_dir = temp_dir_arg(call.args, "temp_dir_path", state.context.settings);
    // This covers the default folder, which temp_dir_arg did not check. Without an image nothing
    // will be written, so the folder is not touched yet.
    if (tray->icon && !usable_private_dir(tray->temp_dir, state.context.settings)) {
        throw args::CallFailed("cannot create " + tray->temp_dir);
    }

    // All arguments are read before this point, so a bad one throws while the page has no new
    // handle. The handle must exist now because its number goes into the default id, the
    // indicator's id and the icon file's name.
    const Handle handle = add_handle(state, page, tray);
    tray->id = id.value_or(std::to_string(handle));
    try {
        const std::string indicator_id =
            std::string(state.context.settings.package_name) + "-page-tray-" + std::to_string(handle);
        tray->indicator =
            adopt(app_indicator_new(indicator_id.c_str(), kFallbackIcon, APP_INDICATOR_CATEGORY_APPLICATION_STATUS));
        if (!tray->indicator) throw args::CallFailed("cannot create a tray icon");
        show_icon(*tray, handle);
        app_indicator_set_title(tray->indicator.get(), title.c_str());
        app_indicator_set_label(tray->indicator.get(), title.c_str(), "");
        draw_menu(state, *tray);
        // A new indicator starts out passive, so it first shows here, with its icon, title and
        // menu already in place.
        app_indicator_set_status(tray->indicator.get(),
                                 visible ? APP_INDICATOR_STATUS_ACTIVE : APP_INDICATOR_STATUS_PASSIVE);
    } catch (...) {
        // Takes back the handle the page never received; the tray is then released as the
        // exception leaves, and its destructor removes what was built so far.
        page.handles.erase(handle);
        throw;
    }
    return handle;
}

// --- the operations ------------------------------------------------------------------

using State = BuiltinState;
using CallRef = const Call&;

// The `tray` argument of the caller's page.
struct TrayArg {
    PageState& page;
    Handle handle;
    TrayPtr tray;
};

TrayArg tray_of(BuiltinState& state, const Call& call) {
    PageState& page = page_of(state, call);
    auto [handle, tray] = tray_arg(page, call.args);
    return {page, handle, std::move(tray)};
}

CallReply get_by_id(BuiltinState& state, const Call& call) {
    PageState& page = page_of(state, call);
    auto [handle, tray] = find_by_id(page, args::text(call.args, "id"));
    // An unknown id is an ordinary answer of null, not a failed call.
    return reply(tray ? json(handle) : json(nullptr));
}

CallReply remove_by_id(BuiltinState& state, const Call& call) {
    PageState& page = page_of(state, call);
    auto [handle, tray] = find_by_id(page, args::text(call.args, "id"));
    // The local pointer keeps the tray alive past the erase, so its destructor runs only when this
    // function returns.
    if (tray) page.handles.erase(handle);
    return reply(tray != nullptr);
}

CallReply set_icon(BuiltinState& state, const Call& call) {
    auto [page, handle, tray] = tray_of(state, call);
    auto icon = icon_arg(page, call.args, "icon");
    // Checked before the new image is stored, so an unusable folder leaves the tray with its old
    // one. Clearing the icon writes nothing and needs no folder.
    if (icon && !usable_private_dir(tray->temp_dir, state.context.settings)) {
        throw args::CallFailed("cannot create " + tray->temp_dir);
    }
    tray->icon = std::move(icon);
    show_icon(*tray, handle);
    return reply();
}

// Template images are a convention of another desktop: the flag is checked
// and has no effect here.
CallReply set_icon_with_as_template(BuiltinState& state, const Call& call) {
    // Both calls are made for their checks alone: an unknown tray or a bad flag throws before
    // set_icon changes anything.
    tray_of(state, call);
    args::optional_boolean(call.args, "as_template");
    return set_icon(state, call);
}

CallReply set_tooltip(BuiltinState& state, const Call& call) {
    auto tray = tray_of(state, call).tray;
    // Tray hosts read the icon's accessible description as its tooltip.
    tray->tooltip = args::text_or_null(call.args, "tooltip").value_or("");
    // The description can only be set together with an icon name, so the current name is passed
    // again; no new file is written.
    const gchar* name = app_indicator_get_icon(tray->indicator.get());
    app_indicator_set_icon_full(tray->indicator.get(), name ? name : kFallbackIcon, tray->tooltip.c_str());
    return reply();
}

CallReply set_title(BuiltinState& state, const Call& call) {
    auto tray = tray_of(state, call).tray;
    const std::string title = args::text_or_null(call.args, "title").value_or("");
    app_indicator_set_title(tray->indicator.get(), title.c_str());
    // The last argument is the label's width guide, left empty because the title has no fixed
    // longest form.
    app_indicator_set_label(tray->indicator.get(), title.c_str(), "");
    return reply();
}

CallReply set_visible(BuiltinState& state, const Call& call) {
    auto tray = tray_of(state, call).tray;
    const bool visible = args::boolean(call.args, "visible");
    // A passive indicator is hidden but keeps its icon, title and menu, so showing it again needs
    // only the status.
    app_indicator_set_status(tray->indicator.get(),
                             visible ? APP_INDICATOR_STATUS_ACTIVE : APP_INDICATOR_STATUS_PASSIVE);
    return reply();
}

CallReply set_temp_dir_path(BuiltinState& state, const Call& call) {
    auto [page, handle, tray] = tray_of(state, call);
    const std::string dir = temp_dir_arg(call.args, "path", state.context.settings);
    if (tray->icon && !usable_private_dir(dir, state.context.settings)) throw args::CallFailed("cannot create " + dir);
    // Both folder checks come before this line, so a refused folder leaves the tray on its old
    // one. Without an icon the new folder is only remembered for the next image.
    tray->temp_dir = dir;
    if (tray->icon) show_icon(*tray, handle);  // moves the file there
    return reply();
}

constexpr OperationEntry kOperations[] = {
    {"tray.new", [](State& state, CallRef call) { return reply(create(state, call)); }},
    {"tray.get_by_id", get_by_id},
    {"tray.remove_by_id", remove_by_id},
    {"tray.set_icon", set_icon},
    {"tray.set_menu",
     [](State& state, CallRef call) {
         auto [page, handle, tray] = tray_of(state, call);
         // A null menu drops the tray's hold on the old node, and draw_menu then puts an empty
         // menu in its place.
         tray->menu = menu_arg(page, call.args);
         draw_menu(state, *tray);
         return reply();
     }},
    {"tray.set_tooltip", set_tooltip},
    {"tray.set_title", set_title},
    {"tray.set_visible", set_visible},
    {"tray.set_temp_dir_path", set_temp_dir_path},
    {"tray.set_icon_as_template",
     [](State& state, CallRef call) {
         tray_of(state, call);
         args::boolean(call.args, "as_template");
         return reply();
     }},
    {"tray.set_icon_with_as_template", set_icon_with_as_template},
    // StatusNotifier hosts open the menu on a click themselves: the choice is
    // kept, but the host decides.
    {"tray.set_show_menu_on_left_click",
     [](State& state, CallRef call) {
         tray_of(state, call).tray->show_menu_on_left_click = args::boolean(call.args, "show");
         return reply();
     }},
};

}  // namespace

void redraw_tray_menus(BuiltinState& state) {
    for (auto& [id, page] : state.pages) {
        for (auto& [handle, resource] : page.handles) {
            // Goes through the trays of every page, not just one, and draws each menu afresh from
            // its node. Trays without a node show the empty menu, which has nothing to update.
            if (auto* tray = std::get_if<TrayPtr>(&resource); tray && (*tray)->menu) draw_menu(state, **tray);
        }
    }
}

OperationTable tray_operations() { return kOperations; }

}  // namespace ixel::gtk
