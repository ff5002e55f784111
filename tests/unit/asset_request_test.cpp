// Which embedded file answers a request to the program's own origin: the
// origin, the method and the path lookup, over a small table of its own.
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string_view>

#include "ixel/assets.hpp"

namespace ixel {
namespace {

constexpr AssetEntry kTable[] = {
    {"/bubble.html", {}, 10},
    {"/index.html", {}, 20},
    {"/models/model.tar.gz", {}, 30},
};

TEST(AssetRequest, OnlyReadsOfTheProgramsOwnOriginAreServed) {
    struct Case {
        std::string_view url;
        std::string_view method;
        std::optional<std::string_view> served;
    };
    const Case cases[] = {
        {"ixel://localhost/bubble.html", "GET", "/bubble.html"},
        {"ixel://localhost/bubble", "", "/bubble.html"},
        {"ixel://localhost/bubble.html?x=1#top", "HEAD", "/bubble.html"},
        {"ixel://localhost/", "GET", "/index.html"},
        {"ixel://localhost", "GET", "/index.html"},
        {"ixel://localhost/models/model.tar.gz", "GET", "/models/model.tar.gz"},
        {"ixel://localhost/bubble.html", "POST", std::nullopt},
        {"ixel://localhost:8080/bubble.html", "GET", std::nullopt},
        {"ixel://other/bubble.html", "GET", std::nullopt},
        {"https://localhost/bubble.html", "GET", std::nullopt},
        {"ixel://localhost/Bubble.html", "GET", "/index.html"},
        {"ixel://localhost/nothing/../bubble.html", "GET", "/index.html"},
    };
    for (const Case& c : cases) {
        const auto entry = find_served_asset(kTable, c.url, c.method);
        ASSERT_EQ(entry.has_value(), c.served.has_value()) << c.url << " " << c.method;
        if (entry) {
            EXPECT_EQ(entry->path, *c.served) << c.url;
        }
    }
    // Without an index page, what is not a key is not found.
    EXPECT_FALSE(find_served_asset(std::span(kTable).first(1), "ixel://localhost/missing", "GET"));
}

}  // namespace
}  // namespace ixel
