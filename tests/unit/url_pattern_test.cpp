// URL parsing and the server patterns of the access rules.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "case_names.hpp"
#include "ixel/url.hpp"
#include "ixel/url_pattern.hpp"

namespace ixel {
namespace {

struct ParseCase {
    const char* input;
    const char* scheme;  // nullptr: the parser must refuse the input
    const char* host;
    std::optional<std::uint16_t> port;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << testing::PrintToString(std::string(c.input)); }

class ParseUrlTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseUrlTest, SplitsAndNormalisesTheServer) {
    const auto& c = GetParam();
    const auto url = parse_url(c.input);
    if (c.scheme == nullptr) {
        EXPECT_FALSE(url.has_value()) << "parsed as host " << url->host;
        return;
    }
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme, c.scheme);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, ParseUrlTest,
    testing::Values(
        ParseCase{"https://ixel.velmor.com/dashboard", "https", "ixel.velmor.com", std::nullopt},
        ParseCase{"HTTPS://IXEL.Velmor.COM/", "https", "ixel.velmor.com", std::nullopt},
        ParseCase{"https://ixel.velmor.com:443/", "https", "ixel.velmor.com", std::nullopt},
        ParseCase{"https://ixel.velmor.com:8443/", "https", "ixel.velmor.com", 8443},
        ParseCase{"http://127.0.0.1:3000", "http", "127.0.0.1", 3000},
        ParseCase{"http://127.0.0.1:03000/x", "http", "127.0.0.1", 3000},
        ParseCase{"http://localhost:80/", "http", "localhost", std::nullopt},
        ParseCase{"http://localhost:/", "http", "localhost", std::nullopt},
        // The authority ends at the first '/', '?', '#' or '\'; userinfo ends
        // at its last '@'.
        ParseCase{"https://ixel.velmor.com@evil.test/", "https", "evil.test", std::nullopt},
        ParseCase{"https://a@b@evil.test/", "https", "evil.test", std::nullopt},
        ParseCase{"https://user:pw@ixel.velmor.com/", "https", "ixel.velmor.com", std::nullopt},
        ParseCase{"https://evil.test\\@ixel.velmor.com/", "https", "evil.test", std::nullopt},
        ParseCase{"https://evil.test?@ixel.velmor.com/", "https", "evil.test", std::nullopt},
        ParseCase{"https://evil.test#@ixel.velmor.com/", "https", "evil.test", std::nullopt},
        // Slashes after the scheme are read as a browser reads them.
        ParseCase{"https:evil.test/", "https", "evil.test", std::nullopt},
        ParseCase{"https:\\\\evil.test/", "https", "evil.test", std::nullopt},
        ParseCase{"https:///evil.test/", "https", "evil.test", std::nullopt},
        // Hosts: percent-decoding, IPv4 numbers in any notation, IPv6.
        ParseCase{"https://ixel%2Evelmor%2ecom/", "https", "ixel.velmor.com", std::nullopt},
        ParseCase{"http://0x7f.0.0.1:3000/", "http", "127.0.0.1", 3000},
        ParseCase{"http://0177.0.0.1:3000/", "http", "127.0.0.1", 3000},
        ParseCase{"http://2130706433:3000/", "http", "127.0.0.1", 3000},
        ParseCase{"http://127.1:3000/", "http", "127.0.0.1", 3000},
        ParseCase{"http://127.0.0.1.:3000/", "http", "127.0.0.1", 3000},
        ParseCase{"http://[::1]:3000/", "http", "[::1]", 3000},
        ParseCase{"http://[0:0:0:0:0:0:0:1]/", "http", "[::1]", std::nullopt},
        ParseCase{"http://[::FFFF:127.0.0.1]/", "http", "[::ffff:7f00:1]", std::nullopt},
        ParseCase{"http://[1:0:0:2:0:0:0:3]/", "http", "[1:0:0:2::3]", std::nullopt},
        ParseCase{"ixel://localhost/bubble.html", "ixel", "localhost", std::nullopt},
        ParseCase{"IXEL://localhost/hud.html?x#y", "ixel", "localhost", std::nullopt},
        ParseCase{"ixel://LOCALHOST/", "ixel", "LOCALHOST", std::nullopt},
        // Refused: other schemes, malformed servers, anything outside
        // printable ASCII.
        ParseCase{"", nullptr, nullptr, std::nullopt},
        ParseCase{"ftp://ixel.velmor.com/", nullptr, nullptr, std::nullopt},
        ParseCase{"about:blank", nullptr, nullptr, std::nullopt},
        ParseCase{"data:text/html,hi", nullptr, nullptr, std::nullopt},
        ParseCase{"javascript:alert(1)", nullptr, nullptr, std::nullopt},
        ParseCase{"ixel:/bubble.html", nullptr, nullptr, std::nullopt},
        ParseCase{"ixel:///bubble.html", nullptr, nullptr, std::nullopt},
        ParseCase{"https://", nullptr, nullptr, std::nullopt},
        ParseCase{"https:///", nullptr, nullptr, std::nullopt},
        ParseCase{"https://user@/", nullptr, nullptr, std::nullopt},
        ParseCase{"https://ixel.velmor.com:65536/", nullptr, nullptr, std::nullopt},
        ParseCase{"https://ixel.velmor.com:99999999999999999999/", nullptr, nullptr, std::nullopt},
        ParseCase{"https://ixel.velmor.com:44a/", nullptr, nullptr, std::nullopt},
        ParseCase{"https://ixel velmor.com/", nullptr, nullptr, std::nullopt},
        ParseCase{"https://ixel.velmor.com\t/", nullptr, nullptr, std::nullopt},
        ParseCase{" https://ixel.velmor.com/", nullptr, nullptr, std::nullopt},
        ParseCase{"https://ixel.velmor.com/\n", nullptr, nullptr, std::nullopt},
        ParseCase{"https://ixel.velmor.com\x7f/", nullptr, nullptr, std::nullopt},
        ParseCase{"https://ixel.v\xc3\xa9lmor.com/", nullptr, nullptr, std::nullopt},
        ParseCase{"https://ixel%00.velmor.com/", nullptr, nullptr, std::nullopt},
        ParseCase{"https://ixel%2fvelmor.com/", nullptr, nullptr, std::nullopt},
        ParseCase{"https://ixel%c3%a9.com/", nullptr, nullptr, std::nullopt},
        ParseCase{"https://ixel<velmor.com/", nullptr, nullptr, std::nullopt},
        ParseCase{"http://256.0.0.1/", nullptr, nullptr, std::nullopt},
        ParseCase{"http://1.2.3.4.5/", nullptr, nullptr, std::nullopt},
        ParseCase{"http://1..2/", nullptr, nullptr, std::nullopt},
        ParseCase{"http://09.0.0.1/", nullptr, nullptr, std::nullopt},
        ParseCase{"http://[::1/", nullptr, nullptr, std::nullopt},
        ParseCase{"http://[::1]x/", nullptr, nullptr, std::nullopt},
        ParseCase{"http://[1::2::3]/", nullptr, nullptr, std::nullopt},
        ParseCase{"http://[1:2:3:4:5:6:7:8:9]/", nullptr, nullptr, std::nullopt},
        ParseCase{"http://[::1.2.3.256]/", nullptr, nullptr, std::nullopt}),
    case_names<ParseCase>([](const ParseCase& c) { return std::string_view(c.input); }));

