#pragma once
// Path computations offered to pages: the well-known directories of the
// account, and path arithmetic (join, normalize, resolve, dirname, basename,
// extname) with the same results as the usual JavaScript path helpers, in
// either system's path style (ixel/path_style.hpp). Pure string work:
// nothing here touches the file system or reads the environment; callers
// pass those values in. Every input that holds a NUL byte is refused.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ixel/path_style.hpp"
#include "ixel/result.hpp"

namespace ixel::paths {

// Linux: the environment values the XDG base-directory and user-directory
// rules read. An empty text means the variable is unset; a relative value is
// treated as unset, as the base directory rules require.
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

// Windows: the account's known folders as the system reports them
// (SHGetKnownFolderPath with the FOLDERID named; the temporary folder from
// GetTempPathW). An empty or relative text means the folder is unknown.
struct KnownFolders {
    std::string profile;           // FOLDERID_Profile
    std::string roaming_app_data;  // FOLDERID_RoamingAppData
    std::string local_app_data;    // FOLDERID_LocalAppData
    std::string temp;              // GetTempPathW
    std::string desktop;           // FOLDERID_Desktop
    std::string documents;         // FOLDERID_Documents
    std::string downloads;         // FOLDERID_Downloads
    std::string music;             // FOLDERID_Music
    std::string pictures;          // FOLDERID_Pictures
    std::string videos;            // FOLDERID_Videos
    std::string templates;         // FOLDERID_Templates
    std::string public_folder;     // FOLDERID_Public
};

// The folder source of the system the program runs on.
#if defined(_WIN32)
using NativeFolders = KnownFolders;
#else
using NativeFolders = XdgEnvironment;
#endif

// Names accepted by well_known_directory, in documentation order: home,
// config, data, cache, state, runtime, temp, desktop, documents, downloads,
// music, pictures, videos, templates, public, app-config, app-data,
// app-cache, app-log.
std::span<const std::string_view> well_known_directory_names();

// The directory called `name`; the app-* ones lie below the base directory
// named by `app_identifier`. With `below`, the relative path `below` inside
// that directory; it may not be absolute nor climb out with "..".
// Linux form: by the XDG rules, in POSIX style.
Result<std::string> well_known_directory(const XdgEnvironment& env, std::string_view name,
                                         std::string_view app_identifier, std::string_view below = {});
// Windows form: from the known folders, in Windows style. config and data
// are the roaming application data folder, cache and state the local one;
// Windows has no runtime directory, so "runtime" fails.
Result<std::string> well_known_directory(const KnownFolders& folders, std::string_view name,
                                         std::string_view app_identifier, std::string_view below = {});

// The XDG user directory `key` ("DESKTOP", "DOWNLOAD", "PUBLICSHARE" ...) as
// configured in the text of a user-dirs.dirs file, if it is set there to
// "$HOME/..." or an absolute path.
std::optional<std::string> user_dir_entry(std::string_view user_dirs_text, std::string_view key, std::string_view home);

// "." for an empty path; collapses separators, "." and ".." segments; keeps
// a trailing separator. In Windows style the result uses "\" and keeps the
// root ("C:\", "C:" for a drive-relative path, "\\server\share\", "\").
Result<std::string> normalize(Style style, std::string_view path);
// The pieces joined by the separator and normalized; "." when all are empty.
Result<std::string> join(Style style, std::span<const std::string> pieces);
// Right to left until a piece is absolute, then `cwd` in front; normalized,
// without a trailing separator. In Windows style a root without a drive
// ("\a") takes the drive of the pieces to its left or of `cwd`, pieces on
// another drive than the one found are skipped, and a drive-relative piece
// ("D:a") on a drive other than the current directory's is taken from that
// drive's root.
Result<std::string> resolve(Style style, std::span<const std::string> pieces, std::string_view cwd);
// Everything before the last segment; the root when that is all there is.
Result<std::string> dirname(Style style, std::string_view path);
// The last segment; with `suffix`, minus that suffix when the segment ends
// with it and is longer than it.
Result<std::string> basename(Style style, std::string_view path, std::string_view suffix = {});
// From the last "." of the last segment on; "" when it has none or only a
// leading one.
Result<std::string> extname(Style style, std::string_view path);
// Whether the path begins at a root; std::nullopt when it holds a NUL byte.
std::optional<bool> is_absolute(Style style, std::string_view path);

// The error text for an input that holds a NUL byte.
inline constexpr std::string_view kNulByteError = "the path contains a NUL byte";

}  // namespace ixel::paths
