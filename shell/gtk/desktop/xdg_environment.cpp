/*
 * Gathers the home, XDG and temporary directory variables, then uses them to find and read the
 * user's folder settings file.
 */
#include "desktop/xdg_environment.hpp"

#include <glib.h>

#include <string>

#include "desktop/regular_file.hpp"

namespace ixel::gtk {
namespace {

constexpr std::size_t kMaxUserDirsFile = 64 * 1024;

// An unset variable and an empty one both come back as an empty string.
std::string environment(const char* name) {
    const char* value = g_getenv(name);
    return value ? value : "";
}

}  // namespace

paths::XdgEnvironment xdg_environment() {
    paths::XdgEnvironment env;
    // GLib falls back to the account database when HOME is unset.
    env.home = environment("HOME");
    if (env.home.empty()) env.home = g_get_home_dir();
    env.config_home = environment("XDG_CONFIG_HOME");
    env.data_home = environment("XDG_DATA_HOME");
    env.cache_home = environment("XDG_CACHE_HOME");
    env.state_home = environment("XDG_STATE_HOME");
    env.runtime_dir = environment("XDG_RUNTIME_DIR");
    env.tmpdir = environment("TMPDIR");
    // The lookup takes env, so the variables must be filled in before it; a failed read leaves
    // user_dirs empty.
    auto config = paths::well_known_directory(env, "config", "-");
    if (config) env.user_dirs = read_regular_file(*config + "/user-dirs.dirs", kMaxUserDirsFile).value_or("");
    return env;
}

}  // namespace ixel::gtk
