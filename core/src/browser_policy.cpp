// What a page may have of its browser.
#include "ixel/browser_policy.hpp"

#include <algorithm>
#include <cctype>
#include <variant>

#include "ixel/shown_text.hpp"
#include "ixel/url.hpp"

namespace ixel {
namespace {

const RequestRule* rule_for(PageRequest request) {
    const auto it = std::ranges::find(kRequestRules, request, &RequestRule::request);
    return it == kRequestRules.end() ? nullptr : &*it;
}

const RequestRule* rule_named(std::string_view permission_name) {
    // An empty name must not match a row whose own permission name is empty.
    if (permission_name.empty()) return nullptr;
    const auto it = std::ranges::find(kRequestRules, permission_name, &RequestRule::permission_name);
    return it == kRequestRules.end() ? nullptr : &*it;
}

// What marks a page fetched over plain http.
constexpr std::string_view kNotSecureMark = "Not secure: ";

// The URL inside a blob: URL (the origin of the page that made it), or
// `url` itself.
std::string_view without_blob(std::string_view url) {
    constexpr std::string_view kBlob = "blob:";
    const auto lower_equal = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; };
    const bool blob = url.size() >= kBlob.size() && std::ranges::equal(url.substr(0, kBlob.size()), kBlob, lower_equal);
    return blob ? url.substr(kBlob.size()) : url;
}

}  // namespace

// Returns nothing when program_grants gives no grants, so no policy exists without them.
std::optional<BrowserPolicy> make_browser_policy(std::string_view dashboard_url, bool development_origins_asked) {
    auto grants = program_grants(dashboard_url, development_origins_asked);
    if (!grants) return std::nullopt;
    // The program's own pages are covered by the access rules but are not
    // the dashboard.
    std::erase_if(*grants, [](const AccessGrant& grant) { return std::holds_alternative<LocalPages>(grant.origin); });
    return BrowserPolicy{std::move(*grants)};
}

// Decided by the top frame and not by the frame that asks. The window must carry the panel label,
// and the page must be non-local and covered by at least one of the remaining grants.
bool is_dashboard(const BrowserPolicy& policy, const Asker& asker) {
    if (asker.window_label != kPanel) return false;
    const PageOrigin origin = page_origin_of(asker.top_frame_url);
    if (origin.is_local()) return false;
    return std::ranges::any_of(policy.dashboard_grants,
                               [&](const AccessGrant& grant) { return origin_rule_covers(grant.origin, origin); });
}

// Refusal is the default: a request without a rule, or one from outside the dashboard, never
// reaches the rule's own answer.
BrowserAnswer answer(const BrowserPolicy& policy, const Asker& asker, PageRequest request) {
    const RequestRule* rule = rule_for(request);
    if (!rule || !is_dashboard(policy, asker)) return BrowserAnswer::refuse;
    return rule->dashboard;
}

BrowserAnswer answer_query(const BrowserPolicy& policy, const Asker& asker, std::string_view permission_name,
                           std::string_view query_origin) {
    const RequestRule* rule = rule_named(permission_name);
    const auto top = parse_url(asker.top_frame_url);
    // The asking origin must be that of the top frame, so a frame from another origin embedded in
    // the dashboard is refused.
    if (!rule || !top || origin_of(*top) != query_origin) return BrowserAnswer::refuse;
    return answer(policy, asker, rule->request);
}

// Derived from the rule table, so a changed rule is picked up here without a second list to
// maintain.
std::vector<PageRequest> refused_to_every_page() {
    std::vector<PageRequest> refused;
    for (const auto& rule : kRequestRules) {
        if (rule.dashboard == BrowserAnswer::refuse) refused.push_back(rule.request);
    }
    return refused;
}

BrowserAnswer answer_popup(const BrowserPolicy& policy, const Asker& asker, bool user_gesture) {
    return user_gesture && is_dashboard(policy, asker) ? BrowserAnswer::grant : BrowserAnswer::refuse;
}

BrowserAnswer answer_top_navigation(const BrowserPolicy& policy, const TopNavigation& navigation) {
    // Any one of these is enough to grant, before the referrer is looked at. An empty current URL
    // means there is no page yet to protect from being replaced.
    if (navigation.by_program || navigation.user_gesture || navigation.revisit || navigation.current_url.empty()) {
        return BrowserAnswer::grant;
    }
    const auto source = parse_url(navigation.referrer);
    if (!source) {
        // Without a usable referrer the source is unknown, which counts against the navigation
        // only while the dashboard is shown. The panel label is filled in so that the URL alone
        // decides.
        const bool on_dashboard = is_dashboard(policy, Asker{kPanel, navigation.current_url});
        return on_dashboard ? BrowserAnswer::refuse : BrowserAnswer::grant;
    }
    const auto current = parse_url(navigation.current_url);
    return current && origin_of(*current) == origin_of(*source) ? BrowserAnswer::grant : BrowserAnswer::refuse;
}

// A blob URL names its creator, so its inner URL gives the source. For other downloads the source
// is the referrer and not the address being fetched. The result is empty when that URL does not
// parse.
std::string download_source(const DownloadStart& download) {
    const std::string_view inner = without_blob(download.url);
    const auto source = parse_url(inner.size() != download.url.size() ? inner : download.referrer);
    return source ? origin_of(*source) : std::string();
}

BrowserAnswer answer_download(const BrowserPolicy& policy, const DownloadStart& download) {
    if (download.user_gesture) return BrowserAnswer::grant;
    const std::string source = download_source(download);
    // Without a user gesture, the download must come from a known source that counts as the
    // dashboard.
    return !source.empty() && is_dashboard(policy, Asker{kPanel, source}) ? BrowserAnswer::grant
                                                                           : BrowserAnswer::refuse;
}

std::string origin_label(std::string_view url) {
    if (const std::string_view inner = without_blob(url); inner.size() != url.size() && parse_url(inner)) {
        return origin_label(inner);
    }
    const auto parsed = parse_url(url);
    if (!parsed) {
        const auto colon = url.find(':');
        return std::string(colon == std::string_view::npos ? std::string_view{} : url.substr(0, colon + 1));
    }
    std::string host = parsed->host;
    if (parsed->port) host += ":" + std::to_string(*parsed->port);
    return parsed->scheme == "http" ? std::string(kNotSecureMark) + host : host;
}

// The separator appears only when both parts have text; otherwise the non-empty part stands alone.
std::string window_title(std::string_view first, std::string_view second) {
    if (first.empty() || second.empty()) return std::string(first.empty() ? second : first);
    return std::string(first) + " \u2014 " + std::string(second);
}

// The origin label goes before the title that the page chose, and control characters are removed
// from that title.
std::string popup_title(std::string_view url, std::string_view page_title) {
    return window_title(origin_label(url), without_controls(page_title));
}

std::vector<std::string> notification_origins(const BrowserPolicy& policy) {
    std::vector<std::string> origins;
    // Yields no origins unless the rule table grants notifications to the dashboard, which keeps
    // this list in line with answer().
    if (rule_for(PageRequest::notifications)->dashboard != BrowserAnswer::grant) return origins;
    for (const auto& grant : policy.dashboard_grants) {
        // Only URL patterns name a server; grants of another kind are skipped.
        if (const auto* pattern = std::get_if<UrlPattern>(&grant.origin)) {
            Url server;
            server.scheme = pattern->scheme;
            server.host = pattern->host;
            server.port = pattern->port;
            origins.push_back(origin_of(server));
        }
    }
    return origins;
}

}  // namespace ixel
