/*
 * Carries out with GTK, GDK and WebKitGTK what the built-in operations ask of the platform.
 * Windows and web views are looked up by label in the window table at the time of each call; for a
 * label without one, queries return an empty answer and commands do nothing. Menu bars, pop-up
 * menus and tray items are all given the same click_, through which their clicks reach the handler
 * set by on_menu_click. Work that must wait, or that answers a signal, is held as a heap copy of a
 * function which GLib frees.
 */
#include "builtins/builtin_platform.hpp"

#include <webkit2/webkit2.h>

#include "desktop/own_executable.hpp"
#include "desktop/regular_file.hpp"
#include "desktop/tray_icon_file.hpp"
#include "desktop/xdg_environment.hpp"
#include "ixel/builtin_args.hpp"
#include "window/window_table.hpp"

namespace ixel::gtk {
namespace {

// A window that is not realized has no GdkWindow yet, and then no state flag counts as set.
GdkWindowState window_state(GtkWindow* window) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk_window ? gdk_window_get_state(gdk_window) : GdkWindowState{};
}

// Runs a heap-held step once; for GLib callbacks.
gboolean run_step(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

// Counterpart of run_step: GLib calls it when the source or handler goes away, whether or not the
// step has run.
void delete_step(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

GtkBuiltinPlatform::GtkBuiltinPlatform(WindowTable& shell, Pages& pages, const AppSettings& settings)
    : shell_(shell), pages_(pages), settings_(settings) {}

// The window table is itself the WindowGeometry, so no separate object is kept.
WindowGeometry& GtkBuiltinPlatform::geometry() { return shell_; }

std::optional<WindowFacts> GtkBuiltinPlatform::window_facts(std::string_view label) {
    GtkWindow* window = shell_.window(label);
    if (!window) return std::nullopt;
    WindowFacts facts;
    const char* title = gtk_window_get_title(window);
    facts.title = title ? title : "";
    facts.fullscreen = (window_state(window) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    // GDK's FOCUSED state is set on every window under some window managers;
    // the toplevel focus follows the real focus events.
    facts.focused = gtk_window_has_toplevel_focus(window) != FALSE;
    facts.decorated = gtk_window_get_decorated(window) != FALSE;
    facts.closable = gtk_window_get_deletable(window) != FALSE;
    facts.enabled = gtk_widget_is_sensitive(GTK_WIDGET(window)) != FALSE;
    // Before the window is realized, `always_on_top` keeps its default.
    if (GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window))) {
        facts.always_on_top = (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_ABOVE) != 0;
    }
    return facts;
}

void GtkBuiltinPlatform::set_maximized(std::string_view label, bool maximized) {
    GtkWindow* window = shell_.window(label);
    if (!window) return;
    if (maximized) {
        gtk_window_maximize(window);
    } else {
        gtk_window_unmaximize(window);
    }
}

void GtkBuiltinPlatform::close(std::string_view label) {
    // Asks the window to close as its close button does, so a "delete-event" handler can still
    // keep it open.
    if (GtkWindow* window = shell_.window(label)) gtk_window_close(window);
}

bool GtkBuiltinPlatform::has_web_view(std::string_view label) { return shell_.web_view(label) != nullptr; }

void GtkBuiltinPlatform::show_devtools(std::string_view label, bool shown) {
    WebKitWebView* view = shell_.web_view(label);
    if (!view) return;
    // The tools exist only with developer extras: switched on for the view
    // when asked for, off again when the tools close.
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    if (shown) {
        // The order matters: extras first, then the inspector. Closing goes the other way round,
        // and with the extras off there is nothing to close.
        webkit_settings_set_enable_developer_extras(settings, TRUE);
        webkit_web_inspector_show(webkit_web_view_get_inspector(view));
    } else if (webkit_settings_get_enable_developer_extras(settings)) {
        webkit_web_inspector_close(webkit_web_view_get_inspector(view));
        webkit_settings_set_enable_developer_extras(settings, FALSE);
    }
}

void GtkBuiltinPlatform::run_editing_command(ViewRef view, const std::string& command) {
    // The core hands back the view the bridge named, which lives as long as
    // its page.
    auto* web_view = static_cast<WebKitWebView*>(const_cast<void*>(view));
    if (web_view) webkit_web_view_execute_editing_command(web_view, command.c_str());
}

// Replaces the handler that click_ points to and not click_ itself, which the menus and tray items
// are given.
void GtkBuiltinPlatform::on_menu_click(MenuClick click) { *click_ = std::move(click); }

void GtkBuiltinPlatform::set_menu_bar(std::string_view label, const std::shared_ptr<MenuNode>& menu) {
    // A null menu takes the window's menu bar away.
    if (!menu) {
        shell_.set_menu_bar(label, nullptr);
        return;
    }
    GtkWidget* bar = draw_gtk_menu_bar(*menu, click_);
    // A new widget has only a floating reference. Sinking it makes this function an owner during
    // the call; the unref below then leaves the bar to the window, or frees it if nothing took it.
    g_object_ref_sink(bar);
    shell_.set_menu_bar(label, bar);
    g_object_unref(bar);
}

Result<void> GtkBuiltinPlatform::popup_menu(std::string_view label, const std::shared_ptr<MenuNode>& menu,
                                            std::optional<Position> at) {
    return popup_gtk_menu(shell_, label, menu, click_, at);
}

DecodedImage GtkBuiltinPlatform::decode_image(std::span<const std::uint8_t> bytes, ImageLimits limits) {
    return decode_to_image(bytes, limits);
}

std::optional<std::string> GtkBuiltinPlatform::read_regular_file(const std::string& path, std::size_t max_bytes) {
    // The `gtk::` is needed: the bare name would find this method, which would call itself without
    // end.
    return gtk::read_regular_file(path, max_bytes);
}

std::unique_ptr<TrayItem> GtkBuiltinPlatform::create_tray_item(const std::string& id) {
    return make_page_tray_item(id, click_);
}

std::string GtkBuiltinPlatform::own_icon_folder() { return own_icon_dir(settings_.package_name); }

// The folder is compared as text, so another spelling of the program's own folder, such as one
// with a slash at the end, is treated as a folder that a page named.
bool GtkBuiltinPlatform::usable_icon_folder(const std::string& path) {
    // The program's own icon folder is made private; a folder that a page
    // named keeps its mode and must not be writable by others.
    const auto existing = path == own_icon_folder() ? ExistingFolder::make_private : ExistingFolder::keep_mode;
    return private_icon_dir(path, existing).ok();
}

std::string GtkBuiltinPlatform::theme() {
    GtkSettings* settings = gtk_settings_get_default();
    gboolean prefer_dark = FALSE;
    gchar* name = nullptr;
    if (settings) {
        g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
    }
    // g_object_get returned a copy, freed here at the end of the method. Without settings `name`
    // is still null, and the theme is worked out from an empty name.
    GCharPtr owned(name);
    return std::string(args::theme_of(prefer_dark != FALSE, name ? name : ""));
}

// `changed` runs at each notification of either setting, even if theme() then gives the same value
// as before; nothing is compared here. Without default settings it is never called.
void GtkBuiltinPlatform::watch_theme(std::function<void()> changed) {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return;
    for (const char* signal : {"notify::gtk-application-prefer-dark-theme", "notify::gtk-theme-name"}) {
        g_signal_connect_data(
            settings, signal, G_CALLBACK(+[](GObject*, GParamSpec*, gpointer data) { run_step(data); }),
            new std::function<void()>(changed), [](gpointer data, GClosure*) { delete_step(data); }, GConnectFlags{});
    }
}

std::string GtkBuiltinPlatform::engine_version() {
    return "webkit2gtk " + std::to_string(webkit_get_major_version()) + "." +
           std::to_string(webkit_get_minor_version()) + "." + std::to_string(webkit_get_micro_version()) + " / gtk " +
           std::to_string(gtk_get_major_version()) + "." + std::to_string(gtk_get_minor_version()) + "." +
           std::to_string(gtk_get_micro_version());
}

// "deb" when the Debian package's marker lies beside the running program.
std::string GtkBuiltinPlatform::bundle_type() {
    const std::string marker = args::bundle_marker_path(own_executable_path().value_or(""), settings_.package_name);
    // An empty path, for which no file is read, and a marker that cannot be read both end as
    // nullopt. At most 64 bytes are asked for.
    const auto text = marker.empty() ? std::nullopt : gtk::read_regular_file(marker, 64);
    return std::string(args::bundle_type_of(text ? std::optional<std::string_view>(*text) : std::nullopt));
}

paths::XdgEnvironment GtkBuiltinPlatform::path_environment() { return xdg_environment(); }

std::string GtkBuiltinPlatform::current_directory() {
    // The string is allocated by GLib for the caller, and GCharPtr frees it after the copy is
    // made.
    GCharPtr cwd(g_get_current_dir());
    return cwd ? cwd.get() : "";
}

void GtkBuiltinPlatform::emit_to_page(PageId page, std::string_view event, const nlohmann::json& payload) {
    pages_.emit_to_page(page, event, payload);
}

// Returns before the step runs: the step waits for the main loop to be idle, behind events and
// sources of higher priority. Whatever it captures must still be valid then.
void GtkBuiltinPlatform::run_later(std::function<void()> step) {
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, run_step, new std::function<void()>(std::move(step)), delete_step);
}

}  // namespace ixel::gtk
