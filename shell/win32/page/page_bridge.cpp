#include "page/page_bridge.hpp"

#include <objbase.h>

#include <map>
#include <vector>
#include <optional>
#include <utility>

#include "ixel/bridge_protocol.hpp"
#include "ixel/event_hub.hpp"
#include "page_scripts.hpp"
#include "system/system_text.hpp"

namespace ixel::win32 {

using namespace webview2;

namespace {

// The scripts every page view gets, the relay with the core's reply format
// written in, so that its own failure replies and its test for a reply
// without id follow the encoder. Top frame only, as on Linux: the engine
// runs them in every frame.
const std::wstring& page_scripts() {
    static const std::wstring scripts = wide("if (window === window.top) {\n" + std::string(kBridgePageScript) + "\n" +
                                             with_reply_format(kBridgeRelayScript) + "\n}\n");
    return scripts;
}

// A text a getter hands out, taken over (and freed); nothing when it fails.
template <class Getter>
std::optional<std::string> text_of(Getter get) {
    LPWSTR text = nullptr;
    const HRESULT got = get(&text);
    std::optional<std::string> out;
    if (SUCCEEDED(got) && text != nullptr) out = narrow(text);
    CoTaskMemFree(text);
    return out;
}

}  // namespace

struct PageBridge::Impl {
    // One served view and the page it shows now.
    struct View {
        std::string label;
        ICoreWebView2* view = nullptr;  // held by its page view
        PageId page = 0;
        // The top-level navigation started and not yet committed or ended
        // (a later one replaces it, as in the engine). While one is under
        // way, what is posted to the page waits: the engine posts to
        // whatever document the view has when the message gets there, and
        // a navigation may commit the next document before the bridge
        // hears of it.
        std::optional<UINT64> navigation;
        std::vector<std::pair<PageId, std::string>> waiting;  // page, message
    };

    explicit Impl(const AccessTable& a) : access(a) {}

    const AccessTable& access;
    BridgeHandlers handlers;
    EventHub hub;
    std::map<ICoreWebView2*, View> views;
    std::map<PageId, ICoreWebView2*> pages;
    std::map<ListenerId, HostListener> host_listeners;
    PageId next_page = 1;

    // A new document replaced the view's page (the navigation committed):
    // the old page's subscriptions go, the next messages belong to a new
    // page. A navigation that commits no document (a download, an empty
    // answer, a cancel) leaves the page as it is.
    void start_page(View& record) {
        const PageId ended = record.page;
        record.page = next_page++;
        pages[record.page] = record.view;
        if (ended != 0) end_page(ended);
    }

    // Posts `text` to `page` in its view: at once, or when the navigation
    // under way ends without a new document; never to another page.
    void post(View& record, PageId page, const std::string& text) {
        if (record.page != page) return;  // the page navigated away: it misses it
        if (record.navigation) {
            record.waiting.emplace_back(page, text);
            return;
        }
        record.view->PostWebMessageAsString(wide(text).c_str());
    }

    void navigation_started(View& record, UINT64 navigation) { record.navigation = navigation; }

    // A navigation committed the next document: what waited was the old
    // page's, and goes with it.
    void committed(View& record, UINT64 navigation) {
        if (record.navigation == navigation) record.navigation.reset();
        record.waiting.clear();
        start_page(record);
    }

    // The navigation under way ended without committing (or after): what
    // waited reaches the page still there.
    void navigation_ended(View& record, UINT64 navigation) {
        if (record.navigation != navigation) return;  // one replaced, or committed already
        record.navigation.reset();
        auto waiting = std::exchange(record.waiting, {});
        for (const auto& [page, text] : waiting) post(record, page, text);
    }

    void forget(ICoreWebView2* view) {
        const auto found = views.find(view);
        if (found == views.end()) return;
        const PageId ended = found->second.page;
        views.erase(found);
        end_page(ended);
    }

    void end_page(PageId page) {
        hub.remove_page(page);
        pages.erase(page);
        if (handlers.page_ended) handlers.page_ended(page);
    }

    void handle(ICoreWebView2* view, ICoreWebView2WebMessageReceivedEventArgs& message) {
        const auto found = views.find(view);
        if (found == views.end()) return;
        // Copies: a command may change the bridge's state while it runs.
        const std::string label = found->second.label;
        const PageId page = found->second.page;

        const auto source = text_of([&](LPWSTR* text) { return message.get_Source(text); });
        const auto request = text_of([&](LPWSTR* text) { return message.TryGetWebMessageAsString(text); });
        RouteResult result;
        if (!source || !request) {
            result.reply = encode_failure(std::nullopt, "invalid request: malformed bridge message");
        } else {
            const PageOrigin origin = page_origin_of(*source);
            OperationRunner run_operation;
            if (handlers.builtins) {
                run_operation = [this, &label, view, page](std::string_view operation, const nlohmann::json& args) {
                    return handlers.builtins(operation, args, PageCaller{label, page, view});
                };
            }
            result = route_request(hub, access, BridgeCaller{page, label, origin}, *request, handlers.commands,
                                   run_operation);
        }
        // The record again: a command may have changed the views.
        if (const auto live = views.find(view); live != views.end()) post(live->second, page, result.reply);
        deliver(result.events);
    }

