#pragma once
// The built-in operations' platform on Win32 and WebView2: what only the
// desktop answers for them (ixel/builtins/platform.hpp), read from the
// window table, the page views and the system. Main thread only.
//
// Not built on Windows yet, each answered the way the core already words a
// refusal: menu bars on windows without a title bar (not drawn), and
// closing the developer tools (WebView2 has no call that closes them).
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ixel/builtins/platform.hpp"
#include "system/unique_handles.hpp"
#include "webview2/com_interfaces.hpp"

namespace ixel::win32 {

class PageBridge;
class WindowTable;

// A Win32 menu drawn from a menu node's items; the command of
// `items[n - 1]` is n. Submenus belong to the menu.
struct DrawnMenu {
    UniqueMenu menu;
    std::vector<std::weak_ptr<MenuNode>> items;
};

// What the platform reads from the desktop. The table and the bridge must
// outlive the platform.
struct BuiltinPlatformParts {
    WindowTable& table;
    PageBridge& bridge;
    // The window's web view: null when the window has none, or while the
    // engine is still making it.
    std::function<webview2::ICoreWebView2*(std::string_view label)> web_view;
    // Whether the window has a page view (made or being made).
    std::function<bool(std::string_view label)> has_page_view;
    std::string engine_version;
};

class Win32BuiltinPlatform final : public BuiltinPlatform {
public:
    explicit Win32BuiltinPlatform(BuiltinPlatformParts parts);
    ~Win32BuiltinPlatform() override;
    Win32BuiltinPlatform(const Win32BuiltinPlatform&) = delete;
    Win32BuiltinPlatform& operator=(const Win32BuiltinPlatform&) = delete;

    WindowGeometry& geometry() override;
    std::optional<WindowFacts> window_facts(std::string_view label) override;
    void set_maximized(std::string_view label, bool maximized) override;
    void close(std::string_view label) override;

    bool has_web_view(std::string_view label) override;
    void show_devtools(std::string_view label, bool shown) override;
    void run_editing_command(ViewRef view, const std::string& command) override;

    void on_menu_click(MenuClick click) override;
    void set_menu_bar(std::string_view label, const std::shared_ptr<MenuNode>& menu) override;
    Result<void> popup_menu(std::string_view label, const std::shared_ptr<MenuNode>& menu,
                            std::optional<Position> at) override;

    DecodedImage decode_image(std::span<const std::uint8_t> bytes, ImageLimits limits) override;
    std::optional<std::string> read_regular_file(const std::string& path, std::size_t max_bytes) override;

    std::unique_ptr<TrayItem> create_tray_item(const std::string& id) override;
    std::string own_icon_folder() override;
    bool usable_icon_folder(const std::string& path) override;

    std::string theme() override;
    void watch_theme(std::function<void()> changed) override;
    std::string engine_version() override;
    std::string bundle_type() override;
    paths::NativeFolders path_environment() override;
    std::string current_directory() override;

    void emit_to_page(PageId page, std::string_view event, const nlohmann::json& payload) override;
    void run_later(std::function<void()> step) override;

private:
    BuiltinPlatformParts parts_;
    // Shared with every shown menu, which holds it weakly.
    std::shared_ptr<MenuClick> click_ = std::make_shared<MenuClick>();
    // Each window's menu bar, by label.
    std::map<std::string, DrawnMenu, std::less<>> bars_;
};

// --- menus (menu_view.cpp) ---
// A pop-up menu drawn from a menu node's items.
DrawnMenu draw_win32_menu(const MenuNode& menu);
// The same as a window's menu bar, its items the bar's entries.
DrawnMenu draw_win32_menu_bar(const MenuNode& menu);
// Hands the drawn item of `command` to `click`; nothing for another command.
void choose_drawn_item(const DrawnMenu& drawn, UINT command, const std::shared_ptr<MenuClick>& click);
// Shows the menu on the shown window, at `at` (physical pixels inside the
// window) or at the pointer, from the message loop once the caller is
// done; a chosen item goes to `click`.
Result<void> popup_win32_menu(WindowTable& table, std::string_view label, const std::shared_ptr<MenuNode>& menu,
                              const std::shared_ptr<MenuClick>& click, std::optional<Position> at);

// --- tray icons of pages (page_tray_item.cpp) ---
// The window class of a page's tray icon and the message its clicks come as.
inline constexpr wchar_t kPageTrayClass[] = L"IxelPageTrayItem";
inline constexpr UINT kPageTrayMessage = WM_APP + 1;
// A page's tray icon, hidden until shown; its menu's clicks go to `click`.
// Null when its window cannot be made.
std::unique_ptr<TrayItem> make_page_tray_item(const std::shared_ptr<MenuClick>& click);

// --- images (image_wic.cpp) ---
DecodedImage decode_to_image(std::span<const std::uint8_t> bytes, ImageLimits limits);

// --- windows (window_facts.cpp) ---
WindowFacts read_window_facts(HWND window);

// --- files (regular_file.cpp) ---
// The contents of the file at `path` when it is a file on disk (not a
// directory, a device, a pipe or a console) of at most `max_bytes`.
std::optional<std::string> read_regular_file(const std::string& path, std::size_t max_bytes);

// --- the system's settings (desktop_settings.cpp) ---
// "dark" when the user chose dark apps, otherwise (also when unreadable) "light".
std::string apps_theme();
// The account's known folders and temporary folder; unknown ones empty.
paths::KnownFolders known_folders();
// The engine's version as the runtime reports it, "WebView2 <version>";
// "WebView2" alone when it does not say.
std::string engine_version_of(webview2::ICoreWebView2Environment& environment);

}  // namespace ixel::win32
