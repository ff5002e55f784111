// Creating a window: the toplevel from its settings, its web view, its size
// and position, and the handlers of their signals. A window that shows a
// still first frame may be opened before the engine starts and get its view
// later.
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "window/window_record.hpp"
#include "browser/navigation_facts.hpp"
#include "ixel/access.hpp"
#include "ixel/open_url.hpp"
#include "window/see_through.hpp"

namespace ixel::gtk {
namespace {

int logical(double length) { return static_cast<int>(std::lround(length)); }

GObjectPtr<GdkPixbuf> icon_pixbuf(const AppSettings& settings) {
    // The pixel data is static, so the pixbuf may point at it without a copy.
    return adopt(gdk_pixbuf_new_from_data(settings.window_icon.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                          static_cast<int>(kWindowIconSide), static_cast<int>(kWindowIconSide),
                                          static_cast<int>(kWindowIconSide) * 4, nullptr, nullptr));
}

// Title, role, decorations, stacking, taskbar, focus, icon and visual.
void apply_window_settings(GtkWindow* window, const WindowSettings& settings, const AppSettings& app) {
    GtkWidget* widget = GTK_WIDGET(window);
    const std::string title(settings.title);
    const std::string role(settings.label);
    gtk_window_set_title(window, title.c_str());
    gtk_window_set_role(window, role.c_str());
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
    if (auto icon = icon_pixbuf(app)) gtk_window_set_icon(window, icon.get());

    if (settings.transparent) make_see_through(widget);
}

// X11 has no native shadow of its own: compositors that draw shadows read
// the hint _COMPTON_SHADOW (0: none, 1: one) from the window.
void apply_shadow_hint(GdkWindow* gdk_window, bool shadow) {
    if (!gdk_window) return;
    const gulong value = shadow ? 1 : 0;  // format 32 is passed as longs
    gdk_property_change(gdk_window, gdk_atom_intern_static_string("_COMPTON_SHADOW"),
                        gdk_atom_intern_static_string("CARDINAL"), 32, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<const guchar*>(&value), 1);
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

// The web view of a new window, with its own user content manager (the
// bridge tells windows apart by it); nullptr when the engine refuses.
WebKitWebView* make_web_view(const WindowSettings& settings, WebKitWebContext* context, WebKitWebView* related) {
    auto content_manager = adopt(webkit_user_content_manager_new());
    auto policies = adopt(webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
    auto view_settings = make_view_settings(settings);
    GtkWidget* widget =
        related ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings", view_settings.get(),
                                          "user-content-manager", content_manager.get(), "website-policies",
                                          policies.get(), nullptr))
                : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings",
                                          view_settings.get(), "user-content-manager", content_manager.get(),
                                          "website-policies", policies.get(), nullptr));
    if (!widget) return nullptr;
    auto* view = WEBKIT_WEB_VIEW(widget);
    if (settings.transparent) {
        // There is no construction property for the background colour; set
        // here, before the view is shown or loads anything, it reaches the
        // engine with the page's creation, before any frame is painted.
        const GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(view, &clear);
    }
    return view;
}

// The initial size, the size limits and the initial position.
void apply_size_and_position(GtkWindow* window, const WindowSettings& settings) {
    const int width = logical(settings.size.width);
    const int height = logical(settings.size.height);
    gtk_window_set_default_size(window, width, height);
    if (!settings.resizable) {
        // GTK's own fixed-size mode sizes the window to its content's natural
        // size and never shrinks it again; pinning the size with equal
        // minimum and maximum hints keeps the user out and lets the program
        // resize it.
        pin_size(window, width, height);
    } else if (settings.min_size) {
        GdkGeometry hints{};
        hints.min_width = logical(settings.min_size->width);
        hints.min_height = logical(settings.min_size->height);
        gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    if (settings.position) {
        // Positions count from the primary monitor's top-left corner, which
        // need not be the screen's.
        const GdkPoint origin = primary_origin();
        gtk_window_move(window, origin.x + logical(settings.position->x), origin.y + logical(settings.position->y));
    }
}

}  // namespace

