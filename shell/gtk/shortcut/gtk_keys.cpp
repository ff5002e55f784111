/*
 * Turns accelerator text into a GDK key value and modifier mask: the core parser checks the text,
 * then its keysym name and modifier flags are translated separately.
 */
#include "shortcut/gtk_keys.hpp"

#include <string>
#include <utility>

#include "ixel/accelerator.hpp"

namespace ixel::gtk {
namespace {

struct ModifierMask {
    AcceleratorModifier flag;
    GdkModifierType mask;
};
constexpr ModifierMask kModifierMasks[] = {
    {kModControl, GDK_CONTROL_MASK},
    {kModAlt, GDK_MOD1_MASK},
    {kModShift, GDK_SHIFT_MASK},
    {kModSuper, GDK_SUPER_MASK},
};

}  // namespace

Result<GtkKeys> gtk_keys(std::string_view text) {
    auto parsed = parse_accelerator(text);
    if (!parsed) return std::move(parsed).error();
    GtkKeys keys;
    // The core names keys by their X keysym names, which GDK's key values
    // share.
    keys.key = gdk_keyval_from_name(parsed->keysym.c_str());
    // GDK answers GDK_KEY_VoidSymbol for a name it does not know, so text that parsed well can
    // still fail here.
    if (keys.key == GDK_KEY_VoidSymbol || keys.key == 0) return fail("unknown key in ", std::string(text));
    for (const ModifierMask& modifier : kModifierMasks) {
        if (parsed->modifiers & modifier.flag) keys.modifiers = GdkModifierType(keys.modifiers | modifier.mask);
    }
    return keys;
}

}  // namespace ixel::gtk
