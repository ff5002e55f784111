#include "desktop/own_executable.hpp"

#include <glib.h>

#include <string_view>
#include <utility>

#include "glib/gobject_ptr.hpp"

namespace ixel::gtk {

std::optional<std::string> own_executable_path() {
    // Without a readable link there is no path to give; its reason changes
    // nothing for the callers, so no GError is asked for.
    GCharPtr target(g_file_read_link("/proc/self/exe", nullptr));
    if (!target) return std::nullopt;
    std::string path(target.get());
    // A program file replaced while running (a rebuild) reads as
    // "<path> (deleted)"; the new file at the old place is the one to start.
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() && path.ends_with(kDeleted)) {
        std::string original = path.substr(0, path.size() - kDeleted.size());
        if (g_file_test(original.c_str(), G_FILE_TEST_IS_EXECUTABLE)) path = std::move(original);
    }
    if (!g_path_is_absolute(path.c_str())) return std::nullopt;
    return path;
}

}  // namespace ixel::gtk