void pin_size(GtkWindow* window, int width, int height) {
    GdkGeometry hints{};
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    gtk_window_set_geometry_hints(window, nullptr, &hints, static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

// The toplevel alone, realized, in the window table; holding its still
// when it is to be seen.
Result<WindowTable::Window*> WindowTable::open_window(const WindowSettings& settings) {
    auto record = std::make_unique<Window>();
    Window& w = *record;
    w.shell = this;
    w.label = std::string(settings.label);
    w.settings = &settings;
    w.minimizable = settings.minimizable;

    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!widget) return fail("cannot create the window '", w.label, "'");
    w.window = GTK_WINDOW(widget);
    apply_window_settings(w.window, settings, settings_);
    apply_size_and_position(w.window, settings);
    w.connect_window_signals();
    windows_.emplace(w.label, std::move(record));
    gtk_widget_realize(widget);
    if (settings.transparent && settings.visible) hold_still(widget, settings.first_frame, settings.size);
    return &w;
}

void WindowTable::show_stills_early() {
    for (const WindowSettings& settings : settings_.windows) {
        if (!settings.created_at_start || !settings.visible || !settings.transparent || !settings.first_frame) continue;
        // A window that cannot be opened now fails again, reported, in create_window.
        if (auto opened = open_window(settings)) gtk_widget_show(GTK_WIDGET((*opened)->window));
    }
}

void WindowTable::paint_early_stills() {
    std::vector<GtkWidget*> early;
    for (const auto& [label, w] : windows_) {
        if (!w->view) early.push_back(GTK_WIDGET(w->window));
    }
    wait_until_stills_drawn(early, std::chrono::milliseconds(100));
}

Result<void> WindowTable::create_window(const WindowSettings& settings) {
    Window* opened = find(settings.label);
    if (opened && opened->view) {
        return fail("a window labelled '", std::string(settings.label), "' already exists");
    }
    if (!context_) return fail("the web engine is not started");
    if (!opened) {
        auto created = open_window(settings);
        if (!created) return std::move(created).error();
        opened = *created;
    }
    Window& w = *opened;
    GtkWidget* widget = GTK_WIDGET(w.window);

    w.view = make_web_view(settings, context_.get(), related_view(settings));
    if (!w.view) {
        const std::string label = w.label;
        gtk_widget_destroy(widget);  // forgets the record
        return fail("cannot create the web view of '", label, "'");
    }
    gtk_container_add(GTK_CONTAINER(w.window), GTK_WIDGET(w.view));
    w.connect_view_signals();
    gtk_widget_show(GTK_WIDGET(w.view));
    pages_.attach(w.label, w.view);
    if (watch_view_) watch_view_(w.label, w.view);
    if (settings.transparent && settings.visible) reveal_after_first_frame(widget, w.view);
    load_by_program(w.view, page_url(settings.page).c_str());
    if (settings.visible) gtk_widget_show(widget);
    return {};
}

WebKitWebView* WindowTable::related_view(const WindowSettings& settings) const {
    if (settings.page.kind != PageSource::Kind::local) return nullptr;
    WebKitWebView* related = nullptr;
    for (const auto& [label, other] : windows_) {
        if (other->settings->page.kind == PageSource::Kind::local && other->view) related = other->view;
    }
    return related;
}

void WindowTable::Window::connect_window_signals() {
    GtkWidget* widget = GTK_WIDGET(window);
    g_signal_connect(widget, "realize", G_CALLBACK(on_realize), this);
    g_signal_connect(widget, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(widget, "window-state-event", G_CALLBACK(on_window_state), this);
    g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), this);
}

void WindowTable::Window::connect_view_signals() {
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
}

void WindowTable::Window::on_realize(GtkWidget*, gpointer data) {
    auto* w = static_cast<Window*>(data);
    w->apply_wm_functions();
    apply_shadow_hint(w->gdk_window(), w->settings->shadow);
}

gboolean WindowTable::Window::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    auto* w = static_cast<Window*>(data);
    w->settle_pending_move();
    w->note_configure(*event);
    if (event->width != w->last_width || event->height != w->last_height) {
        const bool first = w->last_width < 0;
        w->last_width = event->width;
        w->last_height = event->height;
        if (!first && w->shell->on_window_event_) w->shell->on_window_event_(w->label, WindowEvent::resized);
    }
    return FALSE;
}

gboolean WindowTable::Window::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* w = static_cast<Window*>(data);
    if (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
        const bool iconified = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
        if (iconified && !w->minimizable && !w->program_minimize) {
            // Window managers that ignore the function hints still minimize
            // on request: undo it at once.
            gtk_window_deiconify(w->window);
        }
        if (!iconified) w->program_minimize = false;
    }
    return FALSE;
}

gboolean WindowTable::Window::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* w = static_cast<Window*>(data);
    if (!w->shell->on_window_event_) return FALSE;
    return w->shell->on_window_event_(w->label, WindowEvent::close_requested);
}

void WindowTable::Window::on_destroy(GtkWidget* widget, gpointer data) {
    static_cast<Window*>(data)->shell->forget(GTK_WINDOW(widget));
}

gboolean WindowTable::Window::on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* w = static_cast<Window*>(data);
    w->press_button = event->button;
    w->press_time = event->time;
    return FALSE;
}

// A crashed or killed engine process would leave the window blank: load the
// window's own page again.
void WindowTable::Window::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                                 gpointer data) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    load_by_program(view, page_url(static_cast<Window*>(data)->settings->page).c_str());
}

// Links that ask for a new window open in the user's browser instead.
gboolean WindowTable::Window::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                            WebKitPolicyDecisionType type, gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string target = uri ? uri : "";
    if (is_openable_web_url(target)) static_cast<Window*>(data)->shell->open_uri(target);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

}  // namespace ixel::gtk
