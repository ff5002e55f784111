// The strip above the panel's page: hidden on the dashboard's origins, and
// elsewhere the host of the page committed, in the strip and the title.
#include <gtest/gtest.h>

#include <string>

#include "ixel/origin_strip.hpp"

namespace ixel {
namespace {

TEST(OriginStrip, ShownWithTheHostOffTheDashboardsOrigins) {
    const BrowserPolicy policy = *make_browser_policy("https://ixel.example/dashboard");
    struct Case {
        const char* committed;
        bool shown;
        const char* host;  // a part of the host's text
    };
    const Case cases[] = {
        {"https://ixel.example/dashboard", false, ""},
        {"https://ixel.example/settings?tab=2", false, ""},
        {"https://elsewhere.example/login?token=secret", true, "elsewhere.example"},
        {"https://ixel.example.evil.example/", true, "ixel.example.evil.example"},
        {"http://ixel.example/dashboard", true, "ixel.example"},  // the dashboard only over https
        {"about:blank", true, "about"},
    };
    for (const Case& c : cases) {
        const OriginStrip strip = origin_strip(policy, c.committed, "Ixel");
        EXPECT_EQ(strip.shown, c.shown) << c.committed;
        if (!c.shown) {
            EXPECT_EQ(strip.host, "") << c.committed;
            EXPECT_EQ(strip.title, "Ixel") << c.committed;
            continue;
        }
        EXPECT_NE(strip.host.find(c.host), std::string::npos) << c.committed << ": " << strip.host;
        EXPECT_EQ(strip.host.find("token"), std::string::npos) << "the host alone, never the path or query";
        EXPECT_NE(strip.title.find(strip.host), std::string::npos) << strip.title;
        EXPECT_NE(strip.title.find("Ixel"), std::string::npos) << strip.title;
    }
    EXPECT_EQ(back_label("Ixel"), "Back to Ixel");
}

}  // namespace
}  // namespace ixel