TEST(UrlOrigin, SerialisesSchemeHostAndANonDefaultPort) {
    const struct {
        const char* input;
        const char* origin;
        bool web;
    } cases[] = {
        {"http://127.0.0.1:3000/dashboard", "http://127.0.0.1:3000", true},
        {"HTTPS://User:pw@IXEL.Velmor.COM:443/x?y#z", "https://ixel.velmor.com", true},
        {"https://ixel.velmor.com:8443", "https://ixel.velmor.com:8443", true},
        {"ixel://localhost/bubble.html", "ixel://localhost", false},
    };
    for (const auto& c : cases) {
        const auto url = parse_url(c.input);
        ASSERT_TRUE(url.has_value()) << c.input;
        EXPECT_EQ(origin_of(*url), c.origin) << c.input;
        EXPECT_EQ(is_web_url(*url), c.web) << c.input;
    }
}

TEST(ParseUrl, KeepsPathQueryAndFragmentAsWritten) {
    const auto url = parse_url("https://u:p@Host.test:8443/a/b?c=d?e#f?g#h");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->username, "u");
    EXPECT_EQ(url->password, "p");
    EXPECT_EQ(url->path, "/a/b");
    EXPECT_EQ(url->query, "c=d?e");
    EXPECT_EQ(url->fragment, "f?g#h");

    const auto bare = parse_url("https://host.test");
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->path, "/");
    EXPECT_FALSE(bare->query.has_value());
    EXPECT_FALSE(bare->fragment.has_value());
}

TEST(ParseUrl, RefusesOverlongUrls) {
    const std::string base = "https://ixel.velmor.com/";
    EXPECT_TRUE(parse_url(base + std::string(kMaxUrlLength - base.size(), 'a')).has_value());
    EXPECT_FALSE(parse_url(base + std::string(kMaxUrlLength - base.size() + 1, 'a')).has_value());
}

