#include "ixel/paths.hpp"

#include <array>
#include <vector>

namespace ixel::paths {
namespace {

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

PathResult nul_failure() { return PathResult::failure(std::string(kNulByteError)); }

bool absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// The segments of `path` with "." and ".." applied; ".." above the start of
// a relative path is kept, above the root of an absolute one dropped.
std::string collapse(std::string_view path, bool is_absolute) {
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        if (segment == "..") {
            if (!segments.empty() && segments.back() != "..") {
                segments.pop_back();
            } else if (!is_absolute) {
                segments.push_back(segment);
            }
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string result;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i) result += '/';
        result += segments[i];
    }
    return result;
}

std::string normalize_unchecked(std::string_view path) {
    if (path.empty()) return ".";
    const bool is_absolute = absolute(path);
    const bool trailing = path.back() == '/';
    std::string result = collapse(path, is_absolute);
    if (result.empty() && !is_absolute) result = ".";
    if (!result.empty() && trailing) result += '/';
    return is_absolute ? "/" + result : result;
}

// A directory as the rules name it: normalized, without a trailing separator.
std::string clean_dir(std::string_view dir) {
    std::string result = normalize_unchecked(dir);
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    return result;
}

std::string join_dir(std::string_view dir, std::string_view name) {
    std::string result(dir);
    if (result.empty() || result.back() != '/') result += '/';
    result += name;
    return result;
}

// A base directory variable's value if it is usable, else `fallback`
// below the home directory.
std::optional<std::string> base_dir(const std::string& value, const std::string& home, std::string_view fallback) {
    if (absolute(value)) return clean_dir(value);
    if (!absolute(home)) return std::nullopt;
    return join_dir(clean_dir(home), fallback);
}

struct UserDir {
    std::string_view name;  // the page's name for it
    std::string_view key;   // XDG_<key>_DIR in user-dirs.dirs
};

constexpr std::array kUserDirs{
    UserDir{"desktop", "DESKTOP"},     UserDir{"documents", "DOCUMENTS"}, UserDir{"downloads", "DOWNLOAD"},
    UserDir{"music", "MUSIC"},         UserDir{"pictures", "PICTURES"},   UserDir{"videos", "VIDEOS"},
    UserDir{"templates", "TEMPLATES"}, UserDir{"public", "PUBLICSHARE"},
};

constexpr std::array<std::string_view, 19> kDirectoryNames{
    "home",    "config",     "data",      "cache",     "state",    "runtime", "temp",
    "desktop", "documents",  "downloads", "music",     "pictures", "videos",  "templates",
    "public",  "app-config", "app-data",  "app-cache", "app-log",
};

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The directory itself, before any path below it is added.
PathResult directory(const XdgEnvironment& env, std::string_view name, std::string_view app_identifier) {
    auto unknown_home = [] { return PathResult::failure("the home directory is unknown"); };
    auto from = [&](std::optional<std::string> dir) { return dir ? PathResult::of(*dir) : unknown_home(); };

    if (name == "home") return absolute(env.home) ? PathResult::of(clean_dir(env.home)) : unknown_home();
    if (name == "config") return from(base_dir(env.config_home, env.home, ".config"));
    if (name == "data") return from(base_dir(env.data_home, env.home, ".local/share"));
    if (name == "cache") return from(base_dir(env.cache_home, env.home, ".cache"));
    if (name == "state") return from(base_dir(env.state_home, env.home, ".local/state"));
    if (name == "runtime") {
        if (!absolute(env.runtime_dir))
            return PathResult::failure("the runtime directory is not set (XDG_RUNTIME_DIR)");
        return PathResult::of(clean_dir(env.runtime_dir));
    }
    if (name == "temp") return PathResult::of(absolute(env.tmpdir) ? clean_dir(env.tmpdir) : "/tmp");

    for (const UserDir& dir : kUserDirs) {
        if (dir.name != name) continue;
        if (!absolute(env.home)) return unknown_home();
        const std::string home = clean_dir(env.home);
        if (auto configured = user_dir_entry(env.user_dirs, dir.key, home)) return PathResult::of(*configured);
        // The user-directory rules' fallbacks: the desktop folder, else home.
        return PathResult::of(dir.key == "DESKTOP" ? join_dir(home, "Desktop") : home);
    }

    if (name.starts_with("app-")) {
        if (app_identifier.empty() || has_nul(app_identifier) || app_identifier.find('/') != std::string_view::npos ||
            app_identifier == "." || app_identifier == "..") {
            return PathResult::failure("the application identifier is not usable as a folder name");
        }
        PathResult base;
        std::string_view sub;
        if (name == "app-config") {
            base = directory(env, "config", {});
        } else if (name == "app-data") {
            base = directory(env, "data", {});
        } else if (name == "app-cache") {
            base = directory(env, "cache", {});
        } else if (name == "app-log") {
            base = directory(env, "state", {});
            sub = "logs";
        } else {
            return PathResult::failure("unknown directory: " + std::string(name));
        }
        if (!base.ok()) return base;
        std::string path = join_dir(base.path, app_identifier);
        if (!sub.empty()) path = join_dir(path, sub);
        return PathResult::of(std::move(path));
    }
    return PathResult::failure("unknown directory: " + std::string(name));
}

}  // namespace

std::span<const std::string_view> well_known_directory_names() { return kDirectoryNames; }

PathResult well_known_directory(const XdgEnvironment& env, std::string_view name, std::string_view app_identifier,
                                std::string_view below) {
    if (has_nul(name) || has_nul(below)) return nul_failure();
    PathResult dir = directory(env, name, app_identifier);
    if (!dir.ok() || below.empty()) return dir;
    if (absolute(below)) return PathResult::failure("the path below a directory must be relative");
    const std::string relative = normalize_unchecked(below);
    if (relative == ".." || relative.starts_with("../")) {
        return PathResult::failure("the path leaves the directory");
    }
    if (relative == "." || relative == "./") return dir;
    return PathResult::of(join_dir(dir.path, relative));
}

