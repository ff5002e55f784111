/*
 * Tells whether the caller owns GLib's default main context, and hands closures over to that
 * context.
 */
#include "glib/main_thread.hpp"

#include <glib.h>

#include <memory>

namespace ixel::gtk {

bool on_main_thread() {
    return g_main_context_is_owner(g_main_context_default()) != FALSE;
}

void post_to_main(std::function<void()> work) {
    // Boxed on the heap because queued work outlives this call; the destroy notify frees it after
    // its single run.
    auto* boxed = new std::function<void()>(std::move(work));
    g_main_context_invoke_full(
        g_main_context_default(), G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace ixel::gtk