TEST(UrlPattern, ReadsOnlyServerPatterns) {
    const auto loopback = parse_url_pattern("http://127.0.0.1:3000/*");
    ASSERT_TRUE(loopback.has_value());
    EXPECT_EQ(*loopback, (UrlPattern{"http", "127.0.0.1", 3000}));
    EXPECT_EQ(to_string(*loopback), "http://127.0.0.1:3000/*");
    EXPECT_EQ(to_string(*parse_url_pattern("HTTPS://Ixel.Velmor.com:443/*")), "https://ixel.velmor.com/*");

    for (const char* bad : {"http://127.0.0.1:3000/", "http://127.0.0.1:3000", "http://127.0.0.1:3000/a/*",
                            "http://127.0.0.1:3000/*?q", "http://u@127.0.0.1:3000/*", "http://:3000/*", "/*",
                            "*", "ftp://x/*"}) {
        EXPECT_FALSE(parse_url_pattern(bad).has_value()) << bad;
    }
}

struct MatchCase {
    const char* pattern;
    const char* url;
    bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.pattern << " vs " << testing::PrintToString(std::string(c.url));
}

class UrlPatternMatchTest : public testing::TestWithParam<MatchCase> {};

TEST_P(UrlPatternMatchTest, MatchesSchemeHostAndPortExactly) {
    const auto& c = GetParam();
    const auto pattern = parse_url_pattern(c.pattern);
    ASSERT_TRUE(pattern.has_value()) << c.pattern;
    EXPECT_EQ(matches(*pattern, std::string_view(c.url)), c.matches) << c.pattern << " vs " << c.url;
}

INSTANTIATE_TEST_SUITE_P(
    AccessPatterns, UrlPatternMatchTest,
    testing::Values(
        // Any path, query and fragment.
        MatchCase{"http://127.0.0.1:3000/*", "http://127.0.0.1:3000/", true},
        MatchCase{"http://127.0.0.1:3000/*", "http://127.0.0.1:3000", true},
        MatchCase{"http://127.0.0.1:3000/*", "http://127.0.0.1:3000/deep/page.html?x=1#top", true},
        MatchCase{"http://localhost:3000/*", "http://localhost:3000/dashboard", true},
        MatchCase{"http://localhost:3000/*", "http://LOCALHOST:3000/", true},
        MatchCase{"http://127.0.0.1:3000/*", "http://0x7f000001:3000/", true},
        MatchCase{"https://ixel.velmor.com/*", "https://ixel.velmor.com/dashboard", true},
        MatchCase{"https://ixel.velmor.com/*", "https://IXEL.VELMOR.COM:443/a", true},
        MatchCase{"https://ixel.velmor.com/*", "https://user:pw@ixel.velmor.com/", true},
        // Other port, other address form, other scheme.
        MatchCase{"http://127.0.0.1:3000/*", "http://127.0.0.1:3001/", false},
        MatchCase{"http://127.0.0.1:3000/*", "http://127.0.0.1/", false},
        MatchCase{"http://127.0.0.1:3000/*", "http://localhost:3000/", false},
        MatchCase{"http://127.0.0.1:3000/*", "https://127.0.0.1:3000/", false},
        MatchCase{"http://127.0.0.1:3000/*", "http://127.0.0.2:3000/", false},
        MatchCase{"http://localhost:3000/*", "http://localhost.:3000/", false},
        MatchCase{"https://ixel.velmor.com/*", "http://ixel.velmor.com/", false},
        MatchCase{"https://ixel.velmor.com/*", "https://ixel.velmor.com:8443/", false},
        // Look-alikes, subdomains and userinfo tricks.
        MatchCase{"https://ixel.velmor.com/*", "https://ixel.velmor.com.evil.test/", false},
        MatchCase{"https://ixel.velmor.com/*", "https://www.ixel.velmor.com/", false},
        MatchCase{"https://ixel.velmor.com/*", "https://evilixel.velmor.com/", false},
        MatchCase{"https://ixel.velmor.com/*", "https://ixel.velmor.co/", false},
        MatchCase{"https://ixel.velmor.com/*", "https://velmor.com/", false},
        MatchCase{"https://ixel.velmor.com/*", "https://ixel.velmor.com./", false},
        MatchCase{"https://ixel.velmor.com/*", "https://ixel.velmor.com@evil.test/", false},
        MatchCase{"https://ixel.velmor.com/*", "https://ixel.velmor.com:443@evil.test/", false},
        MatchCase{"https://ixel.velmor.com/*", "https://evil.test\\@ixel.velmor.com/", false},
        MatchCase{"https://ixel.velmor.com/*", "https://evil.test/https://ixel.velmor.com/", false},
        MatchCase{"https://ixel.velmor.com/*", "https://evil.test/?u=https://ixel.velmor.com/", false},
        MatchCase{"https://ixel.velmor.com/*", "https://ixel.velmor.com%00.evil.test/", false},
        MatchCase{"https://ixel.velmor.com/*", "not a url", false},
        MatchCase{"https://ixel.velmor.com/*", "", false}),
    case_names<MatchCase>([](const MatchCase& c) { return std::string_view(c.url); }));

}  // namespace
}  // namespace ixel
