#pragma once
// Path computations offered to pages: the well-known directories by the XDG
// base-directory and user-directory rules, and POSIX path arithmetic (join,
// normalize, resolve, dirname, basename, extname) with the same results as
// the usual JavaScript path helpers. Pure string work: nothing here touches
// the file system or reads the environment; callers pass those values in.
// Every input that holds a NUL byte is refused.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ixel::paths {

// A computed path, or why there is none.
struct PathResult {
    std::string path;   // when ok()
    std::string error;  // empty when ok()
    bool ok() const { return error.empty(); }

    static PathResult of(std::string path) { return {std::move(path), {}}; }
    static PathResult failure(std::string error) { return {{}, std::move(error)}; }
};

// The environment values the directory rules read. An empty text means the
// variable is unset; a relative value is treated as unset, as the base
// directory rules require.
struct XdgEnvironment {
    std::string home;         // $HOME (or the account's home directory)
    std::string config_home;  // $XDG_CONFIG_HOME
    std::string data_home;    // $XDG_DATA_HOME
    std::string cache_home;   // $XDG_CACHE_HOME
    std::string state_home;   // $XDG_STATE_HOME
    std::string runtime_dir;  // $XDG_RUNTIME_DIR
    std::string tmpdir;       // $TMPDIR
    // Contents of <config>/user-dirs.dirs; empty when the file is missing.
    std::string user_dirs;
};

// Names accepted by well_known_directory, in documentation order: home,
// config, data, cache, state, runtime, temp, desktop, documents, downloads,
// music, pictures, videos, templates, public, app-config, app-data,
// app-cache, app-log.
std::span<const std::string_view> well_known_directory_names();

// The directory called `name`; the app-* ones lie below the base directory
// named by `app_identifier`. With `below`, the relative path `below` inside
// that directory; it may not be absolute nor climb out with "..".
PathResult well_known_directory(const XdgEnvironment& env, std::string_view name, std::string_view app_identifier,
                                std::string_view below = {});

// The XDG user directory `key` ("DESKTOP", "DOWNLOAD", "PUBLICSHARE" ...) as
// configured in the text of a user-dirs.dirs file, if it is set there to
// "$HOME/..." or an absolute path.
std::optional<std::string> user_dir_entry(std::string_view user_dirs_text, std::string_view key, std::string_view home);

// "." for an empty path; collapses separators, "." and ".." segments; keeps
// a trailing separator.
PathResult normalize(std::string_view path);
// The pieces joined by "/" and normalized; "." when all are empty.
PathResult join(std::span<const std::string> pieces);
// Right to left until a piece is absolute, then `cwd` in front; normalized,
// without a trailing separator.
PathResult resolve(std::span<const std::string> pieces, std::string_view cwd);
PathResult dirname(std::string_view path);
// The last segment; with `suffix`, minus that suffix when the segment ends
// with it and is longer than it.
PathResult basename(std::string_view path, std::string_view suffix = {});
// From the last "." of the last segment on; "" when it has none or only a
// leading one.
PathResult extname(std::string_view path);
// std::nullopt when the path holds a NUL byte.
std::optional<bool> is_absolute(std::string_view path);

// The error text for an input that holds a NUL byte.
inline constexpr std::string_view kNulByteError = "the path contains a NUL byte";

}  // namespace ixel::paths
