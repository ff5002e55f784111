// The window table and the actions on windows.
#include "window/window_table.hpp"

#include <gdk/gdkx.h>

#include <cmath>
#include <utility>

#include "window/window_record.hpp"
#include "ixel/access.hpp"
#include "ixel/url.hpp"
#include "glib/guarded_call.hpp"
#include "glib/main_thread.hpp"

namespace ixel::gtk {

namespace {

GdkWMFunction wm_functions(const WindowSettings& settings, bool minimizable) {
    int functions = GDK_FUNC_MOVE;
    if (settings.resizable) functions |= GDK_FUNC_RESIZE;
    if (minimizable) functions |= GDK_FUNC_MINIMIZE;
    if (settings.maximizable) functions |= GDK_FUNC_MAXIMIZE;
    if (settings.closable) functions |= GDK_FUNC_CLOSE;
    return static_cast<GdkWMFunction>(functions);
}

}  // namespace

void WindowTable::Window::apply_wm_functions() const {
    if (GdkWindow* gdk = gdk_window()) gdk_window_set_functions(gdk, wm_functions(*settings, minimizable));
}

WindowTable::WindowTable(const AppSettings& settings, Pages& pages) : settings_(settings), pages_(pages) {
    watch_monitors();
}

WindowTable::~WindowTable() {
    unwatch_monitors();
    destroy_windows();
}

void WindowTable::destroy_windows() {
    auto windows = std::move(windows_);
    windows_.clear();
    for (auto& [label, window] : windows) {
        if (window->window) gtk_widget_destroy(GTK_WIDGET(window->window));
    }
}

WindowTable::Window* WindowTable::find(std::string_view label) const {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
}

void WindowTable::forget(GtkWindow* window) {
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
        if (it->second->window == window) {
            windows_.erase(it);
            return;
        }
    }
}

GtkWindow* WindowTable::window(std::string_view label) const {
    return with_window(label, [](Window& w) { return w.window; });
}

WebKitWebView* WindowTable::web_view(std::string_view label) const {
    return with_window(label, [](Window& w) { return w.view; });
}

std::optional<std::string> WindowTable::creation_origin(WebKitWebView* view) const {
    for (const auto& [label, w] : windows_) {
        if (w->view != view) continue;
        if (w->settings->page.kind == PageSource::Kind::local) return std::string(kLocalOrigin);
        const auto url = parse_url(w->settings->page.location);
        if (!url) return std::nullopt;
        return origin_of(*url);
    }
    return std::nullopt;
}

std::vector<std::string> WindowTable::labels() const {
    std::vector<std::string> result;
    for (const auto& [label, w] : windows_) result.push_back(label);
    return result;
}

std::optional<bool> WindowTable::minimizable(std::string_view label) const {
    return with_window(label, [](Window& w) -> std::optional<bool> { return w.minimizable; });
}

bool WindowTable::has_window(std::string_view label) {
    return with_window(label, [](Window&) { return true; });
}

std::optional<bool> WindowTable::is_visible(std::string_view label) {
    return with_window(label, [](Window& w) -> std::optional<bool> {
        return gtk_widget_get_visible(GTK_WIDGET(w.window)) != FALSE;
    });
}

std::optional<bool> WindowTable::is_minimized(std::string_view label) {
    return with_window(label, [](Window& w) -> std::optional<bool> {
        GdkWindow* gdk = w.gdk_window();
        if (!gdk) return std::nullopt;
        return (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED) != 0;
    });
}

std::optional<bool> WindowTable::is_maximized(std::string_view label) {
    return with_window(label, [](Window& w) -> std::optional<bool> { return gtk_window_is_maximized(w.window) != FALSE; });
}

bool WindowTable::show(std::string_view label) {
    return with_window(label, [](Window& w) {
        gtk_widget_show(GTK_WIDGET(w.window));
        if (w.pending_move) {
            // GTK applies a position set while hidden only at the first map,
            // and window managers may push a newly mapped window on screen:
            // repeat the move once the window is mapped.
            const int scale = w.scale();
            gtk_window_move(w.window, w.pending_move->x / scale, w.pending_move->y / scale);
        }
        return true;
    });
}

bool WindowTable::hide(std::string_view label) {
    return with_window(label, [](Window& w) {
        gtk_widget_hide(GTK_WIDGET(w.window));
        return true;
    });
}

bool WindowTable::minimize(std::string_view label) {
    return with_window(label, [](Window& w) {
        w.program_minimize = true;
        gtk_window_iconify(w.window);
        return true;
    });
}

bool WindowTable::unminimize(std::string_view label) {
    return with_window(label, [](Window& w) {
        gtk_window_deiconify(w.window);
        return true;
    });
}

bool WindowTable::focus(std::string_view label) {
    return with_window(label, [](Window& w) {
        GdkWindow* gdk = w.gdk_window();
        if (!gdk || !gtk_widget_get_visible(GTK_WIDGET(w.window))) return false;
        // A fresh server timestamp, so the window manager's focus-stealing
        // prevention does not take the request for a stale one.
        gdk_window_focus(gdk, gdk_x11_get_server_time(gdk));
        return true;
    });
}

bool WindowTable::move(std::string_view label, Position outer_top_left) {
    return with_window(label, [&](Window& w) {
        const int scale = w.scale();
        // GDK works in logical pixels; floor division keeps negative positions right.
        auto to_logical = [scale](std::int32_t physical) {
            return static_cast<int>(std::floor(static_cast<double>(physical) / scale));
        };
        gtk_window_move(w.window, to_logical(outer_top_left.x), to_logical(outer_top_left.y));
        w.pending_move = Position{to_logical(outer_top_left.x) * scale, to_logical(outer_top_left.y) * scale};
        w.settle_pending_move();
        return true;
    });
}

bool WindowTable::set_always_on_top(std::string_view label, bool on) {
    return with_window(label, [on](Window& w) {
        gtk_window_set_keep_above(w.window, on);
        return true;
    });
}

bool WindowTable::set_minimizable(std::string_view label, bool on) {
    return with_window(label, [on](Window& w) {
        w.minimizable = on;
        w.apply_wm_functions();
        return true;
    });
}

bool WindowTable::emit(std::string_view event, nlohmann::json payload) {
    post_to_main([this, name = std::string(event), payload = std::move(payload)] { pages_.broadcast(name, payload); });
    return true;
}

bool WindowTable::open_uri(const std::string& uri) {
    return run_on_main([&] {
        GError* raw_error = nullptr;
        const bool opened = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw_error) != FALSE;
        GErrorPtr error(raw_error);
        // The shell interface answers only whether the link opened, and its
        // caller has no one to tell: the reason goes to the warning line.
        if (error) warn_failed("opening " + uri + " in the browser", error->message);
        return opened;
    });
}

void WindowTable::request_exit(int code) {
    post_to_main([this, code] {
        exit_code_ = code;
        gtk_main_quit();
    });
}

bool WindowTable::set_inner_size(std::string_view label, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    return with_window(label, [&](Window& w) {
        if (!w.settings->resizable) pin_size(w.window, width, height);
        gtk_window_resize(w.window, width, height);
        return true;
    });
}

bool WindowTable::begin_move_drag(std::string_view label) {
    return with_window(label, [](Window& w) {
        if (w.press_button == 0) return false;
        GdkWindow* gdk = w.gdk_window();
        if (!gdk) return false;
        GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk));
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        if (!pointer) return false;
        int x = 0;
        int y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        w.pending_move.reset();
        gtk_window_begin_move_drag(w.window, static_cast<gint>(w.press_button), x, y, w.press_time);
        return true;
    });
}

}  // namespace ixel::gtk
