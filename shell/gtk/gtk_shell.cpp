/*
 * Creates the program's GTK windows, each holding one WebKit view, and carries out window commands
 * by label. create_window() enters each window in windows_, the table that commands, queries and
 * signal handlers share, and the destroy handler takes the entry out again. Commands such as
 * show() and move() go through run_on_main(), so another thread may call them and wait for the
 * answer, while emit() and request_exit() only post their work. create_window() and lookups such
 * as window() and label_of() use the table directly, without that hop.
 */
#include "gtk_shell.hpp"

#include <gdk/gdkx.h>

#include <cmath>
#include <utility>

#include "main_thread.hpp"
#include "see_through.hpp"

namespace ixel::gtk {

constexpr std::string_view kLocalOrigin = "ixel://localhost";

// One entry of windows_. The signal handlers receive its raw address as their data, so it must not
// move while the window lives; the table therefore holds it through a unique_ptr.
struct GtkShell::Window {
    GtkShell* shell = nullptr;
    std::string label;
    // Points at the object given to create_window(), which must outlive the window because
    // handlers read it later.
    const WindowSettings* settings = nullptr;
    GtkWindow* window = nullptr;      // a toplevel: GTK holds it until destroyed
    WebKitWebView* view = nullptr;    // owned by `window`
    bool minimizable = true;
    bool program_minimize = false;    // a minimize the program itself asked for
    // Both stay at -1 until the first configure-event, which marks the first size as no resize.
    int last_width = -1;
    int last_height = -1;
    // Where the program last moved the outer frame, until the window
    // manager has put it there: GTK's own position lags a move.
    std::optional<Position> pending_move;
    // The last pointer press on the page, for a drag the page asks for.
    guint press_button = 0;
    guint32 press_time = GDK_CURRENT_TIME;
};

namespace {

int scale_of(GtkWindow* window) {
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
    // Callers divide by the result, so it is kept at 1 or more.
    return scale > 0 ? scale : 1;
}

// The frame includes the window manager's decorations and is in logical pixels. Before the window
// is realized there is no GdkWindow, and the result is nullopt.
std::optional<GdkRectangle> frame_extents(GtkWindow* window) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    if (!gdk_window) return std::nullopt;
    GdkRectangle rect{};
    gdk_window_get_frame_extents(gdk_window, &rect);
    return rect;
}

// The allowed functions are listed one by one. GDK_FUNC_ALL has to stay out, because with that bit
// set the other bits would take functions away instead of granting them.
GdkWMFunction wm_functions(const WindowSettings& settings, bool minimizable) {
    int functions = GDK_FUNC_MOVE;
    if (settings.resizable) functions |= GDK_FUNC_RESIZE;
    if (minimizable) functions |= GDK_FUNC_MINIMIZE;
    if (settings.maximizable) functions |= GDK_FUNC_MAXIMIZE;
    if (settings.closable) functions |= GDK_FUNC_CLOSE;
    return static_cast<GdkWMFunction>(functions);
}

// Has no effect before the window is realized; the realize handler then applies the flag stored in
// the record.
void apply_wm_functions(GtkWindow* window, const WindowSettings& settings, bool minimizable) {
    if (GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window))) {
        gdk_window_set_functions(gdk_window, wm_functions(settings, minimizable));
    }
}

