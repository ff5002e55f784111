#include "builtins/builtin_platform.hpp"

#include <utility>

#include "nlohmann/json.hpp"
#include "page/page_bridge.hpp"
#include "system/loop_call.hpp"
#include "system/system_text.hpp"
#include "webview2/com_object.hpp"
#include "window/window_table.hpp"

namespace ixel::win32 {

using webview2::ComRef;
using webview2::ICoreWebView2;
using webview2::ICoreWebView2Settings;

Win32BuiltinPlatform::Win32BuiltinPlatform(BuiltinPlatformParts parts) : parts_(std::move(parts)) {
    parts_.table.set_menu_command_handler([this](std::string_view label, UINT command) {
        if (const auto bar = bars_.find(label); bar != bars_.end()) choose_drawn_item(bar->second, command, click_);
    });
}

Win32BuiltinPlatform::~Win32BuiltinPlatform() {
    parts_.table.set_menu_command_handler({});
    // The bars stay with their windows, which destroy them.
    for (auto& [label, bar] : bars_) static_cast<void>(bar.menu.release());
}

WindowGeometry& Win32BuiltinPlatform::geometry() { return parts_.table; }

std::optional<WindowFacts> Win32BuiltinPlatform::window_facts(std::string_view label) {
    const HWND window = parts_.table.window(label);
    if (!window) return std::nullopt;
    return read_window_facts(window);
}

void Win32BuiltinPlatform::set_maximized(std::string_view label, bool maximized) {
    if (const HWND window = parts_.table.window(label)) ShowWindow(window, maximized ? SW_MAXIMIZE : SW_RESTORE);
}

void Win32BuiltinPlatform::close(std::string_view label) {
    // Through the window's own procedure, as the close button: the table
    // asks the application, which may cancel it (the panel only hides).
    if (const HWND window = parts_.table.window(label)) SendMessageW(window, WM_CLOSE, 0, 0);
}

bool Win32BuiltinPlatform::has_web_view(std::string_view label) {
    return parts_.has_page_view && parts_.has_page_view(label);
}

void Win32BuiltinPlatform::show_devtools(std::string_view label, bool shown) {
    ICoreWebView2* view = parts_.web_view ? parts_.web_view(label) : nullptr;
    if (!view) return;
    // The views are made with the tools switched off: on when asked for.
    // WebView2 has no call that closes an open tools window; closing
    // switches them off, so they cannot be opened again from the page.
    ICoreWebView2Settings* settings = nullptr;
    if (FAILED(view->get_Settings(&settings)) || settings == nullptr) return;
    const ComRef<ICoreWebView2Settings> held(settings);
    settings->put_AreDevToolsEnabled(shown ? TRUE : FALSE);
    if (shown) view->OpenDevToolsWindow();
}

void Win32BuiltinPlatform::run_editing_command(ViewRef view, const std::string& command) {
    // The core hands back the view the bridge named, which lives as long as
    // its page. The command is a name the core chose ("Copy", "SelectAll"),
    // quoted as a script string all the same.
    auto* web_view = static_cast<ICoreWebView2*>(const_cast<void*>(view));
    if (!web_view) return;
    const std::string script = "document.execCommand(" + nlohmann::json(command).dump() + ")";
    web_view->ExecuteScript(wide(script).c_str(), nullptr);
}

void Win32BuiltinPlatform::on_menu_click(MenuClick click) { *click_ = std::move(click); }

void Win32BuiltinPlatform::set_menu_bar(std::string_view label, const std::shared_ptr<MenuNode>& menu) {
    const HWND window = parts_.table.window(label);
    // Only a window with a title bar shows a menu bar; the layered ones draw
    // nothing of their own.
    if (!window || (GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION) != WS_CAPTION) return;
    DrawnMenu drawn = menu ? draw_win32_menu_bar(*menu) : DrawnMenu{};
    if (menu && !drawn.menu) return;
    // A window destroys the menu bar it holds when it goes: the bar given
    // is the window's from here on, and the one it replaces is destroyed here.
    const auto before = bars_.find(label);
    if (!SetMenu(window, drawn.menu.get())) return;
    if (before != bars_.end()) {
        DestroyMenu(before->second.menu.release());
        bars_.erase(before);
    }
    DrawMenuBar(window);
    if (drawn.menu) bars_.emplace(std::string(label), std::move(drawn));
}

Result<void> Win32BuiltinPlatform::popup_menu(std::string_view label, const std::shared_ptr<MenuNode>& menu,
                                              std::optional<Position> at) {
    return popup_win32_menu(parts_.table, label, menu, click_, at);
}

DecodedImage Win32BuiltinPlatform::decode_image(std::span<const std::uint8_t> bytes, ImageLimits limits) {
    return decode_to_image(bytes, limits);
}

std::optional<std::string> Win32BuiltinPlatform::read_regular_file(const std::string& path, std::size_t max_bytes) {
    return win32::read_regular_file(path, max_bytes);
}

std::unique_ptr<TrayItem> Win32BuiltinPlatform::create_tray_item(const std::string&) {
    return make_page_tray_item(click_);
}

std::string Win32BuiltinPlatform::own_icon_folder() {
    // Windows' tray takes icons as handles, not files: no folder is used.
    return {};
}

bool Win32BuiltinPlatform::usable_icon_folder(const std::string&) {
    // Nothing is written there on Windows, so any folder does.
    return true;
}

std::string Win32BuiltinPlatform::theme() { return apps_theme(); }

void Win32BuiltinPlatform::watch_theme(std::function<void()> changed) {
    parts_.table.set_theme_change_handler(std::move(changed));
}

std::string Win32BuiltinPlatform::engine_version() { return parts_.engine_version; }

std::string Win32BuiltinPlatform::bundle_type() {
    // No installer exists for Windows yet.
    return "plain build";
}

paths::NativeFolders Win32BuiltinPlatform::path_environment() { return known_folders(); }

std::string Win32BuiltinPlatform::current_directory() {
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0) return {};
    std::wstring directory(length, L'\0');
    const DWORD written = GetCurrentDirectoryW(length, directory.data());
    if (written == 0 || written >= length) return {};
    directory.resize(written);
    return narrow(directory);
}

void Win32BuiltinPlatform::emit_to_page(PageId page, std::string_view event, const nlohmann::json& payload) {
    parts_.bridge.emit_to_page(page, event, payload);
}

void Win32BuiltinPlatform::run_later(std::function<void()> step) { call_from_loop(std::move(step)); }

}  // namespace ixel::win32
