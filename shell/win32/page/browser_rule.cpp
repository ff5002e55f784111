#include "page/browser_rule.hpp"

#include <objbase.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "ixel/settings.hpp"
#include "ixel/url.hpp"
#include "ixel/warning.hpp"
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

// The name the rule knows a request by; empty for one it has no name for.
std::string_view permission_name_of(PageRequest request) {
    const auto found = std::ranges::find(kRequestRules, request, &RequestRule::request);
    return found == kRequestRules.end() ? std::string_view() : found->permission_name;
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

bool flag_of(HRESULT (STDMETHODCALLTYPE ICoreWebView2NavigationStartingEventArgs::*get)(BOOL*),
             ICoreWebView2NavigationStartingEventArgs& args) {
    BOOL value = FALSE;
    return SUCCEEDED((args.*get)(&value)) && value != FALSE;
}

// The request's Referer; empty when it names none.
std::string referrer_of(ICoreWebView2NavigationStartingEventArgs& args) {
    ICoreWebView2HttpRequestHeaders* headers = nullptr;
    if (FAILED(args.get_RequestHeaders(&headers)) || headers == nullptr) return {};
    const ComRef<ICoreWebView2HttpRequestHeaders> held(headers);
    return text_of([headers](LPWSTR* text) { return headers->GetHeader(L"Referer", text); });
}

struct Rule {
    const BrowserPolicy& policy;
    BrowserRuleSetup setup;

    // A request of a frame whose document is at `requester`: asked as the
    // committed top page, and refused for a frame of another origin.
    void permission(const NavigationFacts& facts, ICoreWebView2PermissionRequestedEventArgs& args) const {
        COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
        args.get_PermissionKind(&kind);
        const std::string requester = text_of([&args](LPWSTR* text) { return args.get_Uri(text); });
        const auto requester_url = parse_url(requester);
        const BrowserAnswer answer =
            requester_url ? answer_query(policy, Asker{setup.window_label, facts.committed_uri()},
                                         permission_name_of(request_of(kind)), origin_of(*requester_url))
                          : BrowserAnswer::refuse;
        args.put_State(answer == BrowserAnswer::grant ? COREWEBVIEW2_PERMISSION_STATE_ALLOW
                                                      : COREWEBVIEW2_PERMISSION_STATE_DENY);
    }

    void new_window(const NavigationFacts& facts, ICoreWebView2NewWindowRequestedEventArgs& args) const {
        args.put_Handled(TRUE);  // never a window of the engine's own
        BOOL gesture = FALSE;
        args.get_IsUserInitiated(&gesture);
        const std::string url = text_of([&args](LPWSTR* text) { return args.get_Uri(text); });
        if (answer_popup(policy, Asker{setup.window_label, facts.committed_uri()}, gesture != FALSE) !=
            BrowserAnswer::grant) {
            return;
        }
        if (parse_web_url(url) && setup.open_url) setup.open_url(url);
    }

    // A navigation request of the top frame or of a frame is kept for the
    // download it may turn into; the panel's top page moves only as the
    // rule allows.
    void navigation(NavigationFacts& facts, ICoreWebView2NavigationStartingEventArgs& args, bool top) const {
        using Args = ICoreWebView2NavigationStartingEventArgs;
        const std::string uri = text_of([&args](LPWSTR* text) { return args.get_Uri(text); });
        const std::string referrer = referrer_of(args);
        UINT64 navigation = 0;
        args.get_NavigationId(&navigation);
        facts.requested(uri, RequestFacts{.user_gesture = flag_of(&Args::get_IsUserInitiated, args), .referrer = referrer},
                        flag_of(&Args::get_IsRedirected, args), navigation);
        if (!top || setup.window_label != kPanel) return;
        if (answer_top_navigation(policy, facts.top_navigation(uri, referrer)) == BrowserAnswer::grant) return;
        warn(refused_top_navigation_text(referrer, facts.committed_uri(), uri));
        args.put_Cancel(TRUE);  // the page shown stays
    }

    void committed(NavigationFacts& facts, ICoreWebView2* view) const {
        facts.committed(text_of([view](LPWSTR* text) { return view->get_Source(text); }));
        if (setup.committed) setup.committed(facts.committed_uri());
    }

    // The frame that started a download is named by its blob: URL or by
    // the Referer of the navigation request that turned into it, and its
    // gesture is that request's; a download the engine tells of no request
    // for names no frame and has no gesture.
    void download(const NavigationFacts& facts, ICoreWebView2DownloadStartingEventArgs& args) const {
        ICoreWebView2DownloadOperation* operation = nullptr;
        std::string url;
        if (SUCCEEDED(args.get_DownloadOperation(&operation)) && operation != nullptr) {
            const ComRef<ICoreWebView2DownloadOperation> held(operation);
            url = text_of([operation](LPWSTR* text) { return operation->get_Uri(text); });
        }
        const RequestFacts request = facts.request_facts(url);
        const DownloadStart start{.url = url, .referrer = request.referrer, .user_gesture = request.user_gesture};
        if (answer_download(policy, start) == BrowserAnswer::grant) return;
        warn(refused_download_text(start));
        args.put_Cancel(TRUE);
        args.put_Handled(TRUE);  // and no download shelf for it
    }
};

}  // namespace

PageWiring apply_browser_rule(const BrowserPolicy& policy, BrowserRuleSetup setup) {
    const auto rule = std::make_shared<const Rule>(Rule{policy, std::move(setup)});
    return [rule](ICoreWebView2* view, Registrations& registrations) {
        const auto facts = rule->setup.facts ? rule->setup.facts : std::make_shared<NavigationFacts>();
        registrations.add(view, &ICoreWebView2::add_PermissionRequested, &ICoreWebView2::remove_PermissionRequested,
                          [rule, facts](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
                              if (args != nullptr) rule->permission(*facts, *args);
                          });
        registrations.add(view, &ICoreWebView2::add_NewWindowRequested, &ICoreWebView2::remove_NewWindowRequested,
                          [rule, facts](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                              if (args != nullptr) rule->new_window(*facts, *args);
                          });
        registrations.add(view, &ICoreWebView2::add_NavigationStarting, &ICoreWebView2::remove_NavigationStarting,
                          [rule, facts](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                              if (args != nullptr) rule->navigation(*facts, *args, true);
                          });
        registrations.add(view, &ICoreWebView2::add_FrameNavigationStarting,
                          &ICoreWebView2::remove_FrameNavigationStarting,
                          [rule, facts](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                              if (args != nullptr) rule->navigation(*facts, *args, false);
                          });
        registrations.add(view, &ICoreWebView2::add_ContentLoading, &ICoreWebView2::remove_ContentLoading,
                          [rule, facts](ICoreWebView2* sender, ICoreWebView2ContentLoadingEventArgs*) {
                              rule->committed(*facts, sender);
                          });
        // A load that committed nothing (failed, cancelled, a download) is
        // no longer the program's.
        registrations.add(view, &ICoreWebView2::add_NavigationCompleted, &ICoreWebView2::remove_NavigationCompleted,
                          [facts](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) { facts->load_ended(); });
        // Downloads are the web view's fourth version's; an engine without
        // it has no such event.
        ICoreWebView2_4* fourth = query<ICoreWebView2_4>(view);
        if (fourth == nullptr) return;
        fourth->Release();  // the view holds it: the pointer lives as long as the view
        registrations.add(fourth, &ICoreWebView2_4::add_DownloadStarting, &ICoreWebView2_4::remove_DownloadStarting,
                          [rule, facts](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
                              if (args != nullptr) rule->download(*facts, *args);
                          });
    };
}

}  // namespace ixel::win32