// The new hints replace the earlier ones, so calling this again is how a fixed-size window gets
// another size.
void pin_size(GtkWindow* window, int width, int height) {
    GdkGeometry hints{};
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    gtk_window_set_geometry_hints(window, nullptr, &hints, static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

// The row stride is the side times 4, one byte each for red, green, blue and alpha: a side of 32
// would make rows of 128 bytes. The icon data must fill the whole square, as the pixbuf carries no
// length to check against.
GObjectPtr<GdkPixbuf> icon_pixbuf(const AppSettings& settings) {
    // The pixel data is static, so the pixbuf may point at it without a copy.
    return adopt(gdk_pixbuf_new_from_data(settings.window_icon.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                          static_cast<int>(kWindowIconSide), static_cast<int>(kWindowIconSide),
                                          static_cast<int>(kWindowIconSide) * 4, nullptr, nullptr));
}

// Every engine setting of a view, given at its construction so none of them
// can reach the engine after the page's first frame.
GObjectPtr<WebKitSettings> make_view_settings(const WindowSettings& settings) {
    auto view_settings = adopt(webkit_settings_new_with_settings("enable-javascript", TRUE,
                                                                 "media-playback-requires-user-gesture", FALSE,
                                                                 "javascript-can-open-windows-automatically", FALSE,
                                                                 nullptr));
    if (settings.page.kind == PageSource::Kind::local) {
        // The program's own pages are small and loop only light animations.
        // Painted without the engine's GL compositor they take well under
        // half the CPU time per frame, and need no GL context of their own.
        // Remote pages keep the engine's default.
        webkit_settings_set_hardware_acceleration_policy(view_settings.get(),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    return view_settings;
}

}  // namespace

// A local page joins the origin and its location with one slash, so a location that began with a
// slash would give two. Other pages pass their location through unchanged.
std::string page_url(const PageSource& page) {
    if (page.kind == PageSource::Kind::local) return std::string(kLocalOrigin) + "/" + std::string(page.location);
    return std::string(page.location);
}

// Takes a reference of its own on the context, so the caller keeps the one it had.
GtkShell::GtkShell(const AppSettings& settings, WebKitWebContext* context, ShellHooks hooks)
    : settings_(settings), context_(adopt(WEBKIT_WEB_CONTEXT(g_object_ref(context)))), hooks_(std::move(hooks)) {}

GtkShell::~GtkShell() { destroy_windows(); }

void GtkShell::destroy_windows() {
    // Moved to a local map first, because gtk_widget_destroy() fires the destroy handler, whose
    // forget() would otherwise erase from the map being walked. With windows_ empty, forget()
    // finds nothing, and the records stay alive until the handlers have run.
    auto windows = std::move(windows_);
    windows_.clear();
    for (auto& [label, window] : windows) {
        if (window->window) gtk_widget_destroy(GTK_WIDGET(window->window));
    }
}

GtkShell::Window* GtkShell::find(std::string_view label) const {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
}

void GtkShell::forget(GtkWindow* window) {
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
        if (it->second->window == window) {
            windows_.erase(it);
            return;
        }
    }
}

std::optional<std::string> GtkShell::create_window(const WindowSettings& settings) {
    // A duplicate must be ruled out before anything is built: emplace() below would keep the old
    // entry and free the new record, while the new window's handlers still pointed to it.
    if (find(settings.label)) return "a window labelled '" + std::string(settings.label) + "' already exists";

    auto record = std::make_unique<Window>();
    Window* w = record.get();
    w->shell = this;
    w->label = std::string(settings.label);
    w->settings = &settings;
    w->minimizable = settings.minimizable;

    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!widget) return "cannot create the window '" + w->label + "'";
    auto* window = GTK_WINDOW(widget);
    w->window = window;

    const std::string title(settings.title);
    gtk_window_set_title(window, title.c_str());
    gtk_window_set_role(window, w->label.c_str());
    gtk_window_set_decorated(window, settings.decorations);
    gtk_window_set_deletable(window, settings.closable);
    gtk_window_set_keep_above(window, settings.always_on_top);
    gtk_window_set_skip_taskbar_hint(window, settings.skip_taskbar);
    gtk_window_set_skip_pager_hint(window, settings.skip_taskbar);
    if (!settings.focus) {
        // A widget window: never takes the keyboard from the user's application.
        gtk_window_set_focus_on_map(window, FALSE);
        gtk_window_set_accept_focus(window, FALSE);
    }
    if (!settings.decorations && settings.skip_taskbar) gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
    if (auto icon = icon_pixbuf(settings_)) gtk_window_set_icon(window, icon.get());

    if (settings.transparent) make_see_through(widget);

    // Local pages share one engine process; a remote page never shares with them.
    WebKitWebView* related = nullptr;
    // The first local window finds no relative and is built on context_. Later ones are given
    // related-view, through which WebKit also supplies the web context, so that property is not
    // passed for them.
    if (settings.page.kind == PageSource::Kind::local) {
        for (auto& [label, other] : windows_) {
            if (other->settings->page.kind == PageSource::Kind::local && other->view) related = other->view;
        }
    }
    // The content manager and the website policies can be set only while the view is constructed,
    // hence the g_object_new() calls below.
    auto content_manager = adopt(webkit_user_content_manager_new());
    auto policies = adopt(webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
    auto view_settings = make_view_settings(settings);
    GtkWidget* view_widget =
        related ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings", view_settings.get(),
                                          "user-content-manager", content_manager.get(), "website-policies",
                                          policies.get(), nullptr))
                : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "settings",
                                          view_settings.get(), "user-content-manager", content_manager.get(),
                                          "website-policies", policies.get(), nullptr));
    if (!view_widget) {
        // The record is not in windows_ yet and no handler is connected, so the toplevel, which
        // GTK would otherwise keep, is destroyed by hand.
        gtk_widget_destroy(widget);
        return "cannot create the web view of '" + w->label + "'";
    }
    auto* view = WEBKIT_WEB_VIEW(view_widget);
    w->view = view;
    if (settings.transparent) {
        // There is no construction property for the background colour; set
        // here, before the view is shown or loads anything, it reaches the
        // engine with the page's creation, before any frame is painted.
        const GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(view, &clear);
    }
    gtk_container_add(GTK_CONTAINER(window), view_widget);

    const int width = static_cast<int>(std::lround(settings.size.width));
    const int height = static_cast<int>(std::lround(settings.size.height));
    gtk_window_set_default_size(window, width, height);
    if (!settings.resizable) {
        // GTK's own fixed-size mode sizes the window to its content's natural
        // size and never shrinks it again; pinning the size with equal
        // minimum and maximum hints keeps the user out and lets the program
        // resize it.
        pin_size(window, width, height);
    } else if (settings.min_size) {
        // A fixed-size window never gets here, so its min_size has no effect.
        GdkGeometry hints{};
        hints.min_width = static_cast<int>(std::lround(settings.min_size->width));
        hints.min_height = static_cast<int>(std::lround(settings.min_size->height));
        gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    if (settings.position) {
        gtk_window_move(window, static_cast<int>(std::lround(settings.position->x)),
                        static_cast<int>(std::lround(settings.position->y)));
    }

    // The function hints belong to the GdkWindow, which exists only from here on. The flag is read
    // from the record, not the settings, so an earlier set_minimizable() still counts.
    g_signal_connect(widget, "realize", G_CALLBACK(+[](GtkWidget* self, gpointer data) {
                         auto* w = static_cast<Window*>(data);
                         apply_wm_functions(GTK_WINDOW(self), *w->settings, w->minimizable);
                     }),
                     w);
    g_signal_connect(widget, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEventConfigure* event, gpointer data) {
                         auto* w = static_cast<Window*>(data);
                         // Compared in device pixels: at scale 2, a frame at logical 50,20 settles
                         // a pending move to 100,40. Until the frame is exactly there, the target
                         // stays and outer_position() goes on reporting it.
                         if (w->pending_move) {
                             if (auto frame = frame_extents(w->window)) {
                                 const int scale = scale_of(w->window);
                                 if (frame->x * scale == w->pending_move->x && frame->y * scale == w->pending_move->y)
                                     w->pending_move.reset();
                             }
                         }
                         // This event also comes for plain moves, so the size is compared with the
                         // last one and only a change is passed on.
                         if (event->width != w->last_width || event->height != w->last_height) {
                             const bool first = w->last_width < 0;
                             w->last_width = event->width;
                             w->last_height = event->height;
                             if (!first && w->shell->hooks_.window_event)
                                 w->shell->hooks_.window_event(w->label, NativeWindowEvent::resized);
                         }
                         // FALSE lets GTK's own configure handling run, which it needs to lay the
                         // window out at its new size.
                         return FALSE;
                     }),
                     w);
    g_signal_connect(widget, "window-state-event",
                     G_CALLBACK(+[](GtkWidget* self, GdkEventWindowState* event, gpointer data) {
                         auto* w = static_cast<Window*>(data);
                         if (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
                             const bool iconified = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
                             if (iconified && !w->minimizable && !w->program_minimize) {
                                 // Window managers that ignore the function hints still
                                 // minimize on request: undo it at once.
                                 gtk_window_deiconify(GTK_WINDOW(self));
                             }
                             // The flag lasts until the window is restored, so further state
                             // events during a minimize the program asked for do not undo it.
                             if (!iconified) w->program_minimize = false;
                         }
                         return FALSE;
                     }),
                     w);
    // TRUE from the hook keeps the window open. FALSE, which is also the answer without a hook,
    // lets GTK destroy it, and the destroy handler then drops the record.
    g_signal_connect(widget, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                         auto* w = static_cast<Window*>(data);
                         if (!w->shell->hooks_.window_event) return FALSE;
                         return w->shell->hooks_.window_event(w->label, NativeWindowEvent::close_requested);
                     }),
                     w);
    g_signal_connect(widget, "destroy", G_CALLBACK(+[](GtkWidget* self, gpointer data) {
                         auto* w = static_cast<Window*>(data);
                         // forget() frees the record that w points to, so nothing may use w after
                         // this call.
                         w->shell->forget(GTK_WINDOW(self));
                     }),
                     w);
    g_signal_connect(view, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, gpointer data) {
                         auto* w = static_cast<Window*>(data);
                         // Kept for begin_move_drag(), which needs the button and time of a real
                         // press. FALSE lets the event go on to the page.
                         w->press_button = event->button;
                         w->press_time = event->time;
                         return FALSE;
                     }),
                     w);
    // A crashed or killed engine process would leave the window blank: load
    // the window's own page again.
    g_signal_connect(view, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView* self, WebKitWebProcessTerminationReason reason, gpointer data) {
                         // A termination requested through WebKit's own API is deliberate, so the
                         // page is not loaded again.
                         if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
                         auto* w = static_cast<Window*>(data);
                         webkit_web_view_load_uri(self, page_url(w->settings->page).c_str());
                     }),
                     w);
    // Links that ask for a new window open in the user's browser instead.
    g_signal_connect(view, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer data) -> gboolean {
                         // FALSE leaves the other kinds of decision to WebKit's default handling.
                         if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
                         auto* action = webkit_navigation_policy_decision_get_navigation_action(
                             WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                         const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                         const std::string target = uri ? uri : "";
                         // Targets with another scheme, or with none, are dropped. The decision is
                         // ignored in either case, so no new window opens inside the program.
                         if (target.rfind("https://", 0) == 0 || target.rfind("http://", 0) == 0)
                             static_cast<Window*>(data)->shell->open_uri(target);
                         webkit_policy_decision_ignore(decision);
                         return TRUE;
                     }),
                     w);

    // Entered before the hook runs, so the hook can already find the window by label. Only the
    // unique_ptr moves here; the record stays where the handlers expect it.
    windows_.emplace(w->label, std::move(record));
    gtk_widget_show(view_widget);
    // Realized even if it is to stay hidden, so that calls that need a GdkWindow, such as
    // outer_position(), can answer before the first show.
    gtk_widget_realize(widget);
    // Runs before the page starts to load, so whatever the hook sets up on the view is in place
    // for the first page.
    if (hooks_.view_created) hooks_.view_created(w->label, view);
    if (settings.transparent && settings.visible) hold_until_first_frame(widget, view);
    webkit_web_view_load_uri(view, page_url(settings.page).c_str());
    if (settings.visible) gtk_widget_show(widget);
    return std::nullopt;
}

