// The browser role: every watched view answers permissions and pop-ups by
// the rule (what the rule refuses to every page already in the page's own
// script); the panel's view also keeps its top page as the rule allows,
// shows the host of a page off the dashboard, keeps running while hidden,
// recovers from failed loads, acts on the browser keys and shows the
// dashboard's notifications on the desktop.
#include "browser/browser.hpp"

#include <utility>

#include "browser/browser_keys.hpp"
#include "browser/desktop_notifications.hpp"
#include "browser/downloads.hpp"
#include "browser/engine_features.hpp"
#include "browser/navigation_facts.hpp"
#include "browser/origin_strip.hpp"
#include "browser/page_asker.hpp"
#include "browser/page_refusals.hpp"
#include "browser/permissions.hpp"
#include "browser/popups.hpp"
#include "browser/recovery.hpp"
#include "browser/top_navigation.hpp"
#include "browser/web_notifications.hpp"
#include "ixel/origin_strip.hpp"
#include "ixel/settings.hpp"

namespace ixel::gtk {

struct Browser::Impl {
    explicit Impl(BrowserSetup s)
        : setup(std::move(s)), desktop(setup.product_name, setup.icon_name) {
        popups = PopupOpener{&setup.policy, [this](WebKitWebView* popup) { watch(kPopup, popup); }};
        notifications = WebNotifications{&setup.policy, &desktop, setup.bring_up_panel};
    }

    void watch(std::string_view label, WebKitWebView* view) {
        set_window_label(view, label);
        // First: every answer below reads the document last committed, and
        // the facts of a failed load are settled before recovery loads again.
        keep_navigation_facts(view);
        answer_permissions(view, setup.policy);
        refuse_in_page(view);
        open_popups_from(view, popups);
        if (label == kPanel) {
            guard_top_navigation(view, setup.policy);
            show_origin_off_dashboard(view, {&setup.policy, setup.dashboard_url, back_label(setup.product_name)});
            keep_running_when_hidden(view);
            recover_failed_loads(view, setup.product_name);
            act_on_browser_keys(view);
            show_web_notifications(view, notifications);
        }
    }

    BrowserSetup setup;
    DesktopNotifications desktop;
    PopupOpener popups;
    WebNotifications notifications;
    DownloadKeeper downloads;
};

Browser::Browser(BrowserSetup setup, WebKitWebContext* context) : impl_(std::make_unique<Impl>(std::move(setup))) {
    permit_notifications_at_start(context, impl_->setup.policy);
    impl_->downloads = DownloadKeeper{&impl_->setup.policy, &impl_->desktop};
    put_downloads_away(context, impl_->downloads);
}

Browser::~Browser() = default;

void Browser::watch(std::string_view label, WebKitWebView* view) { impl_->watch(label, view); }

}  // namespace ixel::gtk
