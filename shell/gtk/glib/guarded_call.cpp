/*
 * Builds the one-line warning that call_guarded() sends when a handler throws.
 */
#include "glib/guarded_call.hpp"

#include <string>

#include "ixel/warning.hpp"

namespace ixel::gtk {

void warn_failed(std::string_view where, std::string_view what) {
    warn(std::string(where) + " failed: " + std::string(what));
}

}  // namespace ixel::gtk