GtkWindow* GtkShell::window(std::string_view label) const {
    const Window* w = find(label);
    return w ? w->window : nullptr;
}

WebKitWebView* GtkShell::web_view(std::string_view label) const {
    const Window* w = find(label);
    return w ? w->view : nullptr;
}

std::optional<std::string> GtkShell::label_of(WebKitWebView* view) const {
    for (const auto& [label, w] : windows_) {
        if (w->view == view) return label;
    }
    return std::nullopt;
}

// Derived from the window's settings, not from the page now loaded, so navigating elsewhere does
// not change the answer.
std::optional<std::string> GtkShell::creation_origin(WebKitWebView* view) const {
    for (const auto& [label, w] : windows_) {
        if (w->view != view) continue;
        if (w->settings->page.kind == PageSource::Kind::local) return std::string(kLocalOrigin);
        const std::string url(w->settings->page.location);
        const auto scheme_end = url.find("://");
        if (scheme_end == std::string::npos) return std::nullopt;
        // With an https page scheme_end is 5, and the search starts at 8, past the two slashes. If
        // no path, query or fragment follows, path_start is npos and substr() returns the whole
        // text.
        const auto path_start = url.find_first_of("/?#", scheme_end + 3);
        return url.substr(0, path_start);
    }
    return std::nullopt;
}

