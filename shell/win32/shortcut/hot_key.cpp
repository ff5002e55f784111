#include "shortcut/hot_key.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "system/system_text.hpp"

namespace ixel::win32 {
namespace {

struct Name {
    std::string_view name;  // lower case, as matched
    UINT value;
};

constexpr Name kModifiers[] = {
    {"ctrl", MOD_CONTROL},  {"control", MOD_CONTROL}, {"cmdorctrl", MOD_CONTROL}, {"commandorcontrol", MOD_CONTROL},
    {"shift", MOD_SHIFT},   {"alt", MOD_ALT},         {"super", MOD_WIN},         {"meta", MOD_WIN},
    {"win", MOD_WIN},
};

// Keys with a name; letters, digits and F1-F24 follow their own rule.
constexpr Name kNamedKeys[] = {
    {"space", VK_SPACE},    {"enter", VK_RETURN},   {"return", VK_RETURN}, {"escape", VK_ESCAPE},
    {"esc", VK_ESCAPE},     {"tab", VK_TAB},        {"backspace", VK_BACK}, {"delete", VK_DELETE},
    {"insert", VK_INSERT},  {"home", VK_HOME},      {"end", VK_END},       {"pageup", VK_PRIOR},
    {"pagedown", VK_NEXT},  {"up", VK_UP},          {"down", VK_DOWN},     {"left", VK_LEFT},
    {"right", VK_RIGHT},    {"printscreen", VK_SNAPSHOT}, {"pause", VK_PAUSE},
};

std::string lower(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

const Name* find(std::span<const Name> table, std::string_view name) {
    const auto found = std::ranges::find(table, name, &Name::name);
    return found == table.end() ? nullptr : &*found;
}

std::optional<UINT> key_code(std::string_view key) {
    if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
        return static_cast<UINT>(std::toupper(static_cast<unsigned char>(key[0])));
    }
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'f' &&
        std::all_of(key.begin() + 1, key.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        const int number = std::stoi(std::string(key.substr(1)));
        if (number >= 1 && number <= 24) return static_cast<UINT>(VK_F1 + number - 1);
    }
    if (const Name* named = find(kNamedKeys, key)) return named->value;
    return std::nullopt;
}

}  // namespace

Result<HotKey> parse_hot_key(std::string_view accelerator) {
    const std::string bad = "bad shortcut \"" + std::string(accelerator) + "\": ";
    HotKey hot_key;
    std::string_view rest = accelerator;
    while (true) {
        const auto plus = rest.find('+', 1);  // a lone "+" ends no part
        const std::string part = lower(rest.substr(0, plus));
        if (part.empty()) return fail(bad, "an empty part");
        if (plus == std::string_view::npos) {
            const auto key = key_code(part);
            if (!key) return fail(bad, "no key named ", part);
            hot_key.virtual_key = *key;
            return hot_key;
        }
        const Name* modifier = find(kModifiers, part);
        if (modifier == nullptr) return fail(bad, "no modifier named ", part);
        hot_key.modifiers |= modifier->value;
        rest.remove_prefix(plus + 1);
    }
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
