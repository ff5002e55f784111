/*
 * Turns shortcut text such as "Ctrl+Shift+J" into a set of modifiers and one key, and writes the
 * parsed form back as canonical text. The parser splits the text at each '+', trims the parts,
 * looks up all but the last as modifiers and the last as a key, and stops with an error at the
 * first part that does not fit. Lookups ignore letter case and read constant tables only, so calls
 * share no changing state. Synonyms collapse on the way: "cmdorctrl+esc" parses to the Control
 * flag and the keysym "Escape", and is written back as "Control+Escape".
 */
#include "ixel/accelerator.hpp"

#include <cctype>
#include <optional>
#include <vector>

namespace ixel {
namespace {

struct ModifierName {
    std::string_view name;
    AcceleratorModifier flag;
};

// Names must be in lower case here, because modifier_named lowers the part before it compares.
// Several names may set one flag, so "ctrl+control+a" is accepted and equals "ctrl+a".
constexpr ModifierName kModifierNames[] = {
    {"control", kModControl},
    {"ctrl", kModControl},
    {"cmdorctrl", kModControl},
    {"commandorcontrol", kModControl},
    {"commandorctrl", kModControl},
    {"cmdorcontrol", kModControl},
    {"shift", kModShift},
    {"alt", kModAlt},
    {"super", kModSuper},
    {"meta", kModSuper},
};

struct NamedKey {
    std::string_view name;    // lower case, as matched
    std::string_view keysym;  // X keysym name
    std::string_view label;   // as shown in the canonical text
};

// Rows for the same key must agree in keysym and label, or synonyms would give different canonical
// texts. Each label in lower case is itself a name in this table, which lets canonical text be
// parsed again. The plus key has no "+" row, since the text is split at that sign before any
// lookup.
constexpr NamedKey kNamedKeys[] = {
    {"space", "space", "Space"},
    {"tab", "Tab", "Tab"},
    {"enter", "Return", "Enter"},
    {"return", "Return", "Enter"},
    {"escape", "Escape", "Escape"},
    {"esc", "Escape", "Escape"},
    {"backspace", "BackSpace", "Backspace"},
    {"delete", "Delete", "Delete"},
    {"del", "Delete", "Delete"},
    {"insert", "Insert", "Insert"},
    {"ins", "Insert", "Insert"},
    {"home", "Home", "Home"},
    {"end", "End", "End"},
    {"pageup", "Page_Up", "PageUp"},
    {"pagedown", "Page_Down", "PageDown"},
    {"up", "Up", "Up"},
    {"down", "Down", "Down"},
    {"left", "Left", "Left"},
    {"right", "Right", "Right"},
    {"arrowup", "Up", "Up"},
    {"arrowdown", "Down", "Down"},
    {"arrowleft", "Left", "Left"},
    {"arrowright", "Right", "Right"},
    {"printscreen", "Print", "PrintScreen"},
    {"print", "Print", "PrintScreen"},
    {"pause", "Pause", "Pause"},
    {"plus", "plus", "Plus"},
    {"minus", "minus", "Minus"},
    {"-", "minus", "Minus"},
    {"equal", "equal", "Equal"},
    {"=", "equal", "Equal"},
    {"comma", "comma", "Comma"},
    {",", "comma", "Comma"},
    {"period", "period", "Period"},
    {".", "period", "Period"},
    {"slash", "slash", "Slash"},
    {"/", "slash", "Slash"},
    {"backslash", "backslash", "Backslash"},
    {"\\", "backslash", "Backslash"},
    {"semicolon", "semicolon", "Semicolon"},
    {";", "semicolon", "Semicolon"},
    {"quote", "apostrophe", "Quote"},
    {"'", "apostrophe", "Quote"},
    {"backquote", "grave", "Backquote"},
    {"`", "grave", "Backquote"},
    {"bracketleft", "bracketleft", "BracketLeft"},
    {"[", "bracketleft", "BracketLeft"},
    {"bracketright", "bracketright", "BracketRight"},
    {"]", "bracketright", "BracketRight"},
};

std::string lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char matters for bytes above 127: a negative char passed to
    // std::tolower is undefined behaviour.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::optional<AcceleratorModifier> modifier_named(std::string_view part) {
    const std::string name = lower(part);
    for (const ModifierName& modifier : kModifierNames) {
        if (modifier.name == name) return modifier.flag;
    }
    return std::nullopt;
}

// The key for one part, or nullopt for a name that is no key.
std::optional<Accelerator> key_named(std::string_view part) {
    Accelerator key;
    // A single letter or digit needs no table row: "j" and "J" both give the keysym "j" and the
    // label "J". Single punctuation characters go on to the table.
    if (part.size() == 1 && std::isalnum(static_cast<unsigned char>(part[0]))) {
        const char c = part[0];
        key.keysym = std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        key.key_label = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        return key;
    }
    const std::string name = lower(part);
    // No name in kNamedKeys has two or three characters and starts with 'f', so a part of this
    // shape that is no function key can be refused without searching the table.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        int number = 0;
        for (size_t i = 1; i < name.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
            number = number * 10 + (name[i] - '0');
        }
        // The test for a leading zero refuses "f05", which would otherwise count as F5; "f25"
        // fails the upper limit.
        if (name[1] == '0' || number < 1 || number > 24) return std::nullopt;
        key.keysym = "F" + std::to_string(number);
        key.key_label = key.keysym;
        return key;
    }
    for (const NamedKey& named : kNamedKeys) {
        if (named.name == name) {
            key.keysym = std::string(named.keysym);
            key.key_label = std::string(named.label);
            return key;
        }
    }
    return std::nullopt;
}

