#pragma once
// The show shortcut as a Win32 hot key: the accelerator text ("Ctrl+Shift+J")
// read into RegisterHotKey's modifiers and virtual key, and the
// registration, which fails when another program holds the keys. Windows
// posts WM_HOTKEY with the registration's id to its window once per press.
#include <windows.h>

#include <string>
#include <string_view>

#include "ixel/result.hpp"

namespace ixel::win32 {

struct HotKey {
    UINT modifiers = 0;  // MOD_CONTROL | MOD_SHIFT | ...
    UINT virtual_key = 0;

    bool operator==(const HotKey&) const = default;
};

// Parts joined by '+', modifiers first and one key last, case-insensitive.
// Modifiers: Ctrl/Control/CmdOrCtrl/CommandOrControl, Shift, Alt,
// Super/Meta/Win. Keys: letters, digits, F1-F24 and a few named keys
// (Space, Enter, Escape, Tab, ...). A failure names the shortcut and the fault.
Result<HotKey> parse_hot_key(std::string_view accelerator);

// A hot key registered for `window` under `id`, unregistered when it goes.
class HotKeyRegistration {
public:
    static Result<HotKeyRegistration> register_keys(HWND window, int id, std::string_view accelerator);

    HotKeyRegistration(HotKeyRegistration&& other) noexcept;
    HotKeyRegistration& operator=(HotKeyRegistration&&) = delete;
    HotKeyRegistration(const HotKeyRegistration&) = delete;
    ~HotKeyRegistration();

private:
    HotKeyRegistration(HWND window, int id) : window_(window), id_(id) {}
    HWND window_ = nullptr;
    int id_ = 0;
};

}  // namespace ixel::win32
