// The accelerator's keys as GTK binds and draws them, read without a display.
#include "shortcut/gtk_keys.hpp"

#include <gtest/gtest.h>

namespace ixel::gtk {
namespace {

struct KeysCase {
    const char* text;
    guint key;
    GdkModifierType modifiers;
};

// Expected keys are the unshifted symbols: Ctrl+Shift+J must give GDK_KEY_j with the Shift bit
// apart, not GDK_KEY_J. Alt maps to GDK_MOD1_MASK, and Meta and Super both map to GDK_SUPER_MASK.
TEST(GtkKeys, ReadsEveryModifierAndKindOfKey) {
    const KeysCase cases[] = {
        {"Ctrl+Shift+J", GDK_KEY_j, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK)},
        {"Alt+F4", GDK_KEY_F4, GDK_MOD1_MASK},
        {"Meta+Space", GDK_KEY_space, GDK_SUPER_MASK},
        {"Ctrl+Alt+Shift+Super+7", GDK_KEY_7,
         GdkModifierType(GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK | GDK_SUPER_MASK)},
        {"Ctrl+PageDown", GDK_KEY_Page_Down, GDK_CONTROL_MASK},
        {"Ctrl+'", GDK_KEY_apostrophe, GDK_CONTROL_MASK},
        {"Ctrl+`", GDK_KEY_grave, GDK_CONTROL_MASK},
        {"F12", GDK_KEY_F12, GdkModifierType(0)},
    };
    for (const KeysCase& c : cases) {
        auto keys = gtk_keys(c.text);
        // Must be an ASSERT, since the lines below read the key and modifiers out of the result; a
        // failing row also ends the test before the later rows.
        ASSERT_TRUE(keys.ok()) << c.text << ": " << keys.error().message;
        EXPECT_EQ(keys->key, c.key) << c.text;
        EXPECT_EQ(keys->modifiers, c.modifiers) << c.text;
    }
}

TEST(GtkKeys, RefusesWhatTheAcceleratorReadingRefuses) {
    auto keys = gtk_keys("Hyper+J");
    ASSERT_FALSE(keys.ok());
    // Looks just for the offending word, so the rest of the message can be reworded freely.
    EXPECT_NE(keys.error().message.find("Hyper"), std::string::npos) << keys.error().message;
}

}  // namespace
}  // namespace ixel::gtk
