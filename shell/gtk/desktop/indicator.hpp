#pragma once
// One StatusNotifierItem (libayatana-appindicator3): the program's own tray
// icon and the icons that pages create alike. Tray hosts load the icon by
// name from a folder, so an image is shown as a PNG file there
// (tray_icon_file.hpp); the item removes its file when it goes.
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "glib/gobject_ptr.hpp"
#include "ixel/result.hpp"

namespace ixel::gtk {

// Straight-alpha RGBA pixels, row-major, rows packed.
struct IconPixels {
    std::span<const std::uint8_t> rgba;
    int width = 0;
    int height = 0;
};

class Indicator {
public:
    // A hidden item showing the theme icon `icon_name`, or the file
    // `icon_name`.png when `folder` is given; null when none can be made.
    static std::unique_ptr<Indicator> create(const std::string& id, const std::string& icon_name,
                                             const std::string& folder = {});
    // Leaves the tray, destroys the menu and removes the icon file.
    ~Indicator();
    Indicator(const Indicator&) = delete;
    Indicator& operator=(const Indicator&) = delete;

    // Shows `pixels` written as `<folder>/<name>.png` (a new name each time:
    // hosts cache icons by name); the file shown before goes.
    Result<void> show_pixels(IconPixels pixels, const std::string& folder, const std::string& name);
    // Shows the theme icon `name`; the file shown before goes.
    void show_theme_icon(const std::string& name);
    // The item format has no tooltip of its own: hosts read the icon's
    // accessible description as one.
    void set_description(const std::string& text);
    // The item's title, and its label beside the icon when `as_label`.
    void set_title(const std::string& title, bool as_label);
    void set_visible(bool visible);
    // Shows `menu` (a new menu, floating or not), destroying the one before.
    void set_menu(GtkWidget* menu);

private:
    explicit Indicator(GObjectPtr<AppIndicator> item) : item_(std::move(item)) {}
    void forget_icon_file();

    GObjectPtr<AppIndicator> item_;
    GObjectPtr<GtkWidget> menu_;  // our reference
    std::string icon_name_;
    std::string description_;
    std::string icon_file_;  // the file shown, if any
};

}  // namespace ixel::gtk
