#include "desktop/autostart.hpp"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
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
Result<std::string> file_name(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        !g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) {
        return fail("'", name, "' cannot name a start-at-log-in entry");
    }
    return name + ".desktop";
}

std::string autostart_dir() {
    GCharPtr dir(g_build_filename(g_get_user_config_dir(), "autostart", nullptr));
    return dir.get();
}

// The autostart folder, created (mode 0700) when missing.
Result<std::string> made_autostart_dir() {
    std::string dir = autostart_dir();
    if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) {
        return fail("cannot create the folder ", dir, ": ", g_strerror(errno));
    }
    return dir;
}

// A boolean key that is present and well-formed, else nullopt. Why it is
// not (missing, or not a boolean) makes no difference to the caller, so the
// GError is only freed.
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

Result<void> write_entry(const std::string& path, GKeyFile* file) {
    gsize length = 0;
    // Serialising a key file in memory cannot fail (GLib never sets the
    // error), so no GError is asked for.
    GCharPtr data(g_key_file_to_data(file, &length, nullptr));
    if (!data) return fail("cannot write ", path, ": the entry could not be put into text");
    // Written to a temporary file and renamed over the entry: a reader never
    // sees half an entry, and a symbolic link in the entry's place is
    // replaced rather than followed.
    GError* raw = nullptr;
    const gboolean done = g_file_set_contents_full(path.c_str(), data.get(), static_cast<gssize>(length),
                                                   G_FILE_SET_CONTENTS_CONSISTENT, 0644, &raw);
    GErrorPtr error(raw);
    if (!done) return fail("cannot write ", path, ": ", error ? error->message : "unknown error");
    return {};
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

    // An entry that cannot be read answers "not known" (nullopt); the query
    // has no room for the reason, so the GError is not asked for.
    KeyFilePtr file(g_key_file_new());
    if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, nullptr)) return std::nullopt;
    if (!g_key_file_has_group(file.get(), kGroup)) return false;
    if (boolean_key(file.get(), G_KEY_FILE_DESKTOP_KEY_HIDDEN) == true) return false;
    if (boolean_key(file.get(), kEnabledKey) == false) return false;
    return true;
}

Result<void> Autostart::enable() const {
    IXEL_TRY(file_name(name_));
    if (executable_.empty()) return fail("the program's path is not known");
    if (!g_utf8_validate(executable_.data(), static_cast<gssize>(executable_.size()), nullptr)) {
        return fail("the program's path ", executable_, " is not UTF-8 text");
    }
    IXEL_TRY(made_autostart_dir());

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
Result<void> Autostart::disable() const {
    auto file = file_name(name_);
    if (!file) return std::move(file).error();
    const std::string path = entry_path();
    if (system_entry_exists(*file)) {
        IXEL_TRY(made_autostart_dir());
        KeyFilePtr entry(g_key_file_new());
        g_key_file_set_string(entry.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_TYPE, G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
        g_key_file_set_string(entry.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_NAME, name_.c_str());
        g_key_file_set_boolean(entry.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_HIDDEN, TRUE);
        return write_entry(path, entry.get());
    }
    if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS) && !g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK)) {
        return {};
    }
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR) && !g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK)) {
        return fail("cannot remove ", path, ": it is a folder");
    }
    if (g_unlink(path.c_str()) != 0) return fail("cannot remove ", path, ": ", g_strerror(errno));
    return {};
}

}  // namespace ixel::gtk
