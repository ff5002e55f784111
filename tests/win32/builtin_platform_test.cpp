// The built-in operations' Win32 platform: file reads and known folders;
// on the program's real windows (made by the window table from the
// program's settings, so these suites run on a display) its window
// operations and theme, and the page bridge carrying a page's operation
// through the core's built-ins to a window, under the fake runtime, for a
// local page and not for a remote one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "builtins/builtin_platform.hpp"
#include "ixel/access.hpp"
#include "ixel/app.hpp"
#include "ixel/builtins/builtins.hpp"
#include "ixel/settings.hpp"
#include "ixel/window_events.hpp"
#include "page/page_bridge.hpp"
#include "page_view_engine.hpp"
#include "settings.hpp"
#include "window/window_table.hpp"

namespace ixel::win32 {
namespace {

using nlohmann::json;

// The program's three windows, shown as the settings say, with the
// application's handling of their events; the platform over them and the
// core's built-ins over both.
struct ProgramWindows {
    const AppSettings& settings = app_settings();
    MessageWindow messages = MessageWindow::open().value();
    WindowTable table{messages};
    App app{table};
    AccessTable access = program_access_table(settings).value();
    PageBridge bridge{access};
    Win32BuiltinPlatform platform{BuiltinPlatformParts{table, bridge, {}, {}, "WebView2"}};
    Builtins builtins = make_builtins(BuiltinContext{table, platform, nullptr, nullptr, settings});

