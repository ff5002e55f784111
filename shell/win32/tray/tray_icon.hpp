#pragma once
// The tray icon and its menu through Shell_NotifyIcon: the icon with its
// tooltip, and on a click the menu of the core's table (each item its label,
// the shortcut's keys after a tab, plain and enabled); the chosen item's id
// goes to `on_item`. The icon is put up again whenever the taskbar comes
// (the "TaskbarCreated" broadcast), so a tray host that starts later still
// gets it.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "ixel/result.hpp"
#include "ixel/tray_menu.hpp"
#include "system/unique_handles.hpp"

namespace ixel::win32 {

// A 32-bit icon from straight-alpha RGBA (width × height, top row first);
// null when the pixels do not fit the size or Windows refuses.
UniqueIcon icon_from_rgba(std::span<const std::uint8_t> rgba, int width, int height);
// The message the taskbar broadcasts when it starts: tray icons are added again.
UINT taskbar_created_message();
// Shows `menu` at the pointer for a tray icon's hidden `owner` window and
// returns the command chosen (0 for none); a click elsewhere closes it.
UINT track_tray_menu(HWND owner, HMENU menu);

struct TrayIconInputs {
    std::string_view tooltip;
    std::span<const TrayMenuItem> items;
    std::span<const std::uint8_t> icon_rgba;  // straight-alpha RGBA, side × side
    int icon_side = 0;
    std::string no_host_notice;  // printed once when no tray host takes the icon
};

class TrayIcon {
public:
    // Needs the calling thread to pump messages for clicks to arrive.
    static Result<TrayIcon> show(const TrayIconInputs& inputs, std::function<void(std::string_view id)> on_item);

    TrayIcon(TrayIcon&&) noexcept;
    TrayIcon& operator=(TrayIcon&&) = delete;
    ~TrayIcon();

    struct State;

private:
    explicit TrayIcon(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace ixel::win32
