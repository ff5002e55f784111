// Tray icons that pages create: further tray items beside the program's
// own, each one Indicator.
#include "builtins/builtin_platform.hpp"
#include "desktop/indicator.hpp"

namespace ixel::gtk {
namespace {

// Wraps one Indicator as a TrayItem, so that a page's tray calls go straight through to the
// desktop's indicator. The factory at the end creates the indicator first and only then the item,
// and the item draws each menu it is given with the shared click handler.
constexpr const char* kFallbackIcon = "application-x-executable";

class PageTrayItem final : public TrayItem {
public:
    PageTrayItem(std::unique_ptr<Indicator> indicator, std::shared_ptr<MenuClick> click)
        : indicator_(std::move(indicator)), click_(std::move(click)) {}

    Result<void> show_icon(const Image& icon, const std::string& folder, const std::string& name) override {
        return indicator_->show_pixels(IconPixels{icon.rgba, icon.width, icon.height}, folder, name);
    }
    void show_fallback_icon() override { indicator_->show_theme_icon(kFallbackIcon); }
    void set_tooltip(const std::string& tooltip) override { indicator_->set_description(tooltip); }
    void set_title(const std::string& title) override { indicator_->set_title(title, true); }
    void set_visible(bool visible) override { indicator_->set_visible(visible); }
    // A tray host needs a menu to show, even an empty one.
    void set_menu(const std::shared_ptr<MenuNode>& menu) override {
        indicator_->set_menu(menu ? draw_gtk_menu(menu, click_) : gtk_menu_new());
    }

private:
    std::unique_ptr<Indicator> indicator_;
    // Drawn menu items hold the handler weakly, so this reference keeps their clicks working as
    // long as the item exists.
    std::shared_ptr<MenuClick> click_;
};

}  // namespace

std::unique_ptr<TrayItem> make_page_tray_item(const std::string& id, const std::shared_ptr<MenuClick>& click) {
    auto indicator = Indicator::create(id, kFallbackIcon);
    // The item's methods use the indicator unchecked, so without one the caller gets null instead
    // of an item.
    if (!indicator) return nullptr;
    return std::make_unique<PageTrayItem>(std::move(indicator), click);
}

}  // namespace ixel::gtk
