#pragma once
// Keyboard accelerators written as text ("Control+Shift+J", "Ctrl+Alt+F5"),
// parsed into modifier flags and one key. Needs no display.
#include <string>
#include <string_view>

#include "ixel/result.hpp"

namespace ixel {

enum AcceleratorModifier : unsigned {
    kModControl = 1u << 0,
    kModAlt = 1u << 1,
    kModShift = 1u << 2,
    kModSuper = 1u << 3,
};

struct Accelerator {
    unsigned modifiers = 0;   // AcceleratorModifier flags
    std::string keysym;       // X keysym name of the key: "j", "F5", "space", "Return"
    std::string key_label;    // the key as written in accelerator_text: "J", "F5", "Space"

    bool operator==(const Accelerator&) const = default;
};

// Parts are joined by '+', modifiers first and exactly one key last; names
// are case-insensitive and blanks around parts are ignored. Modifiers:
// Control/Ctrl/CmdOrCtrl/CommandOrControl, Shift, Alt, Super/Meta. Keys:
// letters, digits, F1-F24 and named keys (Space, Enter, Escape, Up, ...).
// A failure names the shortcut and the fault.
Result<Accelerator> parse_accelerator(std::string_view text);

// Canonical text, modifiers in the order Control, Alt, Shift, Super:
// "Control+Shift+J".
std::string accelerator_text(const Accelerator& accelerator);

}  // namespace ixel
