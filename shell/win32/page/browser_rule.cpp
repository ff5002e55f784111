#include "page/browser_rule.hpp"

#include <objbase.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "ixel/url.hpp"
#include "system/system_text.hpp"

namespace ixel::win32 {
namespace {

using namespace webview2;

// The engine's permission kinds as the rule's requests; a kind not listed
// is "other".
struct KindRequest {
    COREWEBVIEW2_PERMISSION_KIND kind;
    PageRequest request;
};
constexpr std::array kKinds{
    KindRequest{COREWEBVIEW2_PERMISSION_KIND_MICROPHONE, PageRequest::microphone},
    KindRequest{COREWEBVIEW2_PERMISSION_KIND_CAMERA, PageRequest::camera},
    KindRequest{COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION, PageRequest::geolocation},
    KindRequest{COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS, PageRequest::notifications},
    KindRequest{COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ, PageRequest::clipboard_read},
};

PageRequest request_of(COREWEBVIEW2_PERMISSION_KIND kind) {
    const auto found = std::ranges::find(kKinds, kind, &KindRequest::kind);
    return found == kKinds.end() ? PageRequest::other : found->request;
}

// A text a getter hands out, taken over (and freed); empty when it fails.
template <class Getter>
std::string text_of(Getter get) {
    LPWSTR text = nullptr;
    std::string out;
    if (SUCCEEDED(get(&text)) && text != nullptr) out = narrow(text);
    CoTaskMemFree(text);
    return out;
}

struct Rule {
    const BrowserPolicy& policy;
    std::string label;
    OpenUrl open_url;

    // The view's page: the engine's requests name no top frame of their own.
    std::string page_of(ICoreWebView2* view) const {
        return text_of([view](LPWSTR* text) { return view->get_Source(text); });
    }

    void permission(ICoreWebView2* view, ICoreWebView2PermissionRequestedEventArgs& args) const {
        COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
        args.get_PermissionKind(&kind);
        const std::string page = page_of(view);
        const bool granted = answer(policy, Asker{label, page}, request_of(kind)) == BrowserAnswer::grant;
        args.put_State(granted ? COREWEBVIEW2_PERMISSION_STATE_ALLOW : COREWEBVIEW2_PERMISSION_STATE_DENY);
    }

    void new_window(ICoreWebView2* view, ICoreWebView2NewWindowRequestedEventArgs& args) const {
        args.put_Handled(TRUE);  // never a window of the engine's own
        BOOL gesture = FALSE;
        args.get_IsUserInitiated(&gesture);
        const std::string url = text_of([&args](LPWSTR* text) { return args.get_Uri(text); });
        const std::string page = page_of(view);
        if (answer_popup(policy, Asker{label, page}, gesture != FALSE) != BrowserAnswer::grant) return;
        if (parse_web_url(url) && open_url) open_url(url);
    }

    // The engine names no referrer for a download: the view's page stands
    // in for the frame that started it, and no gesture is known.
    void download(ICoreWebView2* view, ICoreWebView2DownloadStartingEventArgs& args) const {
        ICoreWebView2DownloadOperation* operation = nullptr;
        std::string url;
        if (SUCCEEDED(args.get_DownloadOperation(&operation)) && operation != nullptr) {
            const ComRef<ICoreWebView2DownloadOperation> held(operation);
            url = text_of([operation](LPWSTR* text) { return operation->get_Uri(text); });
        }
        const std::string page = page_of(view);
        if (answer_download(policy, DownloadStart{.url = url, .referrer = page, .user_gesture = false}) !=
            BrowserAnswer::grant) {
            args.put_Cancel(TRUE);
            args.put_Handled(TRUE);  // and no download shelf for it
        }
    }
};

}  // namespace

PageWiring apply_browser_rule(const BrowserPolicy& policy, std::string window_label, OpenUrl open_url) {
    const auto rule = std::make_shared<const Rule>(Rule{policy, std::move(window_label), std::move(open_url)});
    return [rule](ICoreWebView2* view, Registrations& registrations) {
        registrations.add(view, &ICoreWebView2::add_PermissionRequested, &ICoreWebView2::remove_PermissionRequested,
                          [rule](ICoreWebView2* sender, ICoreWebView2PermissionRequestedEventArgs* args) {
                              if (args != nullptr) rule->permission(sender, *args);
                          });
        registrations.add(view, &ICoreWebView2::add_NewWindowRequested, &ICoreWebView2::remove_NewWindowRequested,
                          [rule](ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args) {
                              if (args != nullptr) rule->new_window(sender, *args);
                          });
        // Downloads are the web view's fourth version's; an engine without
        // it has no such event.
        ICoreWebView2_4* fourth = query<ICoreWebView2_4>(view);
        if (fourth == nullptr) return;
        fourth->Release();  // the view holds it: the pointer lives as long as the view
        registrations.add(fourth, &ICoreWebView2_4::add_DownloadStarting, &ICoreWebView2_4::remove_DownloadStarting,
                          [rule](ICoreWebView2* sender, ICoreWebView2DownloadStartingEventArgs* args) {
                              if (args != nullptr) rule->download(sender, *args);
                          });
    };
}

}  // namespace ixel::win32