    void deliver(const EventFanOut& events) {
        for (const auto& message : events.pages) {
            // A page that navigated away simply misses the event.
            const auto page = pages.find(message.page);
            if (page == pages.end()) continue;
            const auto record = views.find(page->second);
            if (record != views.end()) post(record->second, message.page, message.text);
        }
        for (const auto& call : events.host) {
            const auto it = host_listeners.find(call.listener);
            if (it == host_listeners.end()) continue;
            HostListener listener = it->second;  // it may add listeners while it runs
            listener(call.event, call.payload);
        }
    }
};

namespace {

// Runs `step` with the bridge and the view's record, when both are there.
template <class Step>
void with_view(const std::weak_ptr<PageBridge::Impl>& weak, ICoreWebView2* view, Step step) {
    const auto live = weak.lock();
    if (!live) return;
    if (const auto found = live->views.find(view); found != live->views.end()) step(*live, found->second);
}

}  // namespace

PageBridge::PageBridge(const AccessTable& access) : impl_(std::make_shared<Impl>(access)) {}

PageBridge::~PageBridge() = default;

void PageBridge::set_handlers(BridgeHandlers handlers) { impl_->handlers = std::move(handlers); }

PageWiring PageBridge::attach(std::string window_label) {
    const std::weak_ptr<Impl> weak = impl_;
    return [weak, label = std::move(window_label)](ICoreWebView2* view, Registrations& registrations) {
        const auto impl = weak.lock();
        if (!impl || impl->views.contains(view)) return;
        auto& record = impl->views[view];
        record.label = label;
        record.view = view;
        impl->start_page(record);
        registrations.on_teardown([weak, view] {
            if (const auto live = weak.lock()) live->forget(view);
        });

        view->AddScriptToExecuteOnDocumentCreated(page_scripts().c_str(), nullptr);
        registrations.add(view, &ICoreWebView2::add_WebMessageReceived, &ICoreWebView2::remove_WebMessageReceived,
                          [weak](ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) {
                              if (const auto live = weak.lock(); live && args != nullptr) live->handle(sender, *args);
                          });
        // The page changes when a navigation commits its document, not
        // when it starts: until then the page shown is the one that calls.
        registrations.add(view, &ICoreWebView2::add_NavigationStarting, &ICoreWebView2::remove_NavigationStarting,
                          [weak](ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) {
                              BOOL cancelled = FALSE;
                              if (args == nullptr || (SUCCEEDED(args->get_Cancel(&cancelled)) && cancelled)) return;
                              UINT64 navigation = 0;
                              args->get_NavigationId(&navigation);
                              with_view(weak, sender, [&](Impl& live, Impl::View& record) {
                                  live.navigation_started(record, navigation);
                              });
                          });
        registrations.add(view, &ICoreWebView2::add_ContentLoading, &ICoreWebView2::remove_ContentLoading,
                          [weak](ICoreWebView2* sender, ICoreWebView2ContentLoadingEventArgs* args) {
                              if (args == nullptr) return;
                              UINT64 navigation = 0;
                              args->get_NavigationId(&navigation);
                              with_view(weak, sender,
                                        [&](Impl& live, Impl::View& record) { live.committed(record, navigation); });
                          });
        registrations.add(view, &ICoreWebView2::add_NavigationCompleted, &ICoreWebView2::remove_NavigationCompleted,
                          [weak](ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args) {
                              if (args == nullptr) return;
                              UINT64 navigation = 0;
                              args->get_NavigationId(&navigation);
                              with_view(weak, sender,
                                        [&](Impl& live, Impl::View& record) { live.navigation_ended(record, navigation); });
                          });
    };
}

void PageBridge::broadcast(std::string_view event, const nlohmann::json& payload) {
    impl_->deliver(fan_out(impl_->hub, event, std::nullopt, payload));
}

void PageBridge::emit_to_page(PageId page, std::string_view event, const nlohmann::json& payload) {
    if (impl_->pages.contains(page)) impl_->deliver(fan_out_to_page(impl_->hub, page, event, payload));
}

void PageBridge::add_host_listener(std::string_view event, HostListener listener) {
    const ListenerId id = impl_->hub.listen_host(std::string(event));
    impl_->host_listeners.emplace(id, std::move(listener));
}

}  // namespace ixel::win32