std::vector<std::string> GtkShell::labels() const {
    std::vector<std::string> result;
    for (const auto& [label, w] : windows_) result.push_back(label);
    return result;
}

// Reports the flag the program set, whether or not the window manager honours it.
std::optional<bool> GtkShell::minimizable(std::string_view label) const {
    const Window* w = find(label);
    if (!w) return std::nullopt;
    return w->minimizable;
}

bool GtkShell::has_window(std::string_view label) {
    // Capturing by reference works here and in the similar methods below because run_on_main()
    // returns only after the lambda has run. Work given to post_to_main() may run later and has to
    // capture by value.
    return run_on_main([&] { return find(label) != nullptr; });
}

std::optional<bool> GtkShell::is_visible(std::string_view label) {
    return run_on_main([&]() -> std::optional<bool> {
        Window* w = find(label);
        if (!w) return std::nullopt;
        return gtk_widget_get_visible(GTK_WIDGET(w->window)) != FALSE;
    });
}

std::optional<bool> GtkShell::is_minimized(std::string_view label) {
    return run_on_main([&]() -> std::optional<bool> {
        Window* w = find(label);
        if (!w) return std::nullopt;
        GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w->window));
        // Without a GdkWindow the state is unknown, which is reported as nullopt and not as false.
        if (!gdk_window) return std::nullopt;
        return (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
    });
}

