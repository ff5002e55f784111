#include "tray/tray_icon.hpp"

#include <shellapi.h>

#include <cwchar>
#include <utility>
#include <vector>

#include "ixel/warning.hpp"
#include "system/system_text.hpp"
#include "system/unique_handles.hpp"
#include "system/window_class.hpp"

namespace ixel::win32 {

struct TrayIcon::State {
    TrayIconInputs inputs;
    std::function<void(std::string_view id)> on_item;
    UniqueIcon icon;
    UniqueWindow window;
    bool added = false;
    bool notice_printed = false;
};

namespace {

constexpr wchar_t kWindowClass[] = L"IxelTrayIcon";
constexpr UINT kIconId = 1;
constexpr UINT kTrayMessage = WM_APP + 1;
// Menu commands are the item's index plus one (0 is "nothing chosen").
constexpr UINT kFirstCommand = 1;

}  // namespace

UINT taskbar_created_message() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

// A 32-bit icon's colour bitmap: straight-alpha BGRA, bottom-up unless the
// height is negative (top row first, as the RGBA is).
UniqueIcon icon_from_rgba(std::span<const std::uint8_t> rgba, int width, int height) {
    if (width < 1 || height < 1 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return {};
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = width;
    header.bV5Height = -height;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00ff0000;
    header.bV5GreenMask = 0x0000ff00;
    header.bV5BlueMask = 0x000000ff;
    header.bV5AlphaMask = 0xff000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    UniqueBitmap colour(CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits,
                                         nullptr, 0));
    ReleaseDC(nullptr, screen);
    if (!colour || bits == nullptr) return {};
    auto* out = static_cast<std::uint8_t*>(bits);
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        out[i] = rgba[i + 2];
        out[i + 1] = rgba[i + 1];
        out[i + 2] = rgba[i];
        out[i + 3] = rgba[i + 3];
    }
    UniqueBitmap mask(CreateBitmap(width, height, 1, 1, nullptr));
    ICONINFO info{TRUE, 0, 0, mask.get(), colour.get()};
    return UniqueIcon(CreateIconIndirect(&info));
}

UINT track_tray_menu(HWND owner, HMENU menu) {
    POINT at{};
    GetCursorPos(&at);
    // The menu closes when the user clicks elsewhere only if its owner is
    // the foreground window.
    SetForegroundWindow(owner);
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, owner, nullptr));
    PostMessageW(owner, WM_NULL, 0, 0);
    return chosen;
}

namespace {

NOTIFYICONDATAW icon_data(const TrayIcon::State& state) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = state.window.get();
    data.uID = kIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayMessage;
    data.hIcon = state.icon.get();
    std::wcsncpy(data.szTip, wide(state.inputs.tooltip).c_str(), std::size(data.szTip) - 1);
    return data;
}

void add_icon(TrayIcon::State& state) {
    NOTIFYICONDATAW data = icon_data(state);
    state.added = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    if (!state.added && !state.notice_printed) {
        state.notice_printed = true;
        warn(state.inputs.no_host_notice);
    }
}

void show_menu(TrayIcon::State& state) {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return;
    UINT command = kFirstCommand;
    for (const TrayMenuItem& item : state.inputs.items) {
        std::string text(item.label);
        if (!item.accelerator.empty()) text += "\t" + std::string(item.accelerator);
        AppendMenuW(menu, MF_STRING | MF_ENABLED, command++, wide(text).c_str());
    }
    const UINT chosen = track_tray_menu(state.window.get(), menu);
    DestroyMenu(menu);
    if (chosen >= kFirstCommand && chosen - kFirstCommand < state.inputs.items.size()) {
        state.on_item(state.inputs.items[chosen - kFirstCommand].id);
    }
}

LRESULT CALLBACK tray_window(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* state = reinterpret_cast<TrayIcon::State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (state != nullptr) {
        if (message == kTrayMessage && (LOWORD(lparam) == WM_LBUTTONUP || LOWORD(lparam) == WM_RBUTTONUP)) {
            show_menu(*state);
            return 0;
        }
        if (message == taskbar_created_message()) {
            add_icon(*state);
            return 0;
        }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

Result<TrayIcon> TrayIcon::show(const TrayIconInputs& inputs, std::function<void(std::string_view id)> on_item) {
    taskbar_created_message();
    if (!register_window_class(kWindowClass, tray_window)) {
        return fail("cannot show the tray icon: ", error_text(GetLastError()));
    }
    auto state = std::make_unique<State>();
    state->inputs = inputs;
    state->on_item = std::move(on_item);
    state->icon = icon_from_rgba(inputs.icon_rgba, inputs.icon_side, inputs.icon_side);
    if (!state->icon) return fail("cannot show the tray icon: its picture: ", error_text(GetLastError()));
    // A hidden top-level window, not a message-only one: only top-level
    // windows hear the taskbar's broadcast.
    state->window.reset(CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, wide(inputs.tooltip).c_str(), WS_POPUP, 0, 0,
                                        0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    if (!state->window) return fail("cannot show the tray icon: ", error_text(GetLastError()));
    SetWindowLongPtrW(state->window.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.get()));
    add_icon(*state);
    return TrayIcon(std::move(state));
}

TrayIcon::TrayIcon(std::unique_ptr<State> state) : state_(std::move(state)) {}

TrayIcon::TrayIcon(TrayIcon&&) noexcept = default;

TrayIcon::~TrayIcon() {
    if (!state_ || !state_->added) return;
    NOTIFYICONDATAW data = icon_data(*state_);
    Shell_NotifyIconW(NIM_DELETE, &data);
}

}  // namespace ixel::win32
