/*
 * Checks that shortcut text is parsed into one canonical form, or refused with an error that says
 * why. Both main tests walk a table of cases: valid text is parsed, printed back through
 * accelerator_text and compared along with its keysym, while malformed text must yield an error
 * that quotes the input and names the fault. A further test compares two parsed values directly,
 * so equality does not depend on how the shortcut was spelled.
 */
#include "ixel/accelerator.hpp"

#include <gtest/gtest.h>

namespace ixel {
namespace {

// The two expected names differ on purpose: canonical is the program's own spelling, keysym the
// name of the key alone. "Ctrl+Enter" gives "Control+Enter" but "Return", and a letter is upper
// case in the first and lower case in the second.
struct ValidCase {
    const char* text;
    const char* canonical;
    const char* keysym;
};

TEST(ParseAccelerator, AcceptsModifierSpellingsAndKeys) {
    const ValidCase cases[] = {
        {"Control+Shift+J", "Control+Shift+J", "j"},
        {"Ctrl+Shift+J", "Control+Shift+J", "j"},
        {"CommandOrControl+Shift+J", "Control+Shift+J", "j"},
        {"CmdOrCtrl+Shift+j", "Control+Shift+J", "j"},
        {"shift+ctrl+J", "Control+Shift+J", "j"},
        {" Ctrl + Shift + J ", "Control+Shift+J", "j"},
        {"Alt+F4", "Alt+F4", "F4"},
        {"Super+f24", "Super+F24", "F24"},
        {"Meta+Space", "Super+Space", "space"},
        {"Ctrl+Alt+Shift+Super+7", "Control+Alt+Shift+Super+7", "7"},
        {"Ctrl+Enter", "Control+Enter", "Return"},
        {"Ctrl+Return", "Control+Enter", "Return"},
        {"Ctrl+Esc", "Control+Escape", "Escape"},
        {"Ctrl+PageDown", "Control+PageDown", "Page_Down"},
        {"Ctrl+Plus", "Control+Plus", "plus"},
        {"Ctrl+-", "Control+Minus", "minus"},
        {"Ctrl+/", "Control+Slash", "slash"},
        {"F12", "F12", "F12"},
    };
    for (const ValidCase& c : cases) {
        // The result is checked before it is dereferenced, because a refused shortcut holds an
        // error and no value.
        auto parsed = parse_accelerator(c.text);
        ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error().message;
        EXPECT_EQ(accelerator_text(*parsed), c.canonical) << c.text;
        EXPECT_EQ(parsed->keysym, c.keysym) << c.text;
    }
}

TEST(ParseAccelerator, SpellingsOfOneShortcutCompareEqual) {
    auto a = parse_accelerator("Control+Shift+J");
    // Modifier order, alias and letter case all differ from the first spelling, yet none of them
    // may survive into the parsed value.
    auto b = parse_accelerator("shift+CmdOrCtrl+j");
    ASSERT_TRUE(a.ok()) << a.error().message;
    ASSERT_TRUE(b.ok()) << b.error().message;
    EXPECT_EQ(*a, *b);
}

struct InvalidCase {
    const char* text;
    const char* fault;  // part of the error text
};

TEST(ParseAccelerator, RejectsMalformedShortcutsWithTheReason) {
    const InvalidCase cases[] = {
        {"", "it is empty"},
        {"   ", "it is empty"},
        {"Ctrl+Shift", "no key after the modifiers"},
        {"Ctrl+Shift+", "no key after the last '+'"},
        {"Ctrl++J", "a part between '+' signs is empty"},
        {"+J", "a part between '+' signs is empty"},
        {"Ctrl+J+K", "only one key may follow the modifiers"},
        {"J+Ctrl", "only one key may follow the modifiers"},
        {"Hyper+J", "unknown modifier 'Hyper'"},
        {"Ctrl+Foo", "unknown key 'Foo'"},
        {"Ctrl+F0", "unknown key 'F0'"},
        {"Ctrl+F25", "unknown key 'F25'"},
        {"Ctrl+F01", "unknown key 'F01'"},
        {"Ctrl+JJ", "unknown key 'JJ'"},
        {"Ctrl+\xc3\xa9", "unknown key"},
    };
    for (const InvalidCase& c : cases) {
        auto parsed = parse_accelerator(c.text);
        ASSERT_FALSE(parsed.ok()) << "accepted: '" << c.text << "'";
        const std::string& error = parsed.error().message;
        // The input must be quoted exactly as given, blanks included, so "   " is expected as
        // "invalid shortcut '   '" and not trimmed.
        EXPECT_NE(error.find(std::string("invalid shortcut '") + c.text + "'"), std::string::npos) << error;
        // The fault is looked for as a substring, so wording around it may change without breaking
        // the test.
        EXPECT_NE(error.find(c.fault), std::string::npos) << c.text << " -> " << error;
    }
}

}  // namespace
}  // namespace ixel
