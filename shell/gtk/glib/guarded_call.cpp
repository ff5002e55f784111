#include "glib/guarded_call.hpp"

#include <cstdio>

namespace ixel::gtk {

void warn_failed(std::string_view where, std::string_view what) {
    std::fprintf(stderr, "ixel-desktop: warning: %.*s failed: %.*s\n", static_cast<int>(where.size()), where.data(),
                 static_cast<int>(what.size()), what.data());
}

}  // namespace ixel::gtk
