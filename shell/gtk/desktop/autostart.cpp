#include "desktop/autostart.hpp"

#include <glib.h>
#include <glib/gstdio.h>

#include <memory>
#include <utility>

#include "desktop/desktop_entry.hpp"
#include "glib/gobject_ptr.hpp"

namespace ixel::gtk {
namespace {

constexpr const char* kGroup = G_KEY_FILE_DESKTOP_GROUP;
constexpr const char* kEnabledKey = "X-GNOME-Autostart-enabled";

struct KeyFileFree {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFilePtr = std::unique_ptr<GKeyFile, KeyFileFree>;

// The entry's file name: the product name plus ".desktop". A name that could
// leave the autostart folder is refused.
std::optional<std::string> file_name(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        !g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) {
        return std::nullopt;
    }
    return name + ".desktop";
}

std::string autostart_dir() {
    GCharPtr dir(g_build_filename(g_get_user_config_dir(), "autostart", nullptr));
    return dir.get();
}

// A boolean key that is present and well-formed, else nullopt.
std::optional<bool> boolean_key(GKeyFile* file, const char* key) {
    GError* raw = nullptr;
    const gboolean value = g_key_file_get_boolean(file, kGroup, key, &raw);
    GErrorPtr error(raw);
    if (error) return std::nullopt;
    return value != FALSE;
}

// Whether one of the system-wide configuration folders carries an entry of
// the same file name: a user entry then has to mark it Hidden to switch it off.
bool system_entry_exists(const std::string& file) {
    for (const gchar* const* dir = g_get_system_config_dirs(); dir && *dir; ++dir) {
        GCharPtr path(g_build_filename(*dir, "autostart", file.c_str(), nullptr));
        if (g_file_test(path.get(), G_FILE_TEST_IS_REGULAR)) return true;
    }
    return false;
}

bool write_entry(const std::string& path, GKeyFile* file) {
    gsize length = 0;
    GCharPtr data(g_key_file_to_data(file, &length, nullptr));
    if (!data) return false;
    // Written to a temporary file and renamed over the entry: a reader never
    // sees half an entry, and a symbolic link in the entry's place is
    // replaced rather than followed.
    GError* raw = nullptr;
    const gboolean done = g_file_set_contents_full(path.c_str(), data.get(), static_cast<gssize>(length),
                                                   G_FILE_SET_CONTENTS_CONSISTENT, 0644, &raw);
    GErrorPtr error(raw);
    return done != FALSE;
}

}  // namespace

Autostart::Autostart(std::string name, std::string executable)
    : name_(std::move(name)), executable_(std::move(executable)) {}

std::string Autostart::entry_path() const {
    auto file = file_name(name_);
    GCharPtr path(g_build_filename(autostart_dir().c_str(), file ? file->c_str() : "", nullptr));
    return path.get();
}

std::optional<bool> Autostart::is_enabled() const {
    if (!file_name(name_)) return std::nullopt;
    const std::string path = entry_path();
    if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return false;

    KeyFilePtr file(g_key_file_new());
    GError* raw = nullptr;
    const gboolean loaded = g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, &raw);
    GErrorPtr error(raw);
    if (!loaded) return std::nullopt;
    if (!g_key_file_has_group(file.get(), kGroup)) return false;
    if (boolean_key(file.get(), G_KEY_FILE_DESKTOP_KEY_HIDDEN) == true) return false;
    if (boolean_key(file.get(), kEnabledKey) == false) return false;
    return true;
}

bool Autostart::enable() const {
    auto file = file_name(name_);
    if (!file || executable_.empty() ||
        !g_utf8_validate(executable_.data(), static_cast<gssize>(executable_.size()), nullptr)) {
        return false;
    }
    const std::string dir = autostart_dir();
    if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) return false;

    KeyFilePtr entry(g_key_file_new());
    g_key_file_set_string(entry.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_TYPE, G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
    g_key_file_set_string(entry.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_NAME, name_.c_str());
    // set_string adds the key file's own escaping on top of the Exec quoting.
    g_key_file_set_string(entry.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_EXEC,
                          desktop_exec_line({executable_}).c_str());
    g_key_file_set_boolean(entry.get(), kGroup, kEnabledKey, TRUE);
    return write_entry(entry_path(), entry.get());
}

// Switching off removes the user's entry. Only when a system-wide entry of
// the same name exists (which removal would uncover) is a user entry with
// Hidden=true written instead, as the autostart rules prescribe.
bool Autostart::disable() const {
    auto file = file_name(name_);
    if (!file) return false;
    const std::string path = entry_path();
    if (system_entry_exists(*file)) {
        if (g_mkdir_with_parents(autostart_dir().c_str(), 0700) != 0) return false;
        KeyFilePtr entry(g_key_file_new());
        g_key_file_set_string(entry.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_TYPE, G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
        g_key_file_set_string(entry.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_NAME, name_.c_str());
        g_key_file_set_boolean(entry.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_HIDDEN, TRUE);
        return write_entry(path, entry.get());
    }
    if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS) && !g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK)) {
        return true;
    }
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR) && !g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK)) {
        return false;
    }
    return g_unlink(path.c_str()) == 0;
}

std::optional<std::string> own_executable_path() {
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
