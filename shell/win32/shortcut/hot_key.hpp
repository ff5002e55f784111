#pragma once
// The show shortcut as a Win32 hot key: the core's accelerator
// ("Ctrl+Shift+J", read by parse_accelerator) carried over to
// RegisterHotKey's modifiers and virtual key, and the registration, which
// fails when another program holds the keys. Windows posts WM_HOTKEY with the
// registration's id to its window once per press.
#include <windows.h>

#include <string_view>

#include "ixel/accelerator.hpp"
#include "ixel/result.hpp"

namespace ixel::win32 {

struct HotKey {
    UINT modifiers = 0;  // MOD_CONTROL | MOD_SHIFT | ...
    UINT virtual_key = 0;

    bool operator==(const HotKey&) const = default;
};

// The accelerator's modifiers and key as Win32 codes. Every key the core
// reads has one; a failure names the key that has none.
Result<HotKey> hot_key_for(const Accelerator& accelerator);

// The accelerator text read by the core, then carried over by hot_key_for.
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
