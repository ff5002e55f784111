// The accelerator text read into RegisterHotKey's modifiers and virtual key.
#include <gtest/gtest.h>

#include "ixel/accelerator.hpp"
#include "ixel/show_shortcut.hpp"
#include "shortcut/hot_key.hpp"

namespace ixel::win32 {
namespace {

// Each text goes through parse_hot_key and the whole HotKey is compared, so a stray or missing
// modifier fails just as a wrong key does.
TEST(HotKey, ReadsModifiersAndKey) {
    struct Case {
        std::string_view text;
        HotKey expected;
    };
    // Between them the rows fix that case, spaces around the plus and modifier order don't matter,
    // that Super and Meta both give MOD_WIN, and that a key may stand without modifiers: "Escape"
    // gives 0 and VK_ESCAPE.
    const Case cases[] = {
        {kShowShortcut, {MOD_CONTROL | MOD_SHIFT, 'J'}},
        {"control + alt + f5", {MOD_CONTROL | MOD_ALT, VK_F5}},
        {"Super+F24", {MOD_WIN, VK_F24}},
        {"Meta+Shift+Alt+Ctrl+K", {MOD_WIN | MOD_SHIFT | MOD_ALT | MOD_CONTROL, 'K'}},
        {"CmdOrCtrl+Space", {MOD_CONTROL, VK_SPACE}},
        {"Shift+7", {MOD_SHIFT, '7'}},
        {"Escape", {0, VK_ESCAPE}},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_hot_key(c.text);
        // Must come before the dereference below; a failed parse ends the test here, leaving the
        // later rows unrun.
        ASSERT_TRUE(parsed) << c.text << ": " << parsed.error().message;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

// The core reads the text and names the fault; the Win32 side adds none.
TEST(HotKey, HandsOnTheCoreFault) {
    // F25 is one past the highest function key accepted above, and "J+Ctrl" has its key ahead of
    // the modifier.
    for (const std::string_view text : {"Ctrl+Shift", "Hyper+J", "Ctrl+F25", "", "Ctrl++J", "J+Ctrl"}) {
        const auto parsed = parse_hot_key(text);
        ASSERT_FALSE(parsed) << text;
        // Compared with the core's own message rather than fixed wording, so rewording it there
        // needs no change here.
        EXPECT_EQ(parsed.error().message, parse_accelerator(text).error().message);
    }
}

// Every key the core reads has a virtual key of its own kind.
TEST(HotKey, CarriesEveryCoreKey) {
    struct Case {
        std::string_view key;
        UINT expected;
    };
    // Letters expect the upper-case character in either case, as Win32 virtual keys for letters
    // are. "Plus" is spelled out because + separates the parts, and it shares VK_OEM_PLUS with
    // "=".
    const Case cases[] = {
        {"a", 'A'},          {"Z", 'Z'},          {"0", '0'},           {"F1", VK_F1},
        {"f12", VK_F12},     {"Tab", VK_TAB},     {"Enter", VK_RETURN}, {"Backspace", VK_BACK},
        {"Del", VK_DELETE},  {"Ins", VK_INSERT},  {"Home", VK_HOME},    {"End", VK_END},
        {"PageUp", VK_PRIOR}, {"PageDown", VK_NEXT}, {"Up", VK_UP},     {"ArrowDown", VK_DOWN},
        {"Left", VK_LEFT},   {"Right", VK_RIGHT}, {"PrintScreen", VK_SNAPSHOT}, {"Pause", VK_PAUSE},
        {"Plus", VK_OEM_PLUS}, {"=", VK_OEM_PLUS}, {"-", VK_OEM_MINUS}, {",", VK_OEM_COMMA},
        {".", VK_OEM_PERIOD}, {"/", VK_OEM_2},   {"`", VK_OEM_3},      {"[", VK_OEM_4},
        {"\\", VK_OEM_5},   {"]", VK_OEM_6},     {"'", VK_OEM_7},      {";", VK_OEM_1},
    };
    for (const Case& c : cases) {
        // A modifier in front shows the key is read as the last part: "PageUp" becomes
        // "Alt+PageUp" and must give MOD_ALT with VK_PRIOR.
        const std::string text = "Alt+" + std::string(c.key);
        const auto parsed = parse_hot_key(text);
        ASSERT_TRUE(parsed) << text << ": " << parsed.error().message;
        // The parentheses keep the macro from splitting its arguments at the comma inside the
        // braces.
        EXPECT_EQ(*parsed, (HotKey{MOD_ALT, c.expected})) << text;
    }
}

}  // namespace
}  // namespace ixel::win32
