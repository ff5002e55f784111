// The account's well-known directories: one table of names, and where each
// system finds the folder behind a name (Linux: the XDG rules; Windows: the
// known folders).
#include <array>

#include "ixel/paths.hpp"
#include "path_syntax.hpp"

namespace ixel::paths {
namespace {

using syntax::has_nul;

// The folders that the names stand for.
enum class Folder {
    // A new value needs a row in kDirectories to be reachable by name, and a case or row in each
    // system's rules; without one, that system's folder_of ends in its final failure.
    home, config, data, cache, state, runtime, temp,
    desktop, documents, downloads, music, pictures, videos, templates, public_share,
};

struct DirectoryName {
    std::string_view name;
    Folder folder;
    bool for_app;                // below the folder named by the application identifier
    std::string_view below_app;  // then this folder below that
};

// The size is written out by hand: with fewer than 19 rows the rest would be filled with empty
// names standing for home, and more rows do not compile. On Windows app-config and app-data give
// the same path, and app-log lies inside app-cache, because their folders share a source there.
constexpr std::array<DirectoryName, 19> kDirectories{{
    {"home", Folder::home, false, ""},
    {"config", Folder::config, false, ""},
    {"data", Folder::data, false, ""},
    {"cache", Folder::cache, false, ""},
    {"state", Folder::state, false, ""},
    {"runtime", Folder::runtime, false, ""},
    {"temp", Folder::temp, false, ""},
    {"desktop", Folder::desktop, false, ""},
    {"documents", Folder::documents, false, ""},
    {"downloads", Folder::downloads, false, ""},
    {"music", Folder::music, false, ""},
    {"pictures", Folder::pictures, false, ""},
    {"videos", Folder::videos, false, ""},
    {"templates", Folder::templates, false, ""},
    {"public", Folder::public_share, false, ""},
    {"app-config", Folder::config, true, ""},
    {"app-data", Folder::data, true, ""},
    {"app-cache", Folder::cache, true, ""},
    {"app-log", Folder::state, true, "logs"},
}};

// Built at compile time from the table and in its order, so the list handed to callers cannot
// drift from the names that directory() accepts.
constexpr auto kDirectoryNames = [] {
    std::array<std::string_view, kDirectories.size()> names{};
    for (std::size_t i = 0; i < kDirectories.size(); ++i) names[i] = kDirectories[i].name;
    return names;
}();

Error unknown_home() { return fail("the home directory is unknown"); }

bool absolute(Style style, std::string_view path) { return syntax::root_of(style, path).absolute; }

// A directory as the rules name it: normalized, without a trailing separator
// unless it is a root.
std::string clean_dir(Style style, std::string_view dir) {
    std::string result = syntax::normalize(style, dir);
    // The root is measured on the normalized text, since normalizing may change the length.
    // Stopping there keeps "/" whole, while "/home/a/" becomes "/home/a".
    const std::size_t root = syntax::root_of(style, result).length;
    while (result.size() > root && syntax::is_separator(style, result.back())) result.pop_back();
    return result;
}

// --- Linux: the XDG base-directory and user-directory rules ---------------------------

struct XdgBaseDirectory {
    Folder folder;
    // A pointer to member, so one loop in folder_of can read whichever variable the row names.
    std::string XdgEnvironment::*variable;
    std::string_view below_home;  // when the variable is unset or relative
};

constexpr std::array kXdgBaseDirectories{
    XdgBaseDirectory{Folder::config, &XdgEnvironment::config_home, ".config"},
    XdgBaseDirectory{Folder::data, &XdgEnvironment::data_home, ".local/share"},
    XdgBaseDirectory{Folder::cache, &XdgEnvironment::cache_home, ".cache"},
    XdgBaseDirectory{Folder::state, &XdgEnvironment::state_home, ".local/state"},
};

struct XdgUserDirectory {
    Folder folder;
    std::string_view key;  // XDG_<key>_DIR in user-dirs.dirs
};

// The keys cannot be derived from the names in kDirectories: "downloads" is looked up as DOWNLOAD
// and "public" as PUBLICSHARE.
constexpr std::array kXdgUserDirectories{
    XdgUserDirectory{Folder::desktop, "DESKTOP"},     XdgUserDirectory{Folder::documents, "DOCUMENTS"},
    XdgUserDirectory{Folder::downloads, "DOWNLOAD"},  XdgUserDirectory{Folder::music, "MUSIC"},
    XdgUserDirectory{Folder::pictures, "PICTURES"},   XdgUserDirectory{Folder::videos, "VIDEOS"},
    XdgUserDirectory{Folder::templates, "TEMPLATES"}, XdgUserDirectory{Folder::public_share, "PUBLICSHARE"},
};

// The style belongs to the rules and not to the system the code is compiled for; the Windows rules
// have their own constant.
constexpr Style kXdg = Style::posix;

// Three folders have rules of their own in the switch; the others are looked up in the
// base-directory table and then in the user-directory table.
Result<std::string> folder_of(const XdgEnvironment& env, Folder folder) {
    // Computed once but tested only where home is needed, so an absolute XDG_CONFIG_HOME still
    // works when home is unknown.
    const bool has_home = absolute(kXdg, env.home);
    switch (folder) {
        case Folder::home:
            if (!has_home) return unknown_home();
            return clean_dir(kXdg, env.home);
        case Folder::runtime:
            // Unlike the other folders, this one has no fallback: an unset or relative value is an
            // error.
            if (!absolute(kXdg, env.runtime_dir)) return fail("the runtime directory is not set (XDG_RUNTIME_DIR)");
            return clean_dir(kXdg, env.runtime_dir);
        case Folder::temp:
            return absolute(kXdg, env.tmpdir) ? clean_dir(kXdg, env.tmpdir) : std::string("/tmp");
        default:
            break;
    }
    for (const XdgBaseDirectory& dir : kXdgBaseDirectories) {
        if (dir.folder != folder) continue;
        const std::string& value = env.*dir.variable;
        // A relative value counts as unset. With home "/home/a", a config_home of "conf" is passed
        // over and the result is "/home/a/.config".
        if (absolute(kXdg, value)) return clean_dir(kXdg, value);
        if (!has_home) return unknown_home();
        return syntax::join_dir(kXdg, clean_dir(kXdg, env.home), dir.below_home);
    }
    for (const XdgUserDirectory& dir : kXdgUserDirectories) {
        if (dir.folder != folder) continue;
        // Home is required even if the entry turns out to be an absolute path, because entries may
        // be written relative to $HOME and the fallbacks start from it.
        if (!has_home) return unknown_home();
        const std::string home = clean_dir(kXdg, env.home);
        if (auto configured = user_dir_entry(env.user_dirs, dir.key, home)) return *configured;
        // The user-directory rules' fallbacks: the desktop folder, else home.
        return folder == Folder::desktop ? syntax::join_dir(kXdg, home, "Desktop") : home;
    }
    // The switch and the two tables together cover the whole enum, so this is reached only by a
    // value added without a rule.
    return fail("no such folder");
}

// --- Windows: the known folders -------------------------------------------------------

struct KnownFolder {
    Folder folder;
    std::string KnownFolders::*path;
    std::string_view id;  // the system's name for it, for messages
};

// config and data are both the roaming application data folder (settings
// and data that follow the account); cache and state are the local one.
// Windows has no runtime directory (no row).
constexpr std::array kKnownFolders{
    KnownFolder{Folder::home, &KnownFolders::profile, "FOLDERID_Profile"},
    KnownFolder{Folder::config, &KnownFolders::roaming_app_data, "FOLDERID_RoamingAppData"},
    KnownFolder{Folder::data, &KnownFolders::roaming_app_data, "FOLDERID_RoamingAppData"},
    KnownFolder{Folder::cache, &KnownFolders::local_app_data, "FOLDERID_LocalAppData"},
    KnownFolder{Folder::state, &KnownFolders::local_app_data, "FOLDERID_LocalAppData"},
    KnownFolder{Folder::temp, &KnownFolders::temp, "the temporary folder"},
    KnownFolder{Folder::desktop, &KnownFolders::desktop, "FOLDERID_Desktop"},
    KnownFolder{Folder::documents, &KnownFolders::documents, "FOLDERID_Documents"},
    KnownFolder{Folder::downloads, &KnownFolders::downloads, "FOLDERID_Downloads"},
    KnownFolder{Folder::music, &KnownFolders::music, "FOLDERID_Music"},
    KnownFolder{Folder::pictures, &KnownFolders::pictures, "FOLDERID_Pictures"},
    KnownFolder{Folder::videos, &KnownFolders::videos, "FOLDERID_Videos"},
    KnownFolder{Folder::templates, &KnownFolders::templates, "FOLDERID_Templates"},
    KnownFolder{Folder::public_share, &KnownFolders::public_folder, "FOLDERID_Public"},
};

constexpr Style kWindows = Style::windows;

// Looks up the one row for the folder and takes the path the system reported; there are no
// fallbacks as in the XDG rules.
Result<std::string> folder_of(const KnownFolders& folders, Folder folder) {
    for (const KnownFolder& known : kKnownFolders) {
        if (known.folder != folder) continue;
        const std::string& path = folders.*known.path;
        // Only a full path with its drive or share counts.
        const syntax::Root root = syntax::root_of(kWindows, path);
        // A path such as "\Users" starts at a root but names no drive or share, so it would depend
        // on the current drive.
        if (!root.absolute || root.device.empty()) return fail("the folder is unknown (", known.id, ")");
        return clean_dir(kWindows, path);
    }
    // Runtime is the one folder without a row, which is why the message can name it. Another
    // folder left out of the table would get this text too.
    return fail("Windows has no runtime directory");
}

// --- The rules both systems share ------------------------------------------------------

// Characters a folder name may not hold in each style.
std::string_view forbidden_in_name(Style style) { return style == Style::windows ? "/\\:*?\"<>|" : "/"; }

// The name becomes exactly one path component: a separator would add levels, "." would add none
// and ".." would climb out of the folder.
bool usable_folder_name(Style style, std::string_view name) {
    return !name.empty() && !has_nul(name) && name.find_first_of(forbidden_in_name(style)) == std::string_view::npos &&
           name != "." && name != "..";
}

// Source is XdgEnvironment or KnownFolders, and its type selects the folder_of overload. The style
// must be the one that belongs to the source; both public functions pass the matching pair.
template <class Source>
Result<std::string> directory(Style style, const Source& source, std::string_view name,
                              std::string_view app_identifier, std::string_view below) {
    if (has_nul(name) || has_nul(below)) return Error{std::string(kNulByteError)};
    const DirectoryName* entry = nullptr;
    for (const DirectoryName& candidate : kDirectories) {
        if (candidate.name == name) entry = &candidate;
    }
    if (!entry) return fail("unknown directory: ", name);
    // Checked only for the app entries, so names like "home" work with any identifier, even an
    // empty one.
    if (entry->for_app && !usable_folder_name(style, app_identifier)) {
        return fail("the application identifier is not usable as a folder name");
    }

    auto dir = folder_of(source, entry->folder);
    if (!dir) return dir;
    std::string path = std::move(*dir);
    // For "app-log" with home "/home/a", no state variable and the identifier "org.example.app",
    // the path grows from "/home/a/.local/state" to "/home/a/.local/state/org.example.app" and
    // then gains "/logs".
    if (entry->for_app) path = syntax::join_dir(style, path, app_identifier);
    if (!entry->below_app.empty()) path = syntax::join_dir(style, path, entry->below_app);
    if (below.empty()) return path;

    // Tests the length and not the absolute flag, so a root that does not make a full path is
    // refused as well.
    if (syntax::root_of(style, below).length != 0) return fail("the path below a directory must be relative");
    const std::string relative = syntax::normalize(style, below);
    const std::string up = std::string("..") + syntax::separator(style);
    // Looks at the normalized text, where steps up that are not cancelled stand in front:
    // "a/../../b" is refused as "../b". Comparing with the separator included lets a folder called
    // "..b" through. This works on the text alone and does not resolve symbolic links.
    if (relative == ".." || relative.starts_with(up)) return fail("the path leaves the directory");
    // A path that amounts to the directory itself returns it without a "." at the end.
    if (relative == "." || relative == std::string(".") + syntax::separator(style)) return path;
    return syntax::join_dir(style, path, relative);
}

// A carriage return is dropped at the end only, which lets files with CRLF line ends be read.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::span<const std::string_view> well_known_directory_names() { return kDirectoryNames; }

Result<std::string> well_known_directory(const XdgEnvironment& env, std::string_view name,
                                         std::string_view app_identifier, std::string_view below) {
    return directory(kXdg, env, name, app_identifier, below);
}

Result<std::string> well_known_directory(const KnownFolders& folders, std::string_view name,
                                         std::string_view app_identifier, std::string_view below) {
    return directory(kWindows, folders, name, app_identifier, below);
}

// Reads the text line by line and skips whatever is not a well-formed assignment to the key. A
// malformed later line therefore leaves an earlier good value standing. The result is empty when
// no usable line exists, and the caller then applies the fallbacks.
std::optional<std::string> user_dir_entry(std::string_view user_dirs_text, std::string_view key,
                                          std::string_view home) {
    const std::string wanted = "XDG_" + std::string(key) + "_DIR";
    std::optional<std::string> found;
    std::size_t start = 0;
    while (start < user_dirs_text.size()) {
        std::size_t end = user_dirs_text.find('\n', start);
        if (end == std::string_view::npos) end = user_dirs_text.size();
        std::string_view line = trim(user_dirs_text.substr(start, end - start));
        // After a last line without a newline this passes the end of the text, which ends the
        // loop.
        start = end + 1;
        if (!line.starts_with(wanted)) continue;
        line = trim(line.substr(wanted.size()));
        // Also rejects longer variable names that merely begin with the wanted one.
        if (!line.starts_with('=')) continue;
        line = trim(line.substr(1));
        // The size test comes first because a lone quote is both front and back, and the size
        // minus 2 below would wrap around.
        if (line.size() < 2 || line.front() != '"' || line.back() != '"') continue;
        line = line.substr(1, line.size() - 2);

        // Shell-style escapes as written by the user-dirs tools.
        std::string value;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // The backslash is dropped and the next character taken as it is; a backslash at the
            // very end has nothing to escape and is kept.
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            value += line[i];
        }
        if (has_nul(value)) continue;
        // The slash is part of the test so that "$HOMEX/a" is not taken for home; it falls through
        // to the relative case.
        if (value == "$HOME" || value.starts_with("$HOME/")) {
            // 5 is the length of "$HOME". With home "/home/a", "$HOME/Music" leaves "/Music" and
            // gives "/home/a/Music".
            const std::string rest = value.substr(5);
            found = clean_dir(kXdg, std::string(home) + rest);
        } else if (absolute(kXdg, value)) {
            found = clean_dir(kXdg, value);
        } else {
            continue;  // relative values are not allowed
        }
    }
    return found;  // the last assignment wins, as when the file is sourced
}

}  // namespace ixel::paths
