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

}  // namespace
}  // namespace ixel::win32
