#pragma once
// Owning smart pointers for GLib/GObject values, so no raw owning pointer
// leaves the function that created it.
#include <glib-object.h>

#include <memory>

namespace ixel::gtk {

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object) g_object_unref(object);
    }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes ownership of a full reference (a *_new() result or a g_object_ref()).
template <typename T>
GObjectPtr<T> adopt(T* object) {
    return GObjectPtr<T>(object);
}

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct GErrorFree {
    void operator()(GError* error) const {
        if (error) g_error_free(error);
    }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GVariantUnref {
    void operator()(GVariant* variant) const {
        if (variant) g_variant_unref(variant);
    }
};
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

struct GSourceUnref {
    void operator()(GSource* source) const {
        if (source) g_source_unref(source);
    }
};
using GSourcePtr = std::unique_ptr<GSource, GSourceUnref>;

}  // namespace ixel::gtk
