#pragma once
// A GLib main-loop source owned by its holder: removed when the holder
// re-arms it, cancels it or goes away, so its callback never outlives the
// data it was given.
#include <glib.h>

namespace ixel::gtk {

class SourceId {
public:
    SourceId() = default;
    ~SourceId() { cancel(); }
    SourceId(const SourceId&) = delete;
    SourceId& operator=(const SourceId&) = delete;

    // Takes over a source id (from g_timeout_add or g_idle_add), removing
    // the one held before.
    void hold(guint id) {
        cancel();
        id_ = id;
    }
    // The source has run and removed itself (its callback returned
    // G_SOURCE_REMOVE): forget it without removing it.
    void ran() { id_ = 0; }
    void cancel() {
        if (id_ != 0) g_source_remove(id_);
        id_ = 0;
    }
    bool held() const { return id_ != 0; }

private:
    guint id_ = 0;
};

}  // namespace ixel::gtk