    ProgramWindows() {
        table.set_window_event_handler(
            [this](std::string_view label, WindowEvent event) { return handle_window_event(app, label, event); });
        for (const WindowSettings& window : settings.windows) {
            if (!window.created_at_start) continue;
            const auto created = table.create_window(window);
            EXPECT_TRUE(created) << window.label << ": " << (created ? "" : created.error().message);
        }
        bridge.set_handlers({{}, builtins.run, builtins.page_ended});
    }
    ~ProgramWindows() { table.destroy_windows(); }
};

TEST(BuiltinPlatformOnDisplay, WindowOperationsOnTheProgramsWindows) {
    struct Case {
        const char* what;
        std::function<bool(ProgramWindows&)> holds;
    } cases[] = {
        {"maximizing the panel zooms it, restoring undoes it",
         [](ProgramWindows& d) {
             const HWND panel = d.table.window(kPanel);
             d.platform.set_maximized(kPanel, true);
             const bool zoomed = IsZoomed(panel) != FALSE;
             d.platform.set_maximized(kPanel, false);
             return zoomed && !IsZoomed(panel);
         }},
        {"closing the shown panel only hides it",
         [](ProgramWindows& d) {
             d.table.show(kPanel);
             d.platform.close(kPanel);
             return d.table.window(kPanel) != nullptr && d.table.is_visible(kPanel) == false;
         }},
        {"the bubble is topmost, closable by no button and without caption",
         [](ProgramWindows& d) {
             const auto facts = d.platform.window_facts(kBubble);
             return facts && facts->always_on_top == true && !facts->decorated && !facts->closable &&
                    facts->enabled && !facts->fullscreen;
         }},
        {"the panel has a caption and a close button",
         [](ProgramWindows& d) {
             const auto facts = d.platform.window_facts(kPanel);
             return facts && facts->decorated && facts->closable && facts->title == find_window_settings(d.settings, kPanel)->title;
         }},
        {"an unknown label has no facts and nothing happens to it",
         [](ProgramWindows& d) {
             d.platform.set_maximized("nowhere", true);
             d.platform.close("nowhere");
             return !d.platform.window_facts("nowhere") && !d.platform.has_web_view("nowhere");
         }},
        {"the light/dark announcement reaches the theme watcher, other settings do not",
         [](ProgramWindows& d) {
             int told = 0;
             d.platform.watch_theme([&told] { ++told; });
             const HWND bubble = d.table.window(kBubble);
             SendMessageW(bubble, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"));
             SendMessageW(bubble, WM_SETTINGCHANGE, 0, 0);
             SendMessageW(bubble, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
             return told == 1;
         }},
        {"without the registry's value the theme is light",
         [](ProgramWindows& d) { return d.platform.theme() == "light"; }},
    };
    for (const Case& c : cases) {
        ProgramWindows desktop;
        EXPECT_TRUE(c.holds(desktop)) << c.what;
    }
}

TEST(Win32BuiltinPlatform, ReadsOnlyBoundedFilesOnDisk) {
    const auto folder = std::filesystem::temp_directory_path() / "ixel-builtin-files";
    std::filesystem::create_directories(folder);
    const auto file = folder / "ten.txt";
    std::ofstream(file, std::ios::binary) << "0123456789";
    struct Case {
        std::string path;
        std::size_t max;
        std::optional<std::string> read;
    } cases[] = {
        {file.string(), 10, "0123456789"},
        {file.string(), 9, std::nullopt},  // larger than allowed
        {folder.string(), 1 << 20, std::nullopt},
        {(folder / "missing").string(), 1 << 20, std::nullopt},
        {"CON", 1 << 20, std::nullopt},  // a device
        {"", 1 << 20, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(read_regular_file(c.path, c.max), c.read) << c.path << " " << c.max;
    std::filesystem::remove_all(folder);
}

TEST(Win32BuiltinPlatform, KnownFoldersAreFullPaths) {
    const paths::KnownFolders folders = known_folders();
    for (const std::string* folder : {&folders.profile, &folders.roaming_app_data, &folders.local_app_data, &folders.temp}) {
        EXPECT_EQ(paths::is_absolute(paths::Style::windows, *folder), true) << *folder;
    }
    EXPECT_NE(folders.temp.back(), '\\');
}

TEST(BuiltinPlatformOnDisplay, BridgeCarriesTheBubblesOperationsToItsWindow) {
    struct Case {
        std::wstring source;
        const wchar_t* request;
        json reply;  // the reply's fields checked
        SIZE size;   // the bubble's client size after it
    };
    const Case cases[] = {
        {L"ixel://localhost/bubble.html",
         LR"({"id":1,"kind":"call","operation":"window.set_size","args":{"width":40,"height":90}})",
         {{"ok", true}, {"value", nullptr}}, {40, 90}},
        {L"https://elsewhere.example/",
         LR"({"id":2,"kind":"call","operation":"window.set_size","args":{"width":40,"height":90}})",
         {{"ok", false}, {"error", "not allowed: window.set_size"}}, {0, 0}},
        {L"ixel://localhost/bubble.html", LR"({"id":3,"kind":"call","operation":"app.show_shortcut"})",
         {{"ok", true}, {"value", "Ctrl+Shift+J"}}, {0, 0}},
    };
    for (const Case& c : cases) {
        ProgramWindows desktop;
        Engine engine;
        const auto view = engine.page_view("ixel://localhost/bubble.html", {desktop.bridge.attach(std::string(kBubble))});
        RECT before{};
        GetClientRect(desktop.table.window(kBubble), &before);
        const auto messages = engine.message_from(c.source, c.request);
        ASSERT_EQ(messages.size(), 1u) << narrow(c.request);
        for (const auto& [field, value] : c.reply.items()) {
            EXPECT_EQ(messages[0].contains(field) ? messages[0].at(field) : json("(missing)"), value)
                << messages[0].dump();
        }
        RECT after{};
        GetClientRect(desktop.table.window(kBubble), &after);
        const SIZE expected = c.size.cx ? c.size : SIZE{before.right, before.bottom};
        EXPECT_EQ(after.right, expected.cx) << narrow(c.request);
        EXPECT_EQ(after.bottom, expected.cy) << narrow(c.request);
    }
}


TEST(Win32BuiltinPlatform, DecodesImagesWithinTheLimits) {
    // A 2x1 PNG: opaque red, then half-transparent blue (straight alpha).
    const std::vector<std::uint8_t> png{
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4, 0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00,
        0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x42, 0x0d, 0x00, 0x0f, 0x7a, 0x03,
        0x7e, 0x77, 0xe9, 0x7f, 0x97, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    const std::vector<std::uint8_t> text{'h', 'e', 'l', 'l', 'o'};
    using Outcome = DecodedImage::Outcome;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        ImageLimits limits;
        Outcome outcome;
    } cases[] = {
        {"a PNG within the limits", png, {16, 256}, Outcome::decoded},
        {"wider than a side may be", png, {1, 256}, Outcome::too_large},
        {"more pixels than allowed", png, {16, 1}, Outcome::too_large},
        {"text", text, {16, 256}, Outcome::not_an_image},
        {"a PNG cut short", {png.begin(), png.begin() + 40}, {16, 256}, Outcome::not_an_image},
        {"nothing", {}, {16, 256}, Outcome::not_an_image},
    };
    for (const Case& c : cases) {
        const DecodedImage decoded = decode_to_image(c.bytes, c.limits);
        EXPECT_EQ(decoded.outcome, c.outcome) << c.what;
        if (c.outcome != Outcome::decoded) continue;
        EXPECT_EQ(decoded.image.width, 2);
        EXPECT_EQ(decoded.image.height, 1);
        EXPECT_EQ(decoded.image.rgba, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));
    }
}

std::shared_ptr<MenuNode> menu_node(MenuNode::Kind kind, std::string id, std::string text,
                                    std::vector<std::shared_ptr<MenuNode>> children = {}) {
    auto node = std::make_shared<MenuNode>();
    node->kind = kind;
    node->id = std::move(id);
    node->text = std::move(text);
    node->children = std::move(children);
    return node;
}

// open, gone (disabled), a separator, wrap (checked), more > deep.
std::shared_ptr<MenuNode> sample_menu() {
    using Kind = MenuNode::Kind;
    auto open = menu_node(Kind::item, "open", "Open");
    open->accelerator = "Control+O";
    auto gone = menu_node(Kind::item, "gone", "Gone");
    gone->enabled = false;
    auto wrap = menu_node(Kind::check, "wrap", "Wrap");
    wrap->checked = true;
    return menu_node(Kind::menu, "", "",
                     {open, gone, menu_node(Kind::separator, "", ""), wrap,
                      menu_node(Kind::submenu, "more", "More", {menu_node(Kind::item, "deep", "Deep")})});
}

std::string menu_text(HMENU menu, UINT position) {
    wchar_t text[64] = {};
    GetMenuStringW(menu, position, text, 64, MF_BYPOSITION);
    return narrow(text);
}

TEST(Win32BuiltinPlatform, MenusDrawnFromTheNodes) {
    const auto root = sample_menu();
    const DrawnMenu drawn = draw_win32_menu(*root);
    const HMENU menu = drawn.menu.get();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 5);
    constexpr UINT kAll = MF_GRAYED | MF_SEPARATOR | MF_CHECKED | MF_POPUP;
    struct Row {
        UINT position;
        std::string text;
        UINT state;
        UINT checked = kAll;  // the flags compared (a separator may read greyed too)
    } rows[] = {
        {0, "Open\tControl+O", 0},
        {1, "Gone", MF_GRAYED},
        {2, "", MF_SEPARATOR, MF_SEPARATOR},
        {3, "Wrap", MF_CHECKED},
        {4, "More", MF_POPUP},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(menu_text(menu, row.position), row.text) << row.position;
        EXPECT_EQ(GetMenuState(menu, row.position, MF_BYPOSITION) & row.checked, row.state) << row.position;
    }
    const HMENU more = GetSubMenu(menu, 4);
    ASSERT_EQ(GetMenuItemCount(more), 1);
    EXPECT_EQ(menu_text(more, 0), "Deep");
    // Each command names its node: the submenu's item among them.
    std::vector<std::string> ids;
    for (const auto& item : drawn.items) ids.push_back(item.lock()->id);
    EXPECT_EQ(ids, (std::vector<std::string>{"open", "gone", "wrap", "deep"}));
    EXPECT_EQ(GetMenuItemID(more, 0), 4u);
}

// Presses keys on the menu being tracked, from a timer its loop runs.
std::vector<WPARAM> keys_for_menu;
void CALLBACK press_menu_keys(HWND window, UINT, UINT_PTR timer, DWORD) {
    KillTimer(window, timer);
    for (WPARAM key : keys_for_menu) PostMessageW(window, WM_KEYDOWN, key, 0);
}

TEST(BuiltinPlatformOnDisplay, PopupMenuHandsTheChosenItemOnAfterTheCall) {
    ProgramWindows desktop;
    std::vector<std::string> clicks;
    desktop.platform.on_menu_click([&clicks](const std::shared_ptr<MenuNode>& node, bool checked) {
        clicks.push_back(node->id + (checked ? " checked" : ""));
    });
    const auto menu = sample_menu();
    const auto hidden = desktop.platform.popup_menu(kPanel, menu, std::nullopt);
    ASSERT_FALSE(hidden);
    EXPECT_EQ(hidden.error().message, "cannot show a menu on panel: it is not shown");

    struct Case {
        std::vector<WPARAM> keys;
        std::vector<std::string> clicks;
    } cases[] = {
        {{VK_DOWN, VK_RETURN}, {"open"}},
        {{VK_UP, VK_UP, VK_RETURN}, {"wrap"}},  // from the end: "More", then "Wrap", which turns off
        {{VK_ESCAPE}, {}},
    };
    const HWND bubble = desktop.table.window(kBubble);
    for (const Case& c : cases) {
        clicks.clear();
        keys_for_menu = c.keys;
        ASSERT_TRUE(desktop.platform.popup_menu(kBubble, menu, Position{4, 4}));
        EXPECT_TRUE(clicks.empty()) << "not before the call has returned";
        SetTimer(bubble, 1, 300, press_menu_keys);
        int rounds = 0;  // long enough for the keys and the menu's answer
        pump_until([&] { return !clicks.empty() || ++rounds > 200; });
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST(BuiltinPlatformOnDisplay, MenuBarsOnWindowsWithATitleBar) {
    ProgramWindows desktop;
    std::vector<std::string> clicks;
    desktop.platform.on_menu_click([&clicks](const std::shared_ptr<MenuNode>& node, bool checked) {
        clicks.push_back(node->id + (checked ? " checked" : ""));
    });
    const HWND panel = desktop.table.window(kPanel);
    const auto menu = sample_menu();
    desktop.platform.set_menu_bar(kPanel, menu);
    ASSERT_NE(GetMenu(panel), nullptr);
    EXPECT_EQ(GetMenuItemCount(GetMenu(panel)), 5);
    // The bar's commands, as the menu bar sends them: "wrap" turns off,
    // the submenu's "deep", and a command no item has.
    for (WORD command : {3, 4, 99}) SendMessageW(panel, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    EXPECT_EQ(clicks, (std::vector<std::string>{"wrap", "deep"}));

    desktop.platform.set_menu_bar(kPanel, menu);  // drawn again in its place
    EXPECT_EQ(GetMenuItemCount(GetMenu(panel)), 5);
    desktop.platform.set_menu_bar(kPanel, nullptr);
    EXPECT_EQ(GetMenu(panel), nullptr);

    desktop.platform.set_menu_bar(kBubble, menu);
    EXPECT_EQ(GetMenu(desktop.table.window(kBubble)), nullptr) << "no title bar, no menu bar";
    desktop.platform.set_menu_bar(kPanel, menu);  // left for the window to destroy
}

TEST(BuiltinPlatformOnDisplay, PageTrayIconOpensItsMenuOnAClick) {
    ProgramWindows desktop;
    std::vector<std::string> clicks;
    desktop.platform.on_menu_click([&clicks](const std::shared_ptr<MenuNode>& node, bool checked) {
        clicks.push_back(node->id + (checked ? " checked" : ""));
    });
    auto item = desktop.platform.create_tray_item("page");
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->show_icon(Image{2, 1, {1, 2, 3}}, "", "icon")) << "pixels that do not fit the size";
    EXPECT_TRUE(item->show_icon(Image{2, 1, {255, 0, 0, 255, 0, 0, 255, 128}}, "", "icon"));
    item->set_tooltip("a page's icon");
    item->set_menu(sample_menu());
    item->set_visible(true);
    const HWND window = FindWindowW(kPageTrayClass, nullptr);
    ASSERT_NE(window, nullptr);
    keys_for_menu = {VK_DOWN, VK_RETURN};
    SetTimer(window, 1, 300, press_menu_keys);
    PostMessageW(window, kPageTrayMessage, 0, WM_RBUTTONUP);
    pump_until([&] { return !clicks.empty(); });
    EXPECT_EQ(clicks, (std::vector<std::string>{"open"}));
    item.reset();
    EXPECT_EQ(FindWindowW(kPageTrayClass, nullptr), nullptr) << "its window goes with it";
}

}  // namespace
}  // namespace ixel::win32
