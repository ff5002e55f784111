// The accelerator text read into RegisterHotKey's modifiers and virtual key.
#include <gtest/gtest.h>

#include "ixel/show_shortcut.hpp"
#include "shortcut/hot_key.hpp"

namespace ixel::win32 {
namespace {

TEST(HotKey, ReadsModifiersAndKey) {
    struct Case {
        std::string_view text;
        HotKey expected;
    };
    const Case cases[] = {
        {kShowShortcut, {MOD_CONTROL | MOD_SHIFT, 'J'}},
        {"control + alt + f5", {MOD_CONTROL | MOD_ALT, VK_F5}},
        {"Super+F24", {MOD_WIN, VK_F24}},
        {"CmdOrCtrl+Space", {MOD_CONTROL, VK_SPACE}},
        {"Shift+7", {MOD_SHIFT, '7'}},
        {"Escape", {0, VK_ESCAPE}},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_hot_key(c.text);
        ASSERT_TRUE(parsed) << c.text << ": " << parsed.error().message;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(HotKey, NamesTheFault) {
    struct Case {
        std::string_view text;
        std::string_view fault;
    };
    const Case cases[] = {
        {"Ctrl+Shift", "no key named shift"}, {"Hyper+J", "no modifier named hyper"},
        {"Ctrl+F25", "no key named f25"},     {"", "an empty part"},
        {"Ctrl++J", "no key named +j"},       {"J+Ctrl", "no modifier named j"},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_hot_key(c.text);
        ASSERT_FALSE(parsed) << c.text;
        EXPECT_EQ(parsed.error().message, "bad shortcut \"" + std::string(c.text) + "\": " + std::string(c.fault));
    }
}

}  // namespace
}  // namespace ixel::win32
