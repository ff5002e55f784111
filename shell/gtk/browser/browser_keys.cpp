#include "browser/browser_keys.hpp"

#include <array>

#include "glib/gobject_ptr.hpp"
#include "ixel/browser_keys.hpp"

namespace ixel::gtk {
namespace {

void zoom(WebKitWebView* view, BrowserKeyAction action) {
    webkit_web_view_set_zoom_level(view, zoom_after(action, webkit_web_view_get_zoom_level(view)));
}

struct KeyActionRunner {
    BrowserKeyAction action;
    void (*run)(WebKitWebView*, BrowserKeyAction);
};

constexpr std::array kRunners{
    KeyActionRunner{BrowserKeyAction::reload, [](WebKitWebView* view, BrowserKeyAction) { webkit_web_view_reload(view); }},
    KeyActionRunner{BrowserKeyAction::reload_bypassing_cache,
                    [](WebKitWebView* view, BrowserKeyAction) { webkit_web_view_reload_bypass_cache(view); }},
    KeyActionRunner{BrowserKeyAction::zoom_in, zoom},
    KeyActionRunner{BrowserKeyAction::zoom_out, zoom},
    KeyActionRunner{BrowserKeyAction::zoom_reset, zoom},
};

void act(WebKitWebView* view, BrowserKeyAction action) {
    for (const auto& runner : kRunners) {
        if (runner.action == action) runner.run(view, action);
    }
}

// The view first sends every key to its page and, when the page did not
// handle it, emits the key again; only then does this handler see it, since
// it runs after the view's own.
gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer) {
    const GCharPtr key(g_ascii_strdown(gdk_keyval_name(gdk_keyval_to_lower(event->keyval)) ?: "", -1));
    const auto action = browser_key_action(KeyChord{.key = key.get(),
                                                    .ctrl = (event->state & GDK_CONTROL_MASK) != 0,
                                                    .shift = (event->state & GDK_SHIFT_MASK) != 0,
                                                    .alt = (event->state & GDK_MOD1_MASK) != 0});
    if (!action) return FALSE;
    act(WEBKIT_WEB_VIEW(widget), *action);
    return TRUE;
}

}  // namespace

void act_on_browser_keys(WebKitWebView* view) {
    g_signal_connect_after(view, "key-press-event", G_CALLBACK(on_key_press), nullptr);
}

}  // namespace ixel::gtk
