#pragma once
// The window table on GTK 3 + WebKitGTK, which implements the Shell: one
// GtkWindow with one WebKitWebView per window setting, found by label. Geometry crosses the
// interface in physical pixels (GDK's logical pixels times the scale factor).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glib/gobject_ptr.hpp"
#include "glib/timeout.hpp"
#include "ixel/result.hpp"
#include "ixel/settings.hpp"
#include "ixel/shell.hpp"
#include "ixel/window_geometry.hpp"
#include "web/pages.hpp"

namespace ixel::gtk {

// The primary monitor's top-left corner (the first monitor's when none is
// primary), logical pixels; (0, 0) without a monitor.
GdkPoint primary_origin();

// A window event, on the main thread; returns true to cancel a close request.
using WindowEventHandler = std::function<bool(std::string_view label, WindowEvent event)>;

class WindowTable final : public Shell, public WindowGeometry {
public:
    // Every new web view is handed to `pages` before its page loads, and
    // emitted events go there.
    WindowTable(const AppSettings& settings, Pages& pages);
    ~WindowTable() override;
    WindowTable(const WindowTable&) = delete;
    WindowTable& operator=(const WindowTable&) = delete;

    // The application's handler of window events, once it exists; until
    // then windows close and resize without telling anyone.
    void set_window_event_handler(WindowEventHandler handler) { on_window_event_ = std::move(handler); }

    // Told about every new window's view before its page loads.
    using ViewWatcher = std::function<void(std::string_view label, WebKitWebView* view)>;
    void set_view_watcher(ViewWatcher watcher) { watch_view_ = std::move(watcher); }

    // Before the engine is started: shows each window created at start that
    // has a still first frame (the bubble) with its still, so the window
    // manager maps it while the engine starts; paint_early_stills, once the
    // engine has started, paints the stills without waiting for the rest of
    // start-up (at most a tenth of a second). create_window finishes these
    // windows.
    void show_stills_early();
    void paint_early_stills();

    // The engine's context for every view; given once, before create_window.
    void use_web_context(WebKitWebContext* context) { context_ = adopt(WEBKIT_WEB_CONTEXT(g_object_ref(context))); }

    // Creates one window from its settings (or finishes one shown early)
    // and starts loading its page; fails when the window cannot be created.
    Result<void> create_window(const WindowSettings& window);

    // Main-thread accessors for the other shell parts.
    GtkWindow* window(std::string_view label) const;
    WebKitWebView* web_view(std::string_view label) const;
    // The origin of the page a window was created with (kLocalOrigin for
    // local pages, the dashboard URL's origin for the panel).
    std::optional<std::string> creation_origin(WebKitWebView* view) const;
    int exit_code() const { return exit_code_; }

    // WindowGeometry, physical pixels. Every scale factor the shell applies
    // comes from scale_of.
    std::vector<std::string> labels() const override;
    std::optional<bool> minimizable(std::string_view label) const override;
    int scale_of(std::string_view label) const override;
    std::optional<Position> inner_position(std::string_view label) const override;
    std::optional<Size> inner_size(std::string_view label) const override;
    std::optional<Bounds> view_bounds(std::string_view label) const override;
    std::optional<std::optional<MonitorDetails>> monitor_details(std::string_view label) const override;
    std::optional<MonitorDetails> primary_monitor() const override;
    std::vector<MonitorDetails> monitors() const override;
    std::optional<MonitorDetails> monitor_at(Position point) const override;
    std::optional<Position> cursor_position() const override;
    bool set_inner_size(std::string_view label, int width, int height) override;
    bool begin_move_drag(std::string_view label) override;

    // Shell
    bool has_window(std::string_view label) override;
    std::optional<bool> is_visible(std::string_view label) override;
    std::optional<bool> is_minimized(std::string_view label) override;
    std::optional<bool> is_maximized(std::string_view label) override;
    std::optional<Position> outer_position(std::string_view label) override;
    std::optional<Size> outer_size(std::string_view label) override;
    std::optional<double> scale_factor(std::string_view label) override;
    MonitorLookup current_monitor(std::string_view label) override;
    std::vector<Monitor> monitor_layout() override;
    bool show(std::string_view label) override;
    bool hide(std::string_view label) override;
    bool minimize(std::string_view label) override;
    bool unminimize(std::string_view label) override;
    bool focus(std::string_view label) override;
    bool move(std::string_view label, Position outer_top_left) override;
    bool set_always_on_top(std::string_view label, bool on) override;
    bool set_minimizable(std::string_view label, bool on) override;
    bool emit(std::string_view event, nlohmann::json payload) override;
    bool open_uri(const std::string& uri) override;
    void request_exit(int code) override;

    // Puts `bar` (a GtkMenuBar) above the window's web view in place of the
    // bar there before, which is destroyed; nullptr only removes that one.
    // The shell takes its own reference. False for an unknown label.
    bool set_menu_bar(std::string_view label, GtkWidget* bar);

    // Destroys every window (exit clean-up); their engine processes end.
    void destroy_windows();

private:
    struct Window;
    Window* find(std::string_view label) const;
    template <typename Work>
    auto with_window(std::string_view label, Work&& work) const;
    void forget(GtkWindow* window);
    Result<Window*> open_window(const WindowSettings& settings);
    // The view whose engine process a new window's page shares: local pages
    // share one, a remote page shares with none.
    WebKitWebView* related_view(const WindowSettings& settings) const;

    // Sends `monitors_changed` for every window once the monitors have
    // changed (coalesced in one idle call).
    void watch_monitors();
    void unwatch_monitors();
    static void on_monitors_changed(GdkScreen* screen, gpointer data);

    const AppSettings& settings_;
    gulong monitors_handler_ = 0;
    SourceId monitors_idle_;
    GObjectPtr<WebKitWebContext> context_;
    Pages& pages_;
    WindowEventHandler on_window_event_;
    ViewWatcher watch_view_;
    std::map<std::string, std::unique_ptr<Window>, std::less<>> windows_;
    int exit_code_ = 0;
};

}  // namespace ixel::gtk