std::optional<std::string> user_dir_entry(std::string_view user_dirs_text, std::string_view key,
                                          std::string_view home) {
    const std::string wanted = "XDG_" + std::string(key) + "_DIR";
    std::optional<std::string> found;
    std::size_t start = 0;
    while (start < user_dirs_text.size()) {
        std::size_t end = user_dirs_text.find('\n', start);
        if (end == std::string_view::npos) end = user_dirs_text.size();
        std::string_view line = trim(user_dirs_text.substr(start, end - start));
        start = end + 1;
        if (!line.starts_with(wanted)) continue;
        line = trim(line.substr(wanted.size()));
        if (!line.starts_with('=')) continue;
        line = trim(line.substr(1));
        if (line.size() < 2 || line.front() != '"' || line.back() != '"') continue;
        line = line.substr(1, line.size() - 2);

        // Shell-style escapes as written by the user-dirs tools.
        std::string value;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            value += line[i];
        }
        if (has_nul(value)) continue;
        if (value == "$HOME" || value.starts_with("$HOME/")) {
            const std::string rest = value.substr(5);
            found = clean_dir(std::string(home) + rest);
        } else if (absolute(value)) {
            found = clean_dir(value);
        } else {
            continue;  // relative values are not allowed
        }
    }
    return found;  // the last assignment wins, as when the file is sourced
}

PathResult normalize(std::string_view path) {
    if (has_nul(path)) return nul_failure();
    return PathResult::of(normalize_unchecked(path));
}

PathResult join(std::span<const std::string> pieces) {
    std::string joined;
    for (const std::string& piece : pieces) {
        if (has_nul(piece)) return nul_failure();
        if (piece.empty()) continue;
        if (!joined.empty()) joined += '/';
        joined += piece;
    }
    return PathResult::of(normalize_unchecked(joined));
}

PathResult resolve(std::span<const std::string> pieces, std::string_view cwd) {
    for (const std::string& piece : pieces) {
        if (has_nul(piece)) return nul_failure();
    }
    if (has_nul(cwd)) return nul_failure();
    std::string resolved;
    bool is_absolute = false;
    for (auto it = pieces.rbegin(); it != pieces.rend() && !is_absolute; ++it) {
        if (it->empty()) continue;
        resolved = resolved.empty() ? *it : *it + "/" + resolved;
        is_absolute = absolute(*it);
    }
    if (!is_absolute) {
        if (!absolute(cwd)) return PathResult::failure("the current directory is unknown");
        resolved = resolved.empty() ? std::string(cwd) : std::string(cwd) + "/" + resolved;
    }
    return PathResult::of("/" + collapse(resolved, true));
}

PathResult dirname(std::string_view path) {
    if (has_nul(path)) return nul_failure();
    if (path.empty()) return PathResult::of(".");
    const bool has_root = path.front() == '/';
    std::size_t end = std::string_view::npos;
    bool matched_slash = true;
    for (std::size_t i = path.size() - 1; i >= 1; --i) {
        if (path[i] == '/') {
            if (!matched_slash) {
                end = i;
                break;
            }
        } else {
            matched_slash = false;
        }
    }
    if (end == std::string_view::npos) return PathResult::of(has_root ? "/" : ".");
    if (has_root && end == 1) return PathResult::of("//");
    return PathResult::of(std::string(path.substr(0, end)));
}

PathResult basename(std::string_view path, std::string_view suffix) {
    if (has_nul(path) || has_nul(suffix)) return nul_failure();
    std::size_t end = path.size();
    while (end > 0 && path[end - 1] == '/') --end;
    if (end == 0) return PathResult::of("");
    const std::size_t slash = path.rfind('/', end - 1);
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    std::string_view base = path.substr(start, end - start);
    if (!suffix.empty() && base.size() > suffix.size() && base.ends_with(suffix)) {
        base.remove_suffix(suffix.size());
    }
    return PathResult::of(std::string(base));
}

PathResult extname(std::string_view path) {
    if (has_nul(path)) return nul_failure();
    // Scan the last segment from its end: where its last dot is, and whether
    // anything but dots stands before that dot.
    std::size_t end = std::string_view::npos;
    std::size_t dot = std::string_view::npos;
    std::size_t segment_start = 0;
    bool matched_slash = true;
    int before_dot = 0;  // 0: nothing seen before the dot, 1: a character, -1: a non-dot after the dot
    for (std::size_t i = path.size(); i-- > 0;) {
        const char c = path[i];
        if (c == '/') {
            if (!matched_slash) {
                segment_start = i + 1;
                break;
            }
            continue;
        }
        if (end == std::string_view::npos) {
            matched_slash = false;
            end = i + 1;
        }
        if (c == '.') {
            if (dot == std::string_view::npos) {
                dot = i;
            } else if (before_dot != 1) {
                before_dot = 1;
            }
        } else if (dot != std::string_view::npos) {
            before_dot = -1;
        }
    }
    if (dot == std::string_view::npos || end == std::string_view::npos || before_dot == 0 ||
        (before_dot == 1 && dot == end - 1 && dot == segment_start + 1)) {
        return PathResult::of("");
    }
    return PathResult::of(std::string(path.substr(dot, end - dot)));
}

std::optional<bool> is_absolute(std::string_view path) {
    if (has_nul(path)) return std::nullopt;
    return absolute(path);
}

}  // namespace ixel::paths