std::optional<bool> GtkShell::is_maximized(std::string_view label) {
    return run_on_main([&]() -> std::optional<bool> {
        Window* w = find(label);
        if (!w) return std::nullopt;
        return gtk_window_is_maximized(w->window) != FALSE;
    });
}

std::optional<Position> GtkShell::outer_position(std::string_view label) {
    return run_on_main([&]() -> std::optional<Position> {
        Window* w = find(label);
        if (!w) return std::nullopt;
        // While a move is under way its target is the answer, so a caller that moves a window and
        // reads it back sees the new place.
        if (w->pending_move) return w->pending_move;
        auto frame = frame_extents(w->window);
        if (!frame) return std::nullopt;
        const int scale = scale_of(w->window);
        return Position{frame->x * scale, frame->y * scale};
    });
}

std::optional<Size> GtkShell::outer_size(std::string_view label) {
    return run_on_main([&]() -> std::optional<Size> {
        Window* w = find(label);
        if (!w) return std::nullopt;
        auto frame = frame_extents(w->window);
        // A negative extent would wrap to a huge number in the unsigned casts below.
        if (!frame || frame->width < 0 || frame->height < 0) return std::nullopt;
        const auto scale = static_cast<std::uint32_t>(scale_of(w->window));
        return Size{static_cast<std::uint32_t>(frame->width) * scale, static_cast<std::uint32_t>(frame->height) * scale};
    });
}

