#pragma once
// The StatusNotifierItem tray icon with its menu (libayatana-appindicator3).
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "ixel/tray_menu.hpp"

namespace ixel::gtk {

struct TrayIconImage {
    std::span<const std::uint8_t> rgba;  // straight alpha, row-major
    int width = 0;
    int height = 0;
};

class Tray {
public:
    ~Tray();
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

    // Creates the menu items in order, the menu and the icon. On failure
    // returns the error and no tray stays behind.
    static std::variant<std::unique_ptr<Tray>, std::string> create(
        std::string_view id, TrayIconImage icon, std::string_view tooltip, std::span<const TrayMenuItem> items,
        std::function<void(std::string_view item_id)> on_item);

    // Shows `trigger` as the keys of the item `item_id`: as its accelerator
    // when it reads as one ("Ctrl+Shift+J"), else in words after its label;
    // empty shows neither.
    void show_trigger(std::string_view item_id, std::string_view trigger);

private:
    Tray();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ixel::gtk
