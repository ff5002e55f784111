#pragma once
// The built-in operations' platform on GTK, GDK and WebKit: what only the
// desktop answers for them (ixel/builtins/platform.hpp), read from the
// shell's windows and views. Main thread only.
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

#include "glib/gobject_ptr.hpp"
#include "ixel/builtins/platform.hpp"
#include "ixel/settings.hpp"
#include "web/pages.hpp"

namespace ixel::gtk {

class WindowTable;

class GtkBuiltinPlatform final : public BuiltinPlatform {
public:
    // All three must outlive the platform.
    GtkBuiltinPlatform(WindowTable& shell, Pages& pages, const AppSettings& settings);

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
    paths::XdgEnvironment path_environment() override;
    std::string current_directory() override;

    void emit_to_page(PageId page, std::string_view event, const nlohmann::json& payload) override;
    void run_later(std::function<void()> step) override;

private:
    WindowTable& shell_;
    Pages& pages_;
    const AppSettings& settings_;
    // Shared with every drawn menu item, which holds it weakly.
    std::shared_ptr<MenuClick> click_ = std::make_shared<MenuClick>();
};

// --- menus on screen (menu_view.cpp) ---
// A GTK menu drawn from a menu node; a floating widget. Clicks go to `click`
// while it lives.
GtkWidget* draw_gtk_menu(const std::shared_ptr<MenuNode>& menu, const std::shared_ptr<MenuClick>& click);
// A GTK menu bar drawn from the items of a menu node; a floating widget.
GtkWidget* draw_gtk_menu_bar(const MenuNode& menu, const std::shared_ptr<MenuClick>& click);
// Shows the menu as a pop-up on the shown window, at (x, y) in the window's
// physical pixels or at the pointer.
Result<void> popup_gtk_menu(WindowTable& shell, std::string_view label, const std::shared_ptr<MenuNode>& menu,
                            const std::shared_ptr<MenuClick>& click, std::optional<Position> at);

// --- images (image_pixbuf.cpp) ---
// An RGBA pixbuf with the image's pixels; null when memory runs out.
GObjectPtr<GdkPixbuf> pixbuf_of(const Image& image);
DecodedImage decode_to_image(std::span<const std::uint8_t> bytes, ImageLimits limits);

// --- tray icons of pages (page_tray_item.cpp) ---
std::unique_ptr<TrayItem> make_page_tray_item(const std::string& id, const std::shared_ptr<MenuClick>& click);

}  // namespace ixel::gtk
