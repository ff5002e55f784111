#pragma once
// The shell's record of one window, shared by the files that implement
// WindowTable: window_table.cpp (the table and the actions), window_creation.cpp
// (creation and the window's signal handlers) and geometry.cpp
// (geometry, monitor and scale-factor reads).
#include <optional>
#include <string>

#include "window/window_table.hpp"
#include "glib/main_thread.hpp"
#include "glib/timeout.hpp"

namespace ixel::gtk {

struct WindowTable::Window {
    WindowTable* shell = nullptr;
    std::string label;
    const WindowSettings* settings = nullptr;
    GtkWindow* window = nullptr;    // a toplevel: GTK holds it until destroyed
    WebKitWebView* view = nullptr;  // owned by `window`
    bool minimizable = true;
    bool program_minimize = false;  // a minimize the program itself asked for
    int last_width = -1;
    int last_height = -1;
    // Where the program last moved the outer frame, until the window
    // manager has put it there: GTK's own position lags a move.
    std::optional<Position> pending_move;
    // Where the window manager last put the window (logical pixels), and
    // the wait for its move to end (monitor_watch.cpp).
    std::optional<GdkPoint> last_origin;
    SourceId move_end;
    // What the desktop's frame adds to the window's size, logical pixels,
    // once known; kept for the window while it is hidden and unframed.
    std::optional<GdkPoint> frame_border;
    // The last pointer press on the page, for a drag the page asks for.
    guint press_button = 0;
    guint32 press_time = GDK_CURRENT_TIME;

    GdkWindow* gdk_window() const { return gtk_widget_get_window(GTK_WIDGET(window)); }
    // GDK's integer scale factor of the window, 1 when unknown.
    int scale() const;
    // The outer frame in logical pixels; nullopt before the window is realized.
    std::optional<GdkRectangle> frame() const;
    // Forgets the pending move once the frame stands where it was asked for.
    void settle_pending_move();
    // After a configure event: notes a changed frame border (sending
    // `framed`) and a changed position (sending `moved` once the move has
    // ended: no pointer button down for a moment).
    void note_configure(const GdkEventConfigure& event);
    // Tells the window manager which of move, resize, minimize, maximize
    // and close it offers for the window.
    void apply_wm_functions() const;

    // Connect the handlers below to the window's signals, and to the view's
    // once it exists.
    void connect_window_signals();
    void connect_view_signals();

    // Signal handlers; `data` is the Window.
    static void on_realize(GtkWidget* widget, gpointer data);
    static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer data);
    static gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer data);
    static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer data);
    static void on_destroy(GtkWidget* widget, gpointer data);
    static gboolean on_button_press(GtkWidget* widget, GdkEventButton* event, gpointer data);
    static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                          gpointer data);
    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer data);
};

// Fixes the window's size with equal minimum and maximum hints.
void pin_size(GtkWindow* window, int width, int height);

// Runs `work` on the window labelled `label`, on the main thread; a value
// of the work's result type (false, nullopt) when there is no such window.
template <typename Work>
auto WindowTable::with_window(std::string_view label, Work&& work) const {
    using Result = std::invoke_result_t<Work&, Window&>;
    return run_on_main([&]() -> Result {
        Window* w = find(label);
        if (!w) return Result{};
        return work(*w);
    });
}

}  // namespace ixel::gtk
