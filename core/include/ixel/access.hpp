#pragma once
// The access rules for page calls: which page may run which host command or
// built-in operation, by the window that holds it and where it was loaded
// from. Fixed at build time; read-only while the program runs.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ixel/settings.hpp"
#include "ixel/url_pattern.hpp"

namespace ixel {

// The program's own page origin, from which the embedded pages are served,
// and its scheme and host.
inline constexpr std::string_view kLocalOrigin = "ixel://localhost";
inline constexpr std::string_view kLocalScheme = kLocalOrigin.substr(0, kLocalOrigin.find(':'));
inline constexpr std::string_view kLocalHost = kLocalOrigin.substr(kLocalOrigin.find("://") + 3);

// The URL a window loads: local pages at the program's own origin.
std::string page_url(const PageSource& page);

// Where a calling page was loaded from.
struct PageOrigin {
    enum class Kind { local, remote };
    Kind kind = Kind::remote;
    std::string url;  // the page's full URL; empty for local pages

    static PageOrigin local() { return {Kind::local, {}}; }
    static PageOrigin remote(std::string url) { return {Kind::remote, std::move(url)}; }
    bool is_local() const { return kind == Kind::local; }

    friend bool operator==(const PageOrigin&, const PageOrigin&) = default;
};

// The origin of the page at `page_url`: local exactly when the URL is on the
// program's own origin (scheme ixel, host localhost, no port, no userinfo).
PageOrigin page_origin_of(std::string_view page_url);

// Whether `url` is at the program's own page origin: its scheme and host
// exactly, no port and no user.
bool is_local_page_url(std::string_view url);

// Which callers a grant covers: the local pages, or remote pages whose URL
// matches a pattern.
struct LocalPages {
    friend bool operator==(const LocalPages&, const LocalPages&) = default;
};
using OriginRule = std::variant<LocalPages, UrlPattern>;

// Whether `rule` admits a page of `origin`: the local pages, or a remote page
// whose URL matches the pattern.
bool origin_rule_covers(const OriginRule& rule, const PageOrigin& origin);

struct AccessGrant {
    OriginRule origin;
    // Window-label patterns; '*' stands for any run of characters.
    std::vector<std::string> windows;
};

// Granted built-in operation -> its grants. Operations without an entry are
// refused to every page.
using AccessTable = std::map<std::string, std::vector<AccessGrant>, std::less<>>;

enum class CallKind {
    host_command,      // one of the program's own page commands
    builtin_operation, // an operation of the shell, by identifier
};

enum class AccessDecision { allowed, refused };

// Host commands: allowed for local pages in any window but a pop-up, refused
// for remote ones. Built-in operations: allowed when the operation's entry holds a grant
// whose origin rule covers `origin` and whose windows match `window_label`.
AccessDecision decide(const AccessTable& table, CallKind kind, std::string_view operation,
                      std::string_view window_label, const PageOrigin& origin);

// The error text for a refused call, "not allowed: <operation>".
std::string refusal_message(std::string_view operation);

// '*' matches any run of characters; everything else matches itself.
bool window_label_matches(std::string_view pattern, std::string_view label);

// The loopback development servers on port 3000 whose pages a development
// build treats as the dashboard's, as "scheme://host:port".
inline constexpr std::array<std::string_view, 2> kDevelopmentOrigins{"http://127.0.0.1:3000",
                                                                     "http://localhost:3000"};

// Whether a build admits the development servers: when it asks for them
// (`asked`, the build option IXEL_DEVELOPMENT_ORIGINS), or when its dashboard
// is itself on one of them. Any local process can listen on a port, another
// user's too, so every other build gives those origins nothing.
bool admits_development_origins(std::string_view dashboard_url, bool asked);

// The grants that every operation of the program's table carries: local
// pages, the two loopback development servers on port 3000 where the build
// admits them (above), and https pages on the host (and port) of
// `dashboard_url`, the last; each for the windows panel, bubble and hud. The
// service grant is https whatever the dashboard URL's scheme. std::nullopt if
// `dashboard_url` is not an http or https URL.
std::optional<std::vector<AccessGrant>> program_grants(std::string_view dashboard_url, bool development_origins_asked);

// The program's table: every granted built-in operation with the grants
// above. std::nullopt if the settings' dashboard URL is not an http or https
// URL.
std::optional<AccessTable> program_access_table(const AppSettings& settings);

}  // namespace ixel
