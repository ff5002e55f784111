// Tray icons that pages create: further StatusNotifierItems beside the
// program's own (libayatana-appindicator3). The host loads the icon by name
// from a theme path, so each image is a PNG file in a private folder.
#include <libayatana-appindicator/app-indicator.h>
#include <unistd.h>

#include "builtins/builtin_platform.hpp"
#include "desktop/tray_icon_file.hpp"

namespace ixel::gtk {
namespace {

constexpr const char* kFallbackIcon = "application-x-executable";

class PageTrayItem final : public TrayItem {
public:
    PageTrayItem(GObjectPtr<AppIndicator> indicator, std::shared_ptr<MenuClick> click)
        : indicator_(std::move(indicator)), click_(std::move(click)) {}
    PageTrayItem(const PageTrayItem&) = delete;
    PageTrayItem& operator=(const PageTrayItem&) = delete;
    ~PageTrayItem() override {
        indicator_.reset();  // leaves the tray
        take_menu(nullptr);
        forget_icon_file();
    }

    Result<void> show_icon(const Image& icon, const std::string& folder, const std::string& name) override {
        auto pixbuf = pixbuf_of(icon);
        if (!pixbuf) return fail("out of memory");
        IXEL_TRY_ASSIGN(std::string written, write_icon_png(pixbuf.get(), folder, name));
        forget_icon_file();
        icon_file_ = std::move(written);
        icon_name_ = name;
        app_indicator_set_icon_theme_path(indicator_.get(), folder.c_str());
        app_indicator_set_icon_full(indicator_.get(), icon_name_.c_str(), tooltip_.c_str());
        return {};
    }

    void show_fallback_icon() override {
        forget_icon_file();
        icon_name_ = kFallbackIcon;
        app_indicator_set_icon_full(indicator_.get(), kFallbackIcon, tooltip_.c_str());
    }

    // Tray hosts read the icon's accessible description as its tooltip.
    void set_tooltip(const std::string& tooltip) override {
        tooltip_ = tooltip;
        app_indicator_set_icon_full(indicator_.get(), icon_name_.c_str(), tooltip_.c_str());
    }

    void set_title(const std::string& title) override {
        app_indicator_set_title(indicator_.get(), title.c_str());
        app_indicator_set_label(indicator_.get(), title.c_str(), "");
    }

    void set_visible(bool visible) override {
        app_indicator_set_status(indicator_.get(), visible ? APP_INDICATOR_STATUS_ACTIVE : APP_INDICATOR_STATUS_PASSIVE);
    }

    // A tray host needs a menu to show, even an empty one.
    void set_menu(const std::shared_ptr<MenuNode>& menu) override {
        take_menu(menu ? draw_gtk_menu(menu, click_) : gtk_menu_new());
    }

private:
    // Takes `widget` (a new, floating menu) in place of the one shown.
    void take_menu(GtkWidget* widget) {
        if (menu_) gtk_widget_destroy(menu_.get());
        menu_ = widget ? adopt(GTK_WIDGET(g_object_ref_sink(widget))) : nullptr;
        if (menu_ && indicator_) app_indicator_set_menu(indicator_.get(), GTK_MENU(menu_.get()));
    }

    void forget_icon_file() {
        if (!icon_file_.empty()) unlink(icon_file_.c_str());
        icon_file_.clear();
    }

    GObjectPtr<AppIndicator> indicator_;
    std::shared_ptr<MenuClick> click_;
    GObjectPtr<GtkWidget> menu_;  // drawn from the page's menu, sunk
    std::string tooltip_;
    std::string icon_name_ = kFallbackIcon;
    std::string icon_file_;  // the current one
};

}  // namespace

std::unique_ptr<TrayItem> make_page_tray_item(const std::string& id, const std::shared_ptr<MenuClick>& click) {
    auto indicator = adopt(app_indicator_new(id.c_str(), kFallbackIcon, APP_INDICATOR_CATEGORY_APPLICATION_STATUS));
    if (!indicator) return nullptr;
    return std::make_unique<PageTrayItem>(std::move(indicator), click);
}

}  // namespace ixel::gtk
