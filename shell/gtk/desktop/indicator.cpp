/*
 * Drives one tray item and keeps its icon name, description, menu and icon file for as long as the
 * item needs them. Images become PNG files and are then shown by name, as theme icons are. The
 * library sets icon name and description in one call, so a change to either sends the stored value
 * of the other again.
 */
#include "desktop/indicator.hpp"

#include <glib/gstdio.h>

#include "desktop/tray_icon_file.hpp"

namespace ixel::gtk {

std::unique_ptr<Indicator> Indicator::create(const std::string& id, const std::string& icon_name,
                                             const std::string& folder) {
    auto item = adopt(folder.empty() ? app_indicator_new(id.c_str(), icon_name.c_str(),
                                                         APP_INDICATOR_CATEGORY_APPLICATION_STATUS)
                                     : app_indicator_new_with_path(id.c_str(), icon_name.c_str(),
                                                                   APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                                                   folder.c_str()));
    if (!item) return nullptr;
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<Indicator> indicator(new Indicator(std::move(item)));
    indicator->icon_name_ = icon_name;
    return indicator;
}

Indicator::~Indicator() {
    // The item is hidden and released first, while the menu and icon file it refers to still
    // exist.
    app_indicator_set_status(item_.get(), APP_INDICATOR_STATUS_PASSIVE);
    item_.reset();  // leaves the tray
    if (menu_) gtk_widget_destroy(menu_.get());
    forget_icon_file();
}

Result<void> Indicator::show_pixels(IconPixels pixels, const std::string& folder, const std::string& name) {
    // A 16 by 16 icon must bring 16 * 16 * 4 = 1024 bytes; widening before the multiplication
    // keeps large sizes from overflowing int.
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.rgba.size() != static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height) * 4) {
        return fail("the icon image is not RGBA pixels of its size");
    }
    // The pixbuf only borrows the pixels for the encoding.
    auto pixbuf = adopt(gdk_pixbuf_new_from_data(pixels.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, pixels.width,
                                                 pixels.height, pixels.width * 4, nullptr, nullptr));
    if (!pixbuf) return fail("cannot read the icon image");
    IXEL_TRY_ASSIGN(std::string written, write_icon_png(pixbuf.get(), folder, name));
    // The old file goes only after the new one is written. Reusing the current name in the same
    // folder would therefore delete the new image, so callers must vary it.
    forget_icon_file();
    icon_file_ = std::move(written);
    icon_name_ = name;
    app_indicator_set_icon_theme_path(item_.get(), folder.c_str());
    app_indicator_set_icon_full(item_.get(), icon_name_.c_str(), description_.c_str());
    return {};
}

void Indicator::show_theme_icon(const std::string& name) {
    forget_icon_file();
    icon_name_ = name;
    app_indicator_set_icon_full(item_.get(), icon_name_.c_str(), description_.c_str());
}

void Indicator::set_description(const std::string& text) {
    description_ = text;
    app_indicator_set_icon_full(item_.get(), icon_name_.c_str(), description_.c_str());
}

void Indicator::set_title(const std::string& title, bool as_label) {
    app_indicator_set_title(item_.get(), title.c_str());
    if (as_label) app_indicator_set_label(item_.get(), title.c_str(), "");
}

void Indicator::set_visible(bool visible) {
    app_indicator_set_status(item_.get(), visible ? APP_INDICATOR_STATUS_ACTIVE : APP_INDICATOR_STATUS_PASSIVE);
}

void Indicator::set_menu(GtkWidget* menu) {
    if (menu_) gtk_widget_destroy(menu_.get());
    // g_object_ref_sink takes over a floating reference or adds one to an owned menu; either way
    // menu_ holds exactly one to release.
    menu_ = menu ? adopt(GTK_WIDGET(g_object_ref_sink(menu))) : nullptr;
    if (menu_) app_indicator_set_menu(item_.get(), GTK_MENU(menu_.get()));
}

void Indicator::forget_icon_file() {
    if (!icon_file_.empty()) g_unlink(icon_file_.c_str());
    // Clearing the path keeps a later call from unlinking it again.
    icon_file_.clear();
}

}  // namespace ixel::gtk
