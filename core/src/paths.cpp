/*
 * Does path arithmetic on text alone, in POSIX or Windows style, without asking the file system. A
 * path is split into a root and the rest; collapse works through the rest's segments, and
 * root_text puts a uniform root back in front. The functions in `syntax` expect text without NUL
 * bytes, so the public ones turn such text away first. Windows style reads both slashes as
 * separators and writes backslashes when it normalizes.
 */
#include "ixel/paths.hpp"

#include <cctype>
#include <vector>

#include "path_syntax.hpp"

namespace ixel::paths {

namespace syntax {
namespace {

bool is_drive_letter(std::string_view path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) != 0 && path[1] == ':';
}

// "\\server\share" at the start of a Windows path: the length of that
// prefix, or 0 when the path does not begin with both names.
std::size_t share_length(std::string_view path) {
    auto is_sep = [](char c) { return is_separator(Style::windows, c); };
    // Exactly two leading separators open a share; with a third one the path is not read as a
    // share.
    if (path.size() < 3 || !is_sep(path[0]) || !is_sep(path[1]) || is_sep(path[2])) return 0;
    std::size_t i = 2;
    while (i < path.size() && !is_sep(path[i])) ++i;  // the server
    // A server without a share is no share root: \\server falls back to the single-separator root
    // and normalizes to \server.
    if (i == path.size()) return 0;
    while (i < path.size() && is_sep(path[i])) ++i;
    const std::size_t share_start = i;
    while (i < path.size() && !is_sep(path[i])) ++i;  // the share
    return i > share_start ? i : 0;
}

// The share is tried first, because its leading separator would otherwise match the plain root at
// the end.
Root windows_root(std::string_view path) {
    auto sep_at = [&](std::size_t i) { return i < path.size() && is_separator(Style::windows, path[i]); };
    if (const std::size_t share = share_length(path)) {
        // Rebuilds the name with single backslashes: //srv//data/x gives the device \\srv\data and
        // a root length of 12, which counts the characters of the original text and the separator
        // after the share.
        std::string device = "\\\\";
        for (std::size_t i = 2; i < share; ++i) {
            if (is_separator(Style::windows, path[i])) {
                if (device.back() != '\\') device += '\\';
            } else {
                device += path[i];
            }
        }
        return {sep_at(share) ? share + 1 : share, true, device};
    }
    if (is_drive_letter(path)) {
        const bool absolute = sep_at(2);
        return {absolute ? 3u : 2u, absolute, std::string(path.substr(0, 2))};
    }
    if (sep_at(0)) return {1, true, {}};
    return {};
}

}  // namespace

// The segments of `path` with "." and ".." applied, joined by the style's
// separator; ".." above the start of a relative path is kept, above the root
// of an absolute one dropped.
std::string collapse(Style style, std::string_view path, bool is_absolute) {
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !is_separator(style, path[end])) ++end;
        const std::string_view segment = path.substr(start, end - start);
        if (segment == "..") {
            // A kept ".." must not be removed by the next one, or ../.. would shrink to nothing.
            // For example, a/../../b becomes ../b when relative and b when absolute.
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
        if (i) result += separator(style);
        result += segments[i];
    }
    return result;
}

Root root_of(Style style, std::string_view path) {
    if (style == Style::windows) return windows_root(path);
    if (!path.empty() && path.front() == '/') return {1, true, {}};
    return {};
}

std::string root_text(Style style, const Root& root) {
    // A zero length means no root, so callers that make up a Root must give it a length.
    if (root.length == 0) return {};
    if (style == Style::posix) return "/";
    if (root.device.starts_with("\\\\")) return root.device + '\\';  // a share is always absolute
    return root.device + (root.absolute ? "\\" : "");
}