std::optional<double> GtkShell::scale_factor(std::string_view label) {
    return run_on_main([&]() -> std::optional<double> {
        Window* w = find(label);
        if (!w) return std::nullopt;
        return static_cast<double>(scale_of(w->window));
    });
}

MonitorLookup GtkShell::current_monitor(std::string_view label) {
    return run_on_main([&]() -> MonitorLookup {
        Window* w = find(label);
        if (!w) return std::nullopt;
        GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w->window));
        if (!gdk_window) return std::nullopt;
        GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(gdk_window), gdk_window);
        // There are two kinds of empty result: nullopt above for an unknown or unrealized window,
        // and an empty monitor here for a window that is on none.
        if (!monitor) return std::optional<Monitor>{};
        GdkRectangle geometry{};
        gdk_monitor_get_geometry(monitor, &geometry);
        // GDK reports logical pixels, so a monitor of 1920x1080 at scale 2 is returned as
        // 3840x2160.
        const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
        const char* model = gdk_monitor_get_model(monitor);
        return std::optional<Monitor>{Monitor{
            .name = model ? model : "",
            .position = {geometry.x * scale, geometry.y * scale},
            .size = {static_cast<std::uint32_t>(std::max(0, geometry.width)) * static_cast<std::uint32_t>(scale),
                     static_cast<std::uint32_t>(std::max(0, geometry.height)) * static_cast<std::uint32_t>(scale)},
            .scale_factor = static_cast<double>(scale),
        }};
    });
}

bool GtkShell::show(std::string_view label) {
    return run_on_main([&] {
        Window* w = find(label);
        if (!w) return false;
        gtk_widget_show(GTK_WIDGET(w->window));
        if (w->pending_move) {
            // GTK applies a position set while hidden only at the first map,
            // and window managers may push a newly mapped window on screen:
            // repeat the move once the window is mapped.
            const int scale = scale_of(w->window);
            // move() stores a logical position times the scale, so this division is exact as long
            // as the scale is unchanged: -6 at scale 2 gives -3.
            gtk_window_move(w->window, w->pending_move->x / scale, w->pending_move->y / scale);
        }
        return true;
    });
}

bool GtkShell::hide(std::string_view label) {
    return run_on_main([&] {
        Window* w = find(label);
        if (!w) return false;
        gtk_widget_hide(GTK_WIDGET(w->window));
        return true;
    });
}

bool GtkShell::minimize(std::string_view label) {
    return run_on_main([&] {
        Window* w = find(label);
        if (!w) return false;
        // Set before the request, because the state handler would otherwise undo the minimize of a
        // window whose minimizable flag is off.
        w->program_minimize = true;
        gtk_window_iconify(w->window);
        return true;
    });
}

bool GtkShell::unminimize(std::string_view label) {
    return run_on_main([&] {
        Window* w = find(label);
        if (!w) return false;
        // program_minimize is left alone here; the state handler clears it once the window is
        // really restored.
        gtk_window_deiconify(w->window);
        return true;
    });
}

bool GtkShell::focus(std::string_view label) {
    return run_on_main([&] {
        Window* w = find(label);
        if (!w) return false;
        GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w->window));
        // A hidden or unrealized window cannot take the focus, so the caller is told false instead
        // of sending a request without effect.
        if (!gdk_window || !gtk_widget_get_visible(GTK_WIDGET(w->window))) return false;
        // A fresh server timestamp, so the window manager's focus-stealing
        // prevention does not take the request for a stale one.
        gdk_window_focus(gdk_window, gdk_x11_get_server_time(gdk_window));
        return true;
    });
}

