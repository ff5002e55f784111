#pragma once
// A recording stand-in for the built-ins' platform: windows are labels with
// the facts a test sets, and what the built-ins ask of the desktop (menu
// bars, tray items, page events, closing) is written to one log in order.
// Steps queued with run_later run when the test says so.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ixel/builtins/platform.hpp"

namespace ixel::testing {

class FakeBuiltinPlatform final : public BuiltinPlatform, public WindowGeometry {
public:
    std::map<std::string, WindowFacts, std::less<>> windows;
    std::vector<std::string> log;
    MenuClick click;
    std::shared_ptr<MenuNode> last_drawn;  // the menu a tray item drew last
    DecodedImage decoded;                  // what every decoding gives
    std::vector<std::string> icon_folders; // the folders asked to hold icon files, in order

    // Runs the steps queued so far (and those they queue).
    void run_queued() {
        while (!queued_.empty()) {
            auto step = std::move(queued_.front());
            queued_.erase(queued_.begin());
            step();
        }
    }

    WindowGeometry& geometry() override { return *this; }
    std::optional<WindowFacts> window_facts(std::string_view label) override {
        auto it = windows.find(label);
        if (it == windows.end()) return std::nullopt;
        return it->second;
    }
    void set_maximized(std::string_view, bool) override {}
    void close(std::string_view label) override { log.push_back("close " + std::string(label)); }

    bool has_web_view(std::string_view label) override { return windows.contains(label); }
    void show_devtools(std::string_view, bool) override {}
    void run_editing_command(ViewRef, const std::string& command) override { log.push_back("edit " + command); }

    void on_menu_click(MenuClick handler) override { click = std::move(handler); }
    void set_menu_bar(std::string_view label, const std::shared_ptr<MenuNode>& menu) override {
        log.push_back(std::string(menu ? "menu bar " : "no menu bar ") + std::string(label));
    }
    Result<void> popup_menu(std::string_view, const std::shared_ptr<MenuNode>&, std::optional<Position>) override {
        return fail("there is no pointer");
    }

    DecodedImage decode_image(std::span<const std::uint8_t>, ImageLimits) override { return decoded; }
    std::optional<std::string> read_regular_file(const std::string&, std::size_t) override { return std::nullopt; }

    std::unique_ptr<TrayItem> create_tray_item(const std::string& id) override {
        return std::make_unique<Item>(id, *this);
    }
    // The folders of a user "me", as each system's own desktop gives them.
#if defined(_WIN32)
    std::string own_icon_folder() override { return {}; }  // the Windows tray takes no files
    paths::NativeFolders path_environment() override {
        paths::KnownFolders folders;
        folders.profile = "C:\\Users\\me";
        folders.local_app_data = "C:\\Users\\me\\AppData\\Local";
        return folders;
    }
#else
    std::string own_icon_folder() override { return "/run/user/1000/ixel-desktop/tray-icons"; }
    paths::NativeFolders path_environment() override {
        paths::XdgEnvironment env;
        env.home = "/home/me";
        env.runtime_dir = "/run/user/1000";
        return env;
    }
#endif
    bool usable_icon_folder(const std::string& path) override {
        icon_folders.push_back(path);
        return true;
    }

    std::string theme() override { return "light"; }
    void watch_theme(std::function<void()>) override {}
    std::string engine_version() override { return "fake"; }
    std::string bundle_type() override { return "plain build"; }
    std::string current_directory() override { return "/"; }

    void emit_to_page(PageId page, std::string_view event, const nlohmann::json& payload) override {
        log.push_back("page " + std::to_string(page) + " " + std::string(event) + " " + payload.dump());
    }
    void run_later(std::function<void()> step) override { queued_.push_back(std::move(step)); }

    // WindowGeometry: every window at the origin, no monitor, no pointer.
    std::vector<std::string> labels() const override {
        std::vector<std::string> result;
        for (const auto& [label, facts] : windows) result.push_back(label);
        return result;
    }
    std::optional<bool> minimizable(std::string_view) const override { return true; }
    int scale_of(std::string_view) const override { return 1; }
    std::optional<Position> inner_position(std::string_view) const override { return Position{}; }
    std::optional<Size> inner_size(std::string_view) const override { return Size{}; }
    std::optional<Bounds> view_bounds(std::string_view) const override { return Bounds{}; }
    std::optional<std::optional<MonitorDetails>> monitor_details(std::string_view) const override {
        return std::optional<MonitorDetails>{};
    }
    std::optional<MonitorDetails> primary_monitor() const override { return std::nullopt; }
    std::vector<MonitorDetails> monitors() const override { return {}; }
    std::optional<MonitorDetails> monitor_at(Position) const override { return std::nullopt; }
    std::optional<Position> cursor_position() const override { return std::nullopt; }
    bool set_inner_size(std::string_view, int, int) override { return true; }
    bool begin_move_drag(std::string_view) override { return false; }

private:
    // A tray item that logs its life and its menu drawings.
    struct Item final : TrayItem {
        Item(std::string id_, FakeBuiltinPlatform& platform_) : id(std::move(id_)), platform(platform_) {
            platform.log.push_back("tray up " + id);
        }
        ~Item() override { platform.log.push_back("tray gone " + id); }
        Result<void> show_icon(const Image&, const std::string&, const std::string&) override { return {}; }
        void show_fallback_icon() override {}
        void set_tooltip(const std::string&) override {}
        void set_title(const std::string&) override {}
        void set_visible(bool) override {}
        void set_menu(const std::shared_ptr<MenuNode>& menu) override {
            platform.log.push_back("tray menu " + id + " " + std::to_string(menu ? menu->children.size() : 0));
            platform.last_drawn = menu;
        }
        std::string id;
        FakeBuiltinPlatform& platform;
    };

    std::vector<std::function<void()>> queued_;
};

}  // namespace ixel::testing
