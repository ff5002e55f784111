#include "shortcut/hot_key.hpp"

#include <cctype>
#include <optional>
#include <string>
#include <utility>

#include "system/system_text.hpp"

namespace ixel::win32 {
namespace {

constexpr struct {
    AcceleratorModifier modifier;
    UINT value;
} kModifiers[] = {
    {kModControl, MOD_CONTROL},
    {kModAlt, MOD_ALT},
    {kModShift, MOD_SHIFT},
    {kModSuper, MOD_WIN},
};

// The virtual keys of the core's named keys, by X keysym name; letters,
// digits and F1-F24 follow their own rule. Punctuation is the US layout's key
// (VK_OEM_*), as Windows names them.
constexpr struct {
    std::string_view keysym;
    UINT value;
} kNamedKeys[] = {
    {"space", VK_SPACE},         {"Tab", VK_TAB},
    {"Return", VK_RETURN},       {"Escape", VK_ESCAPE},
    {"BackSpace", VK_BACK},      {"Delete", VK_DELETE},
    {"Insert", VK_INSERT},       {"Home", VK_HOME},
    {"End", VK_END},             {"Page_Up", VK_PRIOR},
    {"Page_Down", VK_NEXT},      {"Up", VK_UP},
    {"Down", VK_DOWN},           {"Left", VK_LEFT},
    {"Right", VK_RIGHT},         {"Print", VK_SNAPSHOT},
    {"Pause", VK_PAUSE},         {"plus", VK_OEM_PLUS},
    {"equal", VK_OEM_PLUS},      {"minus", VK_OEM_MINUS},
    {"comma", VK_OEM_COMMA},     {"period", VK_OEM_PERIOD},
    {"slash", VK_OEM_2},         {"grave", VK_OEM_3},
    {"bracketleft", VK_OEM_4},   {"backslash", VK_OEM_5},
    {"bracketright", VK_OEM_6},  {"apostrophe", VK_OEM_7},
    {"semicolon", VK_OEM_1},
};

std::optional<UINT> virtual_key(const std::string& keysym) {
    if (keysym.size() == 1) return static_cast<UINT>(std::toupper(static_cast<unsigned char>(keysym[0])));
    if (keysym.size() >= 2 && keysym[0] == 'F' && std::isdigit(static_cast<unsigned char>(keysym[1]))) {
        return static_cast<UINT>(VK_F1 + std::stoi(keysym.substr(1)) - 1);  // the core reads F1-F24 only
    }
    for (const auto& named : kNamedKeys) {
        if (named.keysym == keysym) return named.value;
    }
    return std::nullopt;
}

}  // namespace

Result<HotKey> hot_key_for(const Accelerator& accelerator) {
    HotKey hot_key;
    for (const auto& modifier : kModifiers) {
        if (accelerator.modifiers & modifier.modifier) hot_key.modifiers |= modifier.value;
    }
    const auto key = virtual_key(accelerator.keysym);
    if (!key) return fail("no Windows key for the shortcut's key ", accelerator.key_label);
    hot_key.virtual_key = *key;
    return hot_key;
}

Result<HotKey> parse_hot_key(std::string_view accelerator) {
    auto parsed = parse_accelerator(accelerator);
    if (!parsed) return std::move(parsed).error();
    return hot_key_for(*parsed);
}

Result<HotKeyRegistration> HotKeyRegistration::register_keys(HWND window, int id, std::string_view accelerator) {
    auto hot_key = parse_hot_key(accelerator);
    if (!hot_key) return std::move(hot_key).error();
    // MOD_NOREPEAT: keys held down post one WM_HOTKEY, not one per repeat.
    if (!RegisterHotKey(window, id, hot_key->modifiers | MOD_NOREPEAT, hot_key->virtual_key)) {
        const DWORD error = GetLastError();
        const std::string failed = "failed to register shortcut " + std::string(accelerator) + ": ";
        if (error == ERROR_HOTKEY_ALREADY_REGISTERED) {
            return fail(failed, "the key combination is held by another application (", error_text(error), ")");
        }
        return fail(failed, error_text(error));
    }
    return HotKeyRegistration(window, id);
}

HotKeyRegistration::HotKeyRegistration(HotKeyRegistration&& other) noexcept
    : window_(std::exchange(other.window_, nullptr)), id_(other.id_) {}

HotKeyRegistration::~HotKeyRegistration() {
    if (window_ != nullptr) UnregisterHotKey(window_, id_);
}

}  // namespace ixel::win32