bool GtkShell::move(std::string_view label, Position outer_top_left) {
    return run_on_main([&] {
        Window* w = find(label);
        if (!w) return false;
        const int scale = scale_of(w->window);
        // GDK works in logical pixels; floor division keeps negative positions right.
        auto to_logical = [scale](std::int32_t physical) {
            // At scale 2, -5 becomes -3, where integer division would give -2 and shift the window
            // towards zero.
            return static_cast<int>(std::floor(static_cast<double>(physical) / scale));
        };
        gtk_window_move(w->window, to_logical(outer_top_left.x), to_logical(outer_top_left.y));
        // The target is stored as rounded, not as asked for: 101 at scale 2 is logical 50 and is
        // stored as 100. The frame can never report 101 at that scale, so a raw target would stay
        // pending.
        w->pending_move = Position{to_logical(outer_top_left.x) * scale, to_logical(outer_top_left.y) * scale};
        // If the frame is already in place there may be no configure-event to clear the target, so
        // it is cleared here.
        if (auto frame = frame_extents(w->window); frame && frame->x * scale == w->pending_move->x &&
                                                   frame->y * scale == w->pending_move->y) {
            w->pending_move.reset();
        }
        return true;
    });
}

bool GtkShell::set_always_on_top(std::string_view label, bool on) {
    return run_on_main([&] {
        Window* w = find(label);
        if (!w) return false;
        gtk_window_set_keep_above(w->window, on);
        return true;
    });
}

bool GtkShell::set_minimizable(std::string_view label, bool on) {
    return run_on_main([&] {
        Window* w = find(label);
        if (!w) return false;
        // Stored as well as applied, because the realize and window-state handlers read the flag
        // later.
        w->minimizable = on;
        apply_wm_functions(w->window, *w->settings, on);
        return true;
    });
}

bool GtkShell::emit(std::string_view event, std::string payload_json) {
    post_to_main([this, name = std::string(event), payload = std::move(payload_json)] {
        if (hooks_.broadcast) hooks_.broadcast(name, payload);
    });
    // True says only that the event was handed over; from another thread the broadcast may still
    // be waiting.
    return true;
}

bool GtkShell::open_uri(const std::string& uri) {
    return run_on_main([&] {
        GError* raw_error = nullptr;
        const bool opened = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw_error) != FALSE;
        // Takes ownership of the error, if there is one, so it is freed on return; the caller
        // learns only success or failure.
        GErrorPtr error(raw_error);
        return opened;
    });
}

void GtkShell::request_exit(int code) {
    post_to_main([this, code] {
        // Stored before the main loop is told to quit, so the code is already there when
        // gtk_main() returns.
        exit_code_ = code;
        gtk_main_quit();
    });
}

bool GtkShell::set_inner_size(std::string_view label, int width, int height) {
    return run_on_main([&] {
        Window* w = find(label);
        // gtk_window_resize() accepts only positive sizes, so zero and negative ones are refused
        // along with unknown labels.
        if (!w || width <= 0 || height <= 0) return false;
        // The pin has to move first: the old equal minimum and maximum would hold the window at
        // its former size.
        if (!w->settings->resizable) pin_size(w->window, width, height);
        gtk_window_resize(w->window, width, height);
        return true;
    });
}

bool GtkShell::begin_move_drag(std::string_view label) {
    return run_on_main([&] {
        Window* w = find(label);
        // A button of 0 means the page has had no press yet, so there is nothing for a drag to
        // continue.
        if (!w || w->press_button == 0) return false;
        GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w->window));
        if (!gdk_window) return false;
        GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk_window));
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        if (!pointer) return false;
        int x = 0;
        int y = 0;
        // These are root window coordinates, as gtk_window_begin_move_drag() expects, not
        // positions inside the page.
        gdk_device_get_position(pointer, nullptr, &x, &y);
        // From here the user decides the position; a target left pending would make
        // outer_position() report a place the window has left.
        w->pending_move.reset();
        gtk_window_begin_move_drag(w->window, static_cast<gint>(w->press_button), x, y, w->press_time);
        return true;
    });
}

}  // namespace ixel::gtk