std::string normalize(Style style, std::string_view path) {
    if (path.empty()) return ".";
    const Root root = root_of(style, path);
    const std::string_view rest = path.substr(root.length);
    // Looks at the rest only, so the root's own separator does not count as a trailing one.
    const bool trailing = !rest.empty() && is_separator(style, rest.back());
    std::string body = collapse(style, rest, root.absolute);
    // An emptied relative path needs a dot to remain a path: a/../ becomes ./ and C: becomes C:.
    // with its dot.
    if (body.empty() && !root.absolute) body = ".";
    if (!body.empty() && trailing) body += separator(style);
    return root_text(style, root) + body;
}

std::string join_dir(Style style, std::string_view dir, std::string_view name) {
    std::string result(dir);
    if (result.empty() || !is_separator(style, result.back())) result += separator(style);
    result += name;
    return result;
}

}  // namespace syntax

namespace {

using syntax::has_nul;
using syntax::is_separator;
using syntax::Root;
using syntax::root_of;

Error nul_failure() { return Error{std::string(kNulByteError)}; }

bool same_device(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Drive and share names ignore case on Windows; the cast is needed because tolower must
        // not be given a negative char.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Where the last segment of `path` starts when a Windows drive letter
// ("C:") is skipped, as the JavaScript helpers do.
std::size_t segment_scan_start(Style style, std::string_view path) {
    const Root root = root_of(style, path);
    // Only a drive has a device of two characters, as a share's device holds two backslashes and
    // both names.
    return style == Style::windows && root.device.size() == 2 ? 2 : 0;
}

}  // namespace

Result<std::string> normalize(Style style, std::string_view path) {
    if (has_nul(path)) return nul_failure();
    return syntax::normalize(style, path);
}

Result<std::string> join(Style style, std::span<const std::string> pieces) {
    std::string joined;
    for (const std::string& piece : pieces) {
        if (has_nul(piece)) return nul_failure();
        // Empty pieces add no separator, so "a", "", "b" gives a/b; when all are empty, the
        // normalized result is a single dot.
        if (piece.empty()) continue;
        if (!joined.empty()) joined += syntax::separator(style);
        joined += piece;
    }
    return syntax::normalize(style, joined);
}

// On POSIX, the pieces a, /b, c give /b/c: c is taken, then /b makes the path absolute, and a is
// not looked at. With the pieces a, ../b and the current directory /x/y, the tail grows to
// x/y/a/../b and collapses to /x/y/b.
Result<std::string> resolve(Style style, std::span<const std::string> pieces, std::string_view cwd) {
    for (const std::string& piece : pieces) {
        if (has_nul(piece)) return nul_failure();
    }
    if (has_nul(cwd)) return nul_failure();

    // Right to left: the pieces' texts below their roots, until one is
    // absolute and (Windows) its drive is known.
    std::string device;
    std::string tail;
    bool absolute = false;
    auto take = [&](std::string_view piece) {
        const Root root = root_of(style, piece);
        // A piece on another drive than the one already found has no part in the result.
        if (!device.empty() && !root.device.empty() && !same_device(device, root.device)) return;
        // Once the path is absolute, earlier pieces can only supply the drive: C:a followed by \b
        // gives C:\b, without the a.
        if (!absolute) {
            const std::string_view below = piece.substr(root.length);
            // A slash is a separator in both styles, and collapse rewrites it to the style's own.
            if (!below.empty()) tail = tail.empty() ? std::string(below) : std::string(below) + '/' + tail;
            absolute = root.absolute;
        }
        if (device.empty()) device = root.device;
    };
    auto done = [&] { return absolute && (style == Style::posix || !device.empty()); };
    for (auto it = pieces.rbegin(); it != pieces.rend() && !done(); ++it) {
        if (!it->empty()) take(*it);
    }
    // The current directory is needed only when the pieces leave the root or the drive open, so an
    // unknown one does not fail an already complete path.
    if (!done()) {
        const Root cwd_root = root_of(style, cwd);
        if (!cwd_root.absolute || (style == Style::windows && cwd_root.device.empty())) {
            return fail("the current directory is unknown");
        }
        // A drive-relative piece on another drive than the current one
        // starts at that drive's root.
        if (device.empty() || same_device(device, cwd_root.device)) {
            take(cwd);
        } else {
            absolute = true;
        }
    }
    // The length of 1 only tells root_text that there is a root. No trailing separator is put
    // back, so /a/ resolves to /a.
    return syntax::root_text(style, Root{1, true, device}) + syntax::collapse(style, tail, true);
}

Result<std::string> dirname(Style style, std::string_view path) {
    if (has_nul(path)) return nul_failure();
    if (path.empty()) return std::string(".");
    const Root root = root_of(style, path);
    // A bare root is its own parent and comes back unchanged.
    if (root.length == path.size()) return std::string(path);
    // The JavaScript POSIX helper starts its scan after the first character
    // whether or not that is a root; the same result as starting at 0.
    const std::size_t first = style == Style::posix ? 1 : root.length;
    std::size_t end = std::string_view::npos;
    bool matched_separator = true;
    for (std::size_t i = path.size(); i-- > first;) {
        if (is_separator(style, path[i])) {
            // The flag stays true until a character of the last segment is met, so trailing
            // separators are skipped: /a/b/ is cut at index 2 and gives /a.
            if (!matched_separator) {
                end = i;
                break;
            }
        } else {
            matched_separator = false;
        }
    }
    if (end == std::string_view::npos) return root.length ? std::string(path.substr(0, root.length)) : ".";
    // For //a the cut is at index 1, which would leave a single slash; both leading ones are kept.
    if (style == Style::posix && root.absolute && end == 1) return std::string("//");
    return std::string(path.substr(0, end));
}

Result<std::string> basename(Style style, std::string_view path, std::string_view suffix) {
    if (has_nul(path) || has_nul(suffix)) return nul_failure();
    const std::size_t start = segment_scan_start(style, path);
    std::size_t end = path.size();
    while (end > start && is_separator(style, path[end - 1])) --end;
    if (end == start) return std::string();
    std::size_t segment = end;
    while (segment > start && !is_separator(style, path[segment - 1])) --segment;
    std::string_view base = path.substr(segment, end - segment);
    // A suffix equal to the whole name is not removed, so .txt with the suffix .txt stays .txt.
    if (!suffix.empty() && base.size() > suffix.size() && base.ends_with(suffix)) {
        base.remove_suffix(suffix.size());
    }
    return std::string(base);
}

Result<std::string> extname(Style style, std::string_view path) {
    if (has_nul(path)) return nul_failure();
    // Scan the last segment from its end: where its last dot is, and whether
    // anything but dots stands before that dot.
    const std::size_t start = segment_scan_start(style, path);
    std::size_t end = std::string_view::npos;
    std::size_t dot = std::string_view::npos;
    std::size_t segment_start = start;
    bool matched_separator = true;
    int before_dot = 0;  // 0: nothing seen before the dot, 1: a character, -1: a non-dot after the dot
    for (std::size_t i = path.size(); i-- > start;) {
        const char c = path[i];
        if (is_separator(style, c)) {
            if (!matched_separator) {
                segment_start = i + 1;
                break;
            }
            continue;
        }
        // The first non-separator from the right ends the segment, so a.txt/ still gives .txt.
        if (end == std::string_view::npos) {
            matched_separator = false;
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
    // No extension is found without a dot, for a name whose only dot comes first, such as .bashrc,
    // and for ".." itself, which the last condition singles out. For a.txt the a left of the dot
    // sets -1 and the result is .txt; a. gives a lone dot.
    if (dot == std::string_view::npos || end == std::string_view::npos || before_dot == 0 ||
        (before_dot == 1 && dot == end - 1 && dot == segment_start + 1)) {
        return std::string();
    }
    return std::string(path.substr(dot, end - dot));
}

// On Windows \x counts as absolute although it names no drive, while C:x does not. Text with a NUL
// byte gives no answer.
std::optional<bool> is_absolute(Style style, std::string_view path) {
    if (has_nul(path)) return std::nullopt;
    return root_of(style, path).absolute;
}

}  // namespace ixel::paths
