// A page's tray icon beside the program's own: one more Shell_NotifyIcon
// icon with its own hidden window for the tray's clicks, which open the
// page's menu (drawn from its nodes) and hand the chosen item to the
// built-ins' click handler. Windows tray icons have no title: the tooltip is
// all the text they show. The icon is added again when the taskbar starts.
#include "builtins/builtin_platform.hpp"

#include <shellapi.h>

#include <cwchar>

#include "system/system_text.hpp"
#include "system/window_class.hpp"
#include "tray/tray_icon.hpp"

namespace ixel::win32 {
namespace {

constexpr UINT kIconId = 1;
// IDI_APPLICATION, whose macro is the narrow form in this build.
constexpr WORD kSystemProgramIcon = 32512;

class PageTrayItem final : public TrayItem {
public:
    explicit PageTrayItem(std::weak_ptr<MenuClick> click) : click_(std::move(click)) {}
    ~PageTrayItem() override {
        set_visible(false);
        if (window_) SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
    }
    PageTrayItem(const PageTrayItem&) = delete;
    PageTrayItem& operator=(const PageTrayItem&) = delete;

    bool open() {
        if (!register_window_class(kPageTrayClass, procedure)) return false;
        taskbar_created_message();
        // A hidden top-level window: only those hear the taskbar's broadcast.
        window_.reset(CreateWindowExW(WS_EX_TOOLWINDOW, kPageTrayClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr));
        if (!window_) return false;
        SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        return true;
    }

    Result<void> show_icon(const Image& icon, const std::string&, const std::string&) override {
        // Windows takes the icon itself: no file is written.
        UniqueIcon made = icon_from_rgba(icon.rgba, icon.width, icon.height);
        if (!made) return fail("cannot make the tray icon's picture: ", error_text(GetLastError()));
        icon_ = std::move(made);
        update(NIF_ICON);
        return {};
    }
    void show_fallback_icon() override {
        icon_.reset();
        update(NIF_ICON);
    }
    void set_tooltip(const std::string& tooltip) override {
        tooltip_ = tooltip;
        update(NIF_TIP);
    }
    void set_title(const std::string&) override {}
    void set_visible(bool visible) override {
        wanted_ = visible;
        if (visible == shown_) return;
        NOTIFYICONDATAW data = icon_data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
        if (Shell_NotifyIconW(visible ? NIM_ADD : NIM_DELETE, &data)) shown_ = visible;
    }
    void set_menu(const std::shared_ptr<MenuNode>& menu) override { menu_ = menu; }

private:
    NOTIFYICONDATAW icon_data(UINT flags) const {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = window_.get();
        data.uID = kIconId;
        data.uFlags = flags;
        data.uCallbackMessage = kPageTrayMessage;
        // Without a picture of its own the icon is the system's for a program.
        data.hIcon = icon_ ? icon_.get() : LoadIconW(nullptr, MAKEINTRESOURCEW(kSystemProgramIcon));
        std::wcsncpy(data.szTip, wide(tooltip_).c_str(), std::size(data.szTip) - 1);
        return data;
    }

    void update(UINT flags) {
        if (!shown_) return;
        NOTIFYICONDATAW data = icon_data(flags);
        Shell_NotifyIconW(NIM_MODIFY, &data);
    }

    void show_menu() {
        if (!menu_) return;
        const DrawnMenu drawn = draw_win32_menu(*menu_);
        if (!drawn.menu) return;
        choose_drawn_item(drawn, track_tray_menu(window_.get(), drawn.menu.get()), click_.lock());
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* item = reinterpret_cast<PageTrayItem*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (item != nullptr) {
            if (message == kPageTrayMessage && (LOWORD(lparam) == WM_LBUTTONUP || LOWORD(lparam) == WM_RBUTTONUP)) {
                item->show_menu();
                return 0;
            }
            if (message == taskbar_created_message()) {
                item->shown_ = false;
                item->set_visible(item->wanted_);
                return 0;
            }
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    std::weak_ptr<MenuClick> click_;
    UniqueWindow window_;
    UniqueIcon icon_;
    std::string tooltip_;
    std::shared_ptr<MenuNode> menu_;
    bool wanted_ = false;  // visible as the page asked
    bool shown_ = false;   // in the tray now
};

}  // namespace

std::unique_ptr<TrayItem> make_page_tray_item(const std::shared_ptr<MenuClick>& click) {
    auto item = std::make_unique<PageTrayItem>(click);
    if (!item->open()) return nullptr;
    return item;
}

}  // namespace ixel::win32
