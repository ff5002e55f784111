// The access decision for page calls and the program's grant table.
#include "ixel/access.hpp"

#include <algorithm>

#include "ixel/builtin_operations.hpp"

namespace ixel {
namespace {

// Takes the remote URL already parsed, so that decide parses it once for all grants. A remote page
// whose URL does not parse is covered by no rule.
bool covers_parsed(const OriginRule& rule, const PageOrigin& origin, const std::optional<Url>& remote_url) {
    if (std::holds_alternative<LocalPages>(rule)) return origin.is_local();
    return !origin.is_local() && remote_url && matches(std::get<UrlPattern>(rule), *remote_url);
}

bool any_window_matches(const std::vector<std::string>& patterns, std::string_view label) {
    for (const auto& pattern : patterns) {
        if (window_label_matches(pattern, label)) return true;
    }
    return false;
}

}  // namespace

// A local page's location is joined to the local origin with a slash, so it is expected without a
// leading one.
std::string page_url(const PageSource& page) {
    if (page.kind == PageSource::Kind::local) return std::string(kLocalOrigin) + "/" + std::string(page.location);
    return std::string(page.location);
}

// Scheme and host alone are not enough: a port or userinfo makes the page remote. Path, query and
// fragment play no part.
bool is_local_page_url(std::string_view text) {
    const auto url = parse_url(text);
    return url && url->scheme == kLocalScheme && url->host == kLocalHost && !url->port && url->username.empty() &&
           url->password.empty();
}

bool origin_rule_covers(const OriginRule& rule, const PageOrigin& origin) {
    return covers_parsed(rule, origin, origin.is_local() ? std::nullopt : parse_url(origin.url));
}

// Text that does not parse becomes a remote origin too, and so matches no grant later.
PageOrigin page_origin_of(std::string_view page_url) {
    return is_local_page_url(page_url) ? PageOrigin::local() : PageOrigin::remote(std::string(page_url));
}

// '*' stands for any run of characters, the empty one included; all others must match exactly,
// case included.
bool window_label_matches(std::string_view pattern, std::string_view label) {
    // Greedy wildcard match with one backtrack point: linear enough for labels.
    std::size_t p = 0, l = 0;
    // The last '*' seen, and the label position from which the pattern after it is being tried.
    std::optional<std::size_t> star, star_label;
    while (l < label.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_label = l;
        } else if (p < pattern.size() && pattern[p] == label[l]) {
            ++p;
            ++l;
        } else if (star) {
            // On a mismatch the last '*' takes one more label character and the rest is tried
            // again. With "a*bc" and "abbc", the first try at 'b' fails on 'c', the star takes
            // that 'b', and the remaining "bc" matches.
            p = *star + 1;
            l = ++*star_label;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

AccessDecision decide(const AccessTable& table, CallKind kind, std::string_view operation,
                      std::string_view window_label, const PageOrigin& origin) {
    // Host commands never consult the table: a local page may call them from any window but the
    // popup, a remote page from none.
    if (kind == CallKind::host_command) {
        return origin.is_local() && window_label != kPopup ? AccessDecision::allowed : AccessDecision::refused;
    }
    const auto entry = table.find(operation);
    if (entry == table.end()) return AccessDecision::refused;
    const std::optional<Url> remote_url = origin.is_local() ? std::nullopt : parse_url(origin.url);
    for (const auto& grant : entry->second) {
        // Origin and window must both fit the same grant; two grants that each fit one of them do
        // not add up.
        if (covers_parsed(grant.origin, origin, remote_url) && any_window_matches(grant.windows, window_label)) {
            return AccessDecision::allowed;
        }
    }
    return AccessDecision::refused;
}

std::string refusal_message(std::string_view operation) { return "not allowed: " + std::string(operation); }

bool admits_development_origins(std::string_view dashboard_url, bool asked) {
    if (asked) return true;
    const auto dashboard = parse_web_url(dashboard_url);
    // Compares serialised origins, so a default port written out in the dashboard URL makes no
    // difference.
    return dashboard && std::ranges::find(kDevelopmentOrigins, origin_of(*dashboard)) != kDevelopmentOrigins.end();
}

std::optional<std::vector<AccessGrant>> program_grants(std::string_view dashboard_url, bool development_origins_asked) {
    const auto dashboard = parse_web_url(dashboard_url);
    if (!dashboard) return std::nullopt;
    const std::vector<std::string> windows(kProgramWindows.begin(), kProgramWindows.end());
    std::vector<AccessGrant> grants{{LocalPages{}, windows}};
    if (admits_development_origins(dashboard_url, development_origins_asked)) {
        for (const std::string_view origin : kDevelopmentOrigins) {
            const auto pattern = parse_url_pattern(std::string(origin) + "/*");
            // One malformed origin voids the whole list instead of being skipped.
            if (!pattern) return std::nullopt;
            grants.push_back({*pattern, windows});
        }
    }
    // The assistant web service is admitted over https only, on exactly the
    // dashboard's host, also when a development build loads its dashboard
    // over http (the loopback grants cover a local one).
    const UrlPattern service{"https", dashboard->host, dashboard->scheme == "https" ? dashboard->port : std::nullopt};
    grants.push_back({service, windows});
    return grants;
}

std::optional<AccessTable> program_access_table(const AppSettings& settings) {
    const auto grants = program_grants(settings.dashboard_url, settings.development_origins);
    if (!grants) return std::nullopt;
    AccessTable table;
    for (const auto& operation : builtin_operations()) {
        // Operations not marked as granted get no entry, and decide refuses what it cannot find.
        if (operation.granted) table.emplace(std::string(operation.id), *grants);
    }
    return table;
}

}  // namespace ixel
