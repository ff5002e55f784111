/*
 * Checks which strings count as web addresses and what is then done with them. One test runs a
 * table through is_openable_web_url alone. The other sends addresses through open_external into a
 * fake shell and compares what the shell recorded, so no browser is started.
 */
#include "ixel/open_url.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_shell.hpp"

namespace ixel {
namespace {

// The address is a std::string, not a C string, because one row carries a NUL byte and must keep
// what follows it.
struct UrlCase {
    std::string url;
    bool openable;
};

TEST(OpenUrl, OnlyAbsoluteWebUrlsAreOpenable) {
    const std::vector<UrlCase> cases{
        {"https://example.org", true},
        {"http://example.org/", true},
        {"https://example.org/a/b?q=1&x=%20y#frag", true},
        {"HTTPS://EXAMPLE.ORG/Path", true},
        {"hTtP://example.org", true},
        {"https://user:pw@example.org:8443/", true},
        {"http://127.0.0.1:3000/x", true},
        {"http://[::1]:8080/", true},
        {"https://example.org/caf%C3%A9", true},
        {"https://xn--caf-dma.example/", true},
        {"https://example.org/caf\xc3\xa9", false},
        {"https://example.org/\xc2\x85", false},       // NEL, a C1 control
        {"https://example.org/a\xc2\xa0" "b", false},  // no-break space
        {"https://example.org/a\xe2\x80\xa8" "b", false},  // line separator
        {"https://example.org?q", true},
        {"javascript:alert(1)", false},
        {"JavaScript://example.org/%0aalert(1)", false},
        {"file:///etc/passwd", false},
        {"file://host/share", false},
        {"mailto:someone@example.org", false},
        {"data:text/html,<b>x</b>", false},
        {"ftp://example.org/", false},
        {"httpx://example.org", false},
        {"https", false},
        {"https:", false},
        {"https:example.org", false},
        {"https:/example.org", false},
        {"https://", false},
        {"https:///path", false},
        {"https://@/", false},
        {"https://:80/", false},
        {"https://[]/", false},
        {"https://[::1/", false},
        {"//example.org/path", false},
        {"/etc/passwd", false},
        {"relative/path.html", false},
        {"example.org", false},
        {"", false},
        {" https://example.org", false},
        {"https://example.org ", false},
        {"https://exa mple.org", false},
        {"https://example.org/\tx", false},
        {"https://example.org/\nx", false},
        {"https://example.org/\rx", false},
        {"https://example.org/\x7fx", false},
        {std::string("https://example.org/\0x", 22), false},
        {"https:\\\\example.org", false},
        {"https://example.org\\@evil.test/", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_openable_web_url(c.url), c.openable) << c.url;
    }
}

// The accepted address must arrive byte for byte, with its capitals and its %2f as given, while
// the file: and javascript: ones leave no entry in the list.
TEST(OpenUrl, OpensTheUrlUnchangedOrNothing) {
    testing::FakeShell shell;
    App app{shell};
    open_external(app, "HTTPS://Example.org/A?b=C%2f#D");
    open_external(app, "file:///etc/passwd");
    open_external(app, "javascript:alert(1)");
    // From here broadcasts fail, yet the next address is still expected in the list: opening must
    // not depend on a broadcast getting through.
    shell.set_broadcasts_fail(true);
    open_external(app, "http://example.org/");
    EXPECT_EQ(shell.opened(),
              (std::vector<std::string>{"HTTPS://Example.org/A?b=C%2f#D", "http://example.org/"}));
}

}  // namespace
}  // namespace ixel