Error invalid(std::string_view text, std::string_view why) {
    return fail("invalid shortcut '", std::string(text), "': ", std::string(why));
}

}  // namespace

Result<Accelerator> parse_accelerator(std::string_view text) {
    // Tested before the split, so that blank text gets its own message instead of the one about a
    // missing key after '+'.
    if (trim(text).empty()) return invalid(text, "it is empty");

    std::vector<std::string_view> parts;
    // At least one part is always pushed, which makes parts.back() below valid. A trailing '+'
    // yields an empty last part: "Ctrl+" becomes "Ctrl" and "".
    for (size_t start = 0;;) {
        const size_t plus = text.find('+', start);
        parts.push_back(trim(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start)));
        if (plus == std::string_view::npos) break;
        start = plus + 1;
    }

    Accelerator accelerator;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string_view part = parts[i];
        if (part.empty()) return invalid(text, "a part between '+' signs is empty");
        if (auto flag = modifier_named(part)) {
            accelerator.modifiers |= *flag;
            continue;
        }
        // The key lookup only chooses the message: "J+Ctrl" is told that the key must come last,
        // "Foo+J" that 'Foo' is an unknown modifier.
        if (key_named(part)) return invalid(text, "only one key may follow the modifiers, and it must come last");
        return invalid(text, "unknown modifier '" + std::string(part) + "'");
    }

    const std::string_view last = parts.back();
    if (last.empty()) return invalid(text, "no key after the last '+'");
    // Must precede the key lookup, or "Ctrl+Shift" would be reported as having the unknown key
    // 'Shift'.
    if (modifier_named(last)) return invalid(text, "no key after the modifiers");
    auto key = key_named(last);
    if (!key) return invalid(text, "unknown key '" + std::string(last) + "'");
    accelerator.keysym = std::move(key->keysym);
    accelerator.key_label = std::move(key->key_label);
    return accelerator;
}

namespace {

// The modifiers as the canonical text names them, in the order they are
// written.
struct ModifierSpelling {
    AcceleratorModifier flag;
    const char* name;
};
// The row order, not the typed order, decides the text: "shift+ctrl+j" is written
// "Control+Shift+J". A flag without a row here would be left out of the text silently.
constexpr ModifierSpelling kModifierSpellings[] = {
    {kModControl, "Control"},
    {kModAlt, "Alt"},
    {kModShift, "Shift"},
    {kModSuper, "Super"},
};

}  // namespace

std::string accelerator_text(const Accelerator& accelerator) {
    std::string text;
    for (const ModifierSpelling& modifier : kModifierSpellings) {
        if (accelerator.modifiers & modifier.flag) text += std::string(modifier.name) + "+";
    }
    return text + accelerator.key_label;
}

}  // namespace ixel
