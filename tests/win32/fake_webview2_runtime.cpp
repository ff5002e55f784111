// A fake WebView2 runtime DLL: see fake_webview2_runtime.hpp.
#include "fake_webview2_runtime.hpp"

#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fake_webview2_stubs.hpp"
#include "webview2/com_object.hpp"

namespace {

using namespace ixel::webview2;

// Plays the browser's side of WebView2 in memory: an entry point records its arguments, a timer
// later hands back an environment, and the controllers and web views made from it note what the
// program does to them. Tests fire page events through the fake_view functions, which build an
// argument object, run the registered handlers before returning and read the answer back. The
// globals here are shared by all of this without a lock, and completions arrive only while the
// creating thread pumps messages. An environment has to complete before a controller can be asked
// for, and a controller before an event finds a view.
FakeRuntimeRecord record{};
// Good for one environment creation: begin returns a failure code set here and puts S_OK back, so
// the creation after it goes ahead.
HRESULT refusal = S_OK;
// Read when the creation completes, not when it is asked for, and cleared by that completion.
bool drop = false;
// With pending_handler, the single slot for an environment creation in progress. Both hold a
// reference from begin until complete gives it back and nulls them, so a second creation must not
// begin before that.
ICoreWebView2EnvironmentOptions* pending_options = nullptr;
ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* pending_handler = nullptr;

// Rewritten by begin_view for each view asked for. In it, handlers counts event registrations
// alone, while held counts references of several kinds: registrations, the root visual and
// creations still waiting. A test can therefore expect held to fall back to zero once the program
// has cleaned up.
FakeViewRecord view_record{};
// The error for one controller creation. It is used up either by the creation call itself or by
// the next completion, depending on view_refused_at_once.
HRESULT view_refusal = S_OK;
bool view_refused_at_once = false;
// Unlike the refusals, this setting stays as it is until a test changes it.
bool composition_offered = true;
// Controller creations not completed yet, oldest first (the program asks
// for every window's view at once), each waiting with one of the two
// handlers. The view record describes the view asked for last.
struct PendingController {
    // Exactly one of the two pointers is set for a creation that was queued, and
    // complete_controller picks the kind of controller by testing composited. Each is a plain
    // pointer whose reference was taken in begin_view and is given back in answer.
    ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* windowed = nullptr;
    ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler* composited = nullptr;
};
std::deque<PendingController> pending_controllers;

// Copies with truncation and always terminates: with size 4, "abcdef" becomes "abc". Null text
// gives an empty string. The size counts characters, not bytes, and must be at least 1.
void copy(wchar_t* to, std::size_t size, LPCWSTR text) {
    std::wcsncpy(to, text == nullptr ? L"" : text, size - 1);
    to[size - 1] = L'\0';
}

// Each setter writes straight into the view record. begin_view starts these fields at -1, so a
// test can tell a setting the program never touched from one it turned off (0) or on (1).
class FakeSettings final : public fake_webview2::StubSettings {
public:
    HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL value) override { return keep(view_record.script_enabled, value); }
    HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL value) override {
        return keep(view_record.web_messages_enabled, value);
    }
    HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) override {
        return keep(view_record.dev_tools_enabled, value);
    }

private:
    // Brings any non-zero BOOL down to 1, so tests can compare with exact values.
    static HRESULT keep(int& field, BOOL value) {
        field = value ? 1 : 0;
        return S_OK;
    }
};

class FakeWebView;
// The web view last made, while it lives (for firing events).
FakeWebView* current_view = nullptr;

// The events a test can fire, each with the handlers registered for it.
enum class Event {
    web_message,
    resource,
    permission,
    new_window,
    download,
    navigation,
    frame_navigation,
    content_loading,
    navigation_completed,
};

// What the page was given by the last web view: its scripts and messages.
std::wstring last_script;
// In posting order, and emptied when another view is asked for.
std::vector<std::wstring> posted_messages;

// Keeps the handlers the program registers and calls them when a test fires an event. All events
// share one map and one run of tokens, which is why the many add and remove methods come down to
// the two private helpers. Nothing happens by itself: navigating, for one, raises no events.
class FakeWebView final : public fake_webview2::StubWebView {
public:
    FakeWebView() : settings_(new FakeSettings) { current_view = this; }
    ~FakeWebView() override {
        // A newer view may have taken the pointer over already, and it must then stay current.
        if (current_view == this) current_view = nullptr;
        // Registrations the program did not remove are given back here, which also brings the
        // record's counts down.
        for (auto& [token, registered] : handlers_) release(registered.second);
    }

    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
        // The caller receives its own reference, as COM requires of an out parameter, and the view
        // keeps the one in settings_.
        settings_->AddRef();
        *settings = settings_.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override;
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
        // Notes the address and nothing more. The test fires the starting, loading and completed
        // events itself.
        copy(view_record.navigated, std::size(view_record.navigated), uri);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                     EventRegistrationToken* token) override {
        return add(Event::web_message, handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) override { return remove(token); }
    HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                       EventRegistrationToken* token) override {
        return add(Event::resource, handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken token) override { return remove(token); }
    HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* handler,
                                                      EventRegistrationToken* token) override {
        return add(Event::permission, handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken token) override { return remove(token); }
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                     EventRegistrationToken* token) override {
        return add(Event::new_window, handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken token) override { return remove(token); }
    HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* handler,
                                                   EventRegistrationToken* token) override {
        return add(Event::download, handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventRegistrationToken token) override { return remove(token); }
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                     EventRegistrationToken* token) override {
        return add(Event::navigation, handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) override { return remove(token); }
    HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                          EventRegistrationToken* token) override {
        return add(Event::frame_navigation, handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken token) override {
        return remove(token);
    }
    HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler,
                                                 EventRegistrationToken* token) override {
        return add(Event::content_loading, handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken token) override { return remove(token); }
    HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                      EventRegistrationToken* token) override {
        return add(Event::navigation_completed, handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) override { return remove(token); }
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler*) override {
        // Counts every script but keeps the text of the last. The completion handler in the second
        // parameter is not called, so a program that waits for it would wait forever.
        ++view_record.scripts;
        last_script = script == nullptr ? L"" : script;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR message) override {
        ++view_record.posted;
        posted_messages.emplace_back(message == nullptr ? L"" : message);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
        // The count covers all filters added, but the text is that of the last one, and the
        // resource context is ignored.
        ++view_record.filters;
        copy(view_record.filter, std::size(view_record.filter), uri);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
        // Only the text of the filter added last is accepted, compared with case. After adding "a"
        // and then "b", removing "a" fails and leaves the count at 2.
        if (std::wcscmp(uri, view_record.filter) != 0) return E_INVALIDARG;
        --view_record.filters;
        return S_OK;
    }

    // The handlers registered for `event`, each called with `args`.
    template <class Handler, class Args>
    void fire(Event event, Args* args) {
        // Walks a copy of the map, because a handler may add or remove registrations while it runs
        // and would otherwise upset the loop. Handlers run in order of registration, since the map
        // is sorted by rising token, and one added during the call is not run until the next
        // firing. The cast undoes the conversion to IUnknown made in add, so the Handler type a
        // caller names must be the one that event is registered with.
        for (auto& [token, registered] : std::map(handlers_)) {
            if (registered.first == event) static_cast<Handler*>(registered.second)->Invoke(this, args);
        }
    }

private:
    // Takes a reference for as long as the registration lasts, and checks both pointers first so
    // that a failed call changes no count. Tokens start at 1 and are not reused within a view.
    HRESULT add(Event event, IUnknown* handler, EventRegistrationToken* token) {
        if (handler == nullptr || token == nullptr) return E_POINTER;
        handler->AddRef();
        ++view_record.handlers;
        ++view_record.held;
        token->value = next_token_++;
        handlers_.emplace(token->value, std::pair(event, handler));
        return S_OK;
    }
    // The token alone finds the registration, as tokens are unique across the view's events.
    // Removing the same token twice gives E_INVALIDARG the second time, without a second Release.
    HRESULT remove(EventRegistrationToken token) {
        const auto found = handlers_.find(token.value);
        if (found == handlers_.end()) return E_INVALIDARG;
        release(found->second.second);
        handlers_.erase(found);
        return S_OK;
    }
    // The counterpart of the counting in add. Both counts have to move together with the
    // reference, or a test looking for leaks would be misled.
    static void release(IUnknown* handler) {
        handler->Release();
        --view_record.handlers;
        --view_record.held;
    }

    ComRef<FakeSettings> settings_;
    std::map<std::int64_t, std::pair<Event, IUnknown*>> handlers_;
    std::int64_t next_token_ = 1;
};

// Owns its web view from construction on, so the view becomes the current one before the program's
// completion handler is called with the controller. Placement, visibility and colour go into the
// view record.
class FakeController : public fake_webview2::StubController {
public:
    FakeController() : view_(new FakeWebView) {}
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
        view_record.bounds = bounds;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
        view_record.visible = visible != FALSE ? 1 : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close() override {
        // Only marks the record. The web view and its handlers live on until the last references
        // to them go, so a test can check that the program lets go of them itself.
        view_record.closed = true;
        // Seen from outside the program, which has run its clean-up when it
        // closes its views.
        if (GetEnvironmentVariableW(L"IXEL_FAKE_RUNTIME_REPORT_CLOSE", nullptr, 0) > 0) {
            // Reached when the environment variable exists: asked with no buffer, the call returns
            // the size needed, or 0 when the variable is not set.
            std::fputs("fake runtime: a controller closed\n", stderr);
            // Flushed at once, so the line gets out even if the process ends right after.
            std::fflush(stderr);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) override {
        // After Close the view can no longer be fetched from the controller. The flag is in the
        // shared record, so asking for another view resets it.
        if (view_record.closed) return E_FAIL;
        view_->AddRef();
        *view = view_.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) override {
        view_record.background_set = true;
        // Spelled out byte by byte so that the record's order is A, R, G, B whatever the layout of
        // the struct: opaque red is stored as 255, 255, 0, 0.
        const unsigned char argb[4] = {color.A, color.R, color.G, color.B};
        std::memcpy(view_record.background, argb, sizeof argb);
        return S_OK;
    }

private:
    ComRef<FakeWebView> view_;
};

class FakeCompositionController;
// The composition controller last made, while it lives (for its cursor event).
FakeCompositionController* current_composition = nullptr;

// A composition controller: the fake controller that also answers for
// ICoreWebView2CompositionController, recording its root visual and the
// mouse input it is sent.
class FakeCompositionController final : public FakeController, public ICoreWebView2CompositionController {
public:
    FakeCompositionController() { current_composition = this; }
    ~FakeCompositionController() override {
        // Cleared only if no later composition controller has replaced this one.
        if (current_composition == this) current_composition = nullptr;
        // Lets go of the visual through the setter, which also lowers the held count.
        put_RootVisualTarget(nullptr);
        for (auto& [token, handler] : handlers_) release(handler);
    }

    // The composition interface is a second base at its own address, so it needs a cast of its
    // own. Everything else, IUnknown included, is answered by FakeController, which gives the
    // object one identity whichever interface is asked.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out != nullptr && IsEqualIID(iid, iid_of<ICoreWebView2CompositionController>())) {
            *out = static_cast<ICoreWebView2CompositionController*>(this);
            AddRef();
            return S_OK;
        }
        return FakeController::QueryInterface(iid, out);
    }
    // Both bases declare AddRef and Release. Sending them to FakeController leaves a single count
    // for the whole object.
    ULONG STDMETHODCALLTYPE AddRef() override { return FakeController::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return FakeController::Release(); }

    HRESULT STDMETHODCALLTYPE get_RootVisualTarget(IUnknown** target) override {
        *target = view_record.root_visual;
        if (*target != nullptr) (*target)->AddRef();
        return S_OK;
    }
    // Takes the new reference before dropping the old one, so setting the same visual again cannot
    // destroy it in between. Replacing one visual by another adds one to held and takes one off,
    // and null just clears it.
    HRESULT STDMETHODCALLTYPE put_RootVisualTarget(IUnknown* target) override {
        if (target != nullptr) {
            target->AddRef();
            ++view_record.held;
        }
        if (IUnknown* previous = std::exchange(view_record.root_visual, target); previous != nullptr) {
            previous->Release();
            --view_record.held;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SendMouseInput(COREWEBVIEW2_MOUSE_EVENT_KIND kind,
                                             COREWEBVIEW2_MOUSE_EVENT_VIRTUAL_KEYS keys, UINT32 data,
                                             POINT point) override {
        // The count covers all inputs, while the fields after it describe the latest one.
        ++view_record.mouse_inputs;
        view_record.mouse_kind = kind;
        view_record.mouse_keys = keys;
        view_record.mouse_data = data;
        view_record.mouse_point = point;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SendPointerInput(COREWEBVIEW2_POINTER_EVENT_KIND, ICoreWebView2PointerInfo*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_Cursor(HCURSOR* cursor) override {
        *cursor = cursor_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_SystemCursorId(UINT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_CursorChanged(ICoreWebView2CursorChangedEventHandler* handler,
                                                EventRegistrationToken* token) override {
        if (handler == nullptr || token == nullptr) return E_POINTER;
        handler->AddRef();
        ++view_record.handlers;
        ++view_record.held;
        token->value = next_token_++;
        handlers_.emplace(token->value, handler);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE remove_CursorChanged(EventRegistrationToken token) override {
        const auto found = handlers_.find(token.value);
        if (found == handlers_.end()) return E_INVALIDARG;
        release(found->second);
        handlers_.erase(found);
        return S_OK;
    }

    void change_cursor(HCURSOR cursor) {
        // Stored before the handlers run, because the event carries no arguments and a handler
        // learns the new cursor by calling get_Cursor.
        cursor_ = cursor;
        // Loops over a copy for the same reason as FakeWebView::fire: a handler may change the
        // registrations.
        for (auto& [token, handler] : std::map(handlers_)) handler->Invoke(this, nullptr);
    }

private:
    static void release(ICoreWebView2CursorChangedEventHandler* handler) {
        handler->Release();
        --view_record.handlers;
        --view_record.held;
    }
    HCURSOR cursor_ = nullptr;
    std::map<std::int64_t, ICoreWebView2CursorChangedEventHandler*> handlers_;
    // A separate run of tokens from the web view's, also starting at 1, so a token is valid only
    // with the object that gave it out.
    std::int64_t next_token_ = 1;
};

// Answers one creation's handler with a new `Controller`, or with `failed`.
template <class Controller, class Handler>
void answer(Handler* handler, HRESULT failed) {
    // A success code in `failed` means there is nothing to refuse. On refusal the handler gets the
    // error with a null controller.
    if (FAILED(failed)) {
        handler->Invoke(failed, nullptr);
    } else {
        // The new object starts with one reference, held here during the call and dropped after
        // it. A handler that wants to keep the controller must take its own, or the controller is
        // destroyed on return.
        auto* controller = new Controller;
        handler->Invoke(S_OK, controller);
        controller->Release();
    }
    // Gives back the reference begin_view took, on success and on refusal alike.
    handler->Release();
}

// Runs from the message loop, once for each queued creation. Each creation set a timer of its own,
// so each call completes the oldest creation waiting, whichever timer it came from.
void CALLBACK complete_controller(HWND, UINT, UINT_PTR timer, DWORD) {
    // Windows timers repeat until killed, and this one must fire just once.
    KillTimer(nullptr, timer);
    if (pending_controllers.empty()) return;
    const PendingController pending = pending_controllers.front();
    // Taken off the queue before the handler runs, since the handler may ask for another view and
    // push to the same queue.
    pending_controllers.pop_front();
    // Used up by the first completion: with two creations waiting and a refusal set, the older
    // gets the error and the younger its controller.
    const HRESULT failed = std::exchange(view_refusal, S_OK);
    if (pending.composited != nullptr) {
        answer<FakeCompositionController>(pending.composited, failed);
    } else {
        answer<FakeController>(pending.windowed, failed);
    }
    // Matches the count begin_view added for the waiting handler, which answer has released by
    // now.
    --view_record.held;
}

// Returns text the COM way: allocated here, freed by the receiver with CoTaskMemFree. The
// terminator is included, so "GET" takes (3 + 1) * 2 = 8 bytes. The text must not be null.
HRESULT task_copy(LPCWSTR text, LPWSTR* out) {
    const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    std::memcpy(*out, text, bytes);
    return S_OK;
}

// Borrows both strings instead of copying them, so they must stay valid as long as the request may
// be read.
class FakeRequest final : public fake_webview2::StubRequest {
public:
    FakeRequest(LPCWSTR uri, LPCWSTR method) : uri_(uri), method_(method) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return task_copy(uri_, uri); }
    HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override { return task_copy(method_, method); }

private:
    LPCWSTR uri_;
    LPCWSTR method_;
};

class FakeResponse final : public fake_webview2::StubResponse {
public:
    FakeResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers)
        : status_(status), reason_(reason == nullptr ? L"" : reason), headers_(headers == nullptr ? L"" : headers) {
        if (content != nullptr) {
            // The response shares the program's stream and so needs a reference of its own. A null
            // stream makes a response without a body.
            content->AddRef();
            content_.reset(content);
        }
    }
    // Drains the body as the browser would, in pieces. It reads from the stream's current position
    // and moves it on, so it is meant to run once for a response. The caller passes a cleared
    // record, because body_size is added to from its starting value.
    void read(FakeResponseRecord& out) const {
        out.answered = true;
        out.status = status_;
        copy(out.reason, std::size(out.reason), reason_.c_str());
        copy(out.headers, std::size(out.headers), headers_.c_str());
        out.has_body = content_ != nullptr;
        if (!content_) return;
        STATSTG stat{};
        // The size the stream claims is kept apart from the bytes actually read, so a test can
        // compare the two.
        if (SUCCEEDED(content_->Stat(&stat, STATFLAG_NONAME))) out.stat_size = stat.cbSize.QuadPart;
        for (;;) {
            // At most 1000 bytes at a time and never more than the space left in the record. A
            // body of 2500 bytes is asked for as 1000, 1000 and 1000, with the last read bringing
            // 500.
            const ULONG room = std::min<ULONG>(1000, sizeof out.body - static_cast<ULONG>(out.body_size));
            ULONG got = 0;
            out.read_result = content_->Read(out.body + out.body_size, room, &got);
            // Added before the result is looked at, because a read that reaches the end can bring
            // bytes along with S_FALSE.
            out.body_size += static_cast<long>(got);
            // Ends on the first result other than S_OK, be it the end or an error, and read_result
            // keeps it for the test. With the record full, room is 0 and the loop stops after one
            // empty read.
            if (out.read_result != S_OK || room == 0) break;
        }
    }

private:
    ComRef<IStream> content_;
    int status_;
    std::wstring reason_;
    std::wstring headers_;
};

// Carries the request to the handlers and their response back to fake_view_request. If several
// handlers set one, the last stays.
class FakeResourceArgs final : public ComObject<ICoreWebView2WebResourceRequestedEventArgs> {
public:
    FakeResourceArgs(LPCWSTR uri, LPCWSTR method) : request_(new FakeRequest(uri, method)) {}
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
        request_->AddRef();
        *request = request_.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override {
        *response = response_.get();
        if (*response != nullptr) (*response)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
        // The reference is taken before the old response is let go, so setting the same one again
        // does not free it. Null removes the answer.
        if (response != nullptr) response->AddRef();
        response_.reset(static_cast<FakeResponse*>(response));  // only the fake environment makes them
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override {
        *context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL;
        return S_OK;
    }
    // Borrowed: valid while these arguments live and no other response is set.
    const FakeResponse* response() const { return response_.get(); }

private:
    ComRef<FakeRequest> request_;
    ComRef<FakeResponse> response_;
};

// The strings are borrowed from the test for the length of the call. Null text plays a message
// that is not a string, for which the string getter fails.
class FakeMessageArgs final : public ComObject<ICoreWebView2WebMessageReceivedEventArgs> {
public:
    FakeMessageArgs(LPCWSTR source, LPCWSTR text) : source_(source), text_(text) {}
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override { return task_copy(source_, source); }
    HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override {
        if (text_ == nullptr) {
            *text = nullptr;
            return E_INVALIDARG;
        }
        return task_copy(text_, text);
    }

private:
    LPCWSTR source_;
    LPCWSTR text_;
};

// A request's headers: the Referer alone, when the navigation names one.
class FakeRequestHeaders final : public ComObject<ICoreWebView2HttpRequestHeaders> {
public:
    explicit FakeRequestHeaders(LPCWSTR referrer) : referrer_(referrer == nullptr ? L"" : referrer) {}
    HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override {
        if (!named(name)) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        return task_copy(referrer_.c_str(), value);
    }
    HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR, ICoreWebView2HttpHeadersCollectionIterator**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* contains) override {
        *contains = named(name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator**) override { return E_NOTIMPL; }

private:
    // An empty referrer counts as no header at all. Names are compared without case, as HTTP
    // header names are, so "referer" matches too.
    bool named(LPCWSTR name) const { return !referrer_.empty() && name != nullptr && _wcsicmp(name, L"Referer") == 0; }
    std::wstring referrer_;
};

// Gives the handlers the navigation a test describes and collects their verdict. cancel_ starts
// false, so a navigation nobody objects to goes ahead.
class FakeNavigationArgs final : public ComObject<ICoreWebView2NavigationStartingEventArgs> {
public:
    explicit FakeNavigationArgs(const FakeNavigation& navigation) : navigation_(navigation) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return task_copy(navigation_.uri, uri); }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override { return give(value, navigation_.user_gesture); }
    HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* value) override { return give(value, navigation_.redirected); }
    HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** headers) override {
        *headers = new FakeRequestHeaders(navigation_.referrer);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override { return give(value, cancel_); }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
        cancel_ = cancel != FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
        *id = navigation_.id;
        return S_OK;
    }
    bool cancel() const { return cancel_; }

private:
    static HRESULT give(BOOL* value, bool given) {
        *value = given ? TRUE : FALSE;
        return S_OK;
    }
    FakeNavigation navigation_;
    bool cancel_ = false;
};

class FakeContentLoadingArgs final : public ComObject<ICoreWebView2ContentLoadingEventArgs> {
public:
    explicit FakeContentLoadingArgs(UINT64 id) : id_(id) {}
    HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* value) override {
        *value = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
        *id = id_;
        return S_OK;
    }

private:
    UINT64 id_;
};

// The error status is 0 for a failed navigation as well, so get_IsSuccess is what tells the two
// outcomes apart.
class FakeCompletedArgs final : public ComObject<ICoreWebView2NavigationCompletedEventArgs> {
public:
    FakeCompletedArgs(UINT64 id, bool success) : id_(id), success_(success) {}
    HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* value) override {
        *value = success_ ? TRUE : FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) override {
        *status = static_cast<COREWEBVIEW2_WEB_ERROR_STATUS>(0);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
        *id = id_;
        return S_OK;
    }

private:
    UINT64 id_;
    bool success_;
};

// Defined down here because it needs task_copy, which is declared after the class. The address is
// the one last written by Navigate or by fake_view_content_loading.
HRESULT STDMETHODCALLTYPE FakeWebView::get_Source(LPWSTR* uri) { return task_copy(view_record.navigated, uri); }

class FakePermissionArgs final : public ComObject<ICoreWebView2PermissionRequestedEventArgs> {
public:
    FakePermissionArgs(int kind, LPCWSTR requester) : kind_(kind), requester_(requester) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        // Without a requester the question comes from the page itself, at the address the view
        // shows when the handler asks.
        return task_copy(requester_ != nullptr ? requester_ : view_record.navigated, uri);
    }
    HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* kind) override {
        *kind = static_cast<COREWEBVIEW2_PERMISSION_KIND>(kind_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
        *value = TRUE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* state) override {
        *state = state_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE state) override {
        state_ = state;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
    COREWEBVIEW2_PERMISSION_STATE state() const { return state_; }

private:
    int kind_;
    LPCWSTR requester_;
    // Stays at the default when no handler decides, which a test can tell from an explicit allow
    // or deny.
    COREWEBVIEW2_PERMISSION_STATE state_ = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
};

// Opens no window: the one thing a handler can change is the handled flag, which
// fake_view_new_window returns. The address is borrowed.
class FakeNewWindowArgs final : public ComObject<ICoreWebView2NewWindowRequestedEventArgs> {
public:
    FakeNewWindowArgs(LPCWSTR uri, bool gesture) : uri_(uri), gesture_(gesture) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return task_copy(uri_, uri); }
    HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
        handled_ = handled != FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override {
        *handled = handled_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
        *value = gesture_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures**) override { return E_NOTIMPL; }
    bool handled() const { return handled_; }

private:
    LPCWSTR uri_;
    bool gesture_;
    bool handled_ = false;
};

class FakeDownloadOperation final : public fake_webview2::StubDownloadOperation {
public:
    explicit FakeDownloadOperation(LPCWSTR uri) : uri_(uri) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return task_copy(uri_, uri); }

private:
    LPCWSTR uri_;
};

// Cancel and Handled are independent flags, both false at first, so a test sees exactly which of
// them the program set.
class FakeDownloadArgs final : public ComObject<ICoreWebView2DownloadStartingEventArgs> {
public:
    explicit FakeDownloadArgs(LPCWSTR uri) : operation_(new FakeDownloadOperation(uri)) {}
    HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** operation) override {
        operation_->AddRef();
        *operation = operation_.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override {
        *cancel = cancel_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
        cancel_ = cancel != FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override {
        *handled = handled_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
        handled_ = handled != FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
    bool cancel() const { return cancel_; }
    bool handled() const { return handled_; }

private:
    ComRef<FakeDownloadOperation> operation_;
    bool cancel_ = false;
    bool handled_ = false;
};

class FakeEnvironment final
    : public ComObject<ICoreWebView2Environment3, ICoreWebView2Environment2, ICoreWebView2Environment> {
public:
    // Counts environments alone. begin carries this number over when it clears the record, as an
    // environment from an earlier creation may still be alive and will count itself down later.
    FakeEnvironment() { ++record.live_objects; }
    ~FakeEnvironment() override { --record.live_objects; }
    // An environment without composition answers only for the first version.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // Hiding the two later interfaces makes the program's query for composition fail, as on a
        // runtime that lacks it. The flag is read at each query, so a change also affects
        // environments already handed out.
        if (!composition_offered && out != nullptr &&
            (IsEqualIID(iid, iid_of<ICoreWebView2Environment3>()) ||
             IsEqualIID(iid, iid_of<ICoreWebView2Environment2>()))) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        return ComObject::QueryInterface(iid, out);
    }
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
        return begin_view(parent, handler, {handler, nullptr});
    }
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2CompositionController(
        HWND parent, ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler* handler) override {
        const HRESULT begun = begin_view(parent, handler, {nullptr, handler});
        // Set after begin_view, which clears the whole record and would wipe it. It is set for a
        // refused request too, so a test can see which kind was tried.
        view_record.composited = true;
        return begun;
    }
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2PointerInfo(ICoreWebView2PointerInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateWebResourceRequest(LPCWSTR, LPCWSTR, IStream*, LPCWSTR,
                                                       ICoreWebView2WebResourceRequest**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                                        LPCWSTR headers,
                                                        ICoreWebView2WebResourceResponse** response) override {
        if (response == nullptr) return E_POINTER;
        *response = new FakeResponse(content, status, reason, headers);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler*,
                                                             EventRegistrationToken*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken) override { return E_NOTIMPL; }

private:
    // Clears the view record and takes the creation on, to complete it from
    // the message loop.
    static HRESULT begin_view(HWND parent, IUnknown* handler, PendingController pending) {
        // Cleared before anything can fail, so a refused request also leaves a fresh record
        // behind, with its parent window.
        view_record = FakeViewRecord{};
        last_script.clear();
        posted_messages.clear();
        view_record.parent = parent;
        // -1 means not set yet, distinct from the 0 and 1 that the setters write.
        view_record.script_enabled = view_record.web_messages_enabled = view_record.dev_tools_enabled = -1;
        view_record.visible = -1;
        // The refusal that comes from the call itself: nothing is queued, no reference is taken
        // and the handler is not called. Both settings are used up, so the next request goes
        // through.
        if (view_refused_at_once) {
            view_refused_at_once = false;
            return std::exchange(view_refusal, S_OK);
        }
        if (handler == nullptr) return E_INVALIDARG;
        // Keeps the handler alive until answer releases it.
        handler->AddRef();
        ++view_record.held;
        pending_controllers.push_back(pending);
        // A timer without a window posts to the calling thread's queue, so the handler runs from
        // that thread's message loop and not inside this call, just as real creations complete.
        SetTimer(nullptr, 0, 0, complete_controller);
        return S_OK;
    }
};

void copy_text(ICoreWebView2EnvironmentOptions* options, HRESULT (STDMETHODCALLTYPE ICoreWebView2EnvironmentOptions::*get)(LPWSTR*),
               wchar_t* to, std::size_t size) {
    LPWSTR text = nullptr;
    if (SUCCEEDED((options->*get)(&text)) && text != nullptr) {
        // Writes no terminator for text that fills the field, and relies on the field being zeroed
        // beforehand, as begin does by clearing the record. A getter that fails or gives null
        // leaves the field empty.
        std::wcsncpy(to, text, size - 1);
        CoTaskMemFree(text);
    }
}

// Completes the pending creation, then gives back what it held.
void CALLBACK complete(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    // Reads and clears the drop setting in one step. A dropped creation releases its handler
    // without ever calling it.
    if (!std::exchange(drop, false)) {
        auto* environment = new FakeEnvironment;
        pending_handler->Invoke(S_OK, environment);
        // Ends the hold kept during the call. The environment lives on only if the handler took a
        // reference.
        environment->Release();
    }
    pending_handler->Release();
    pending_options->Release();
    // One for the handler and one for the options, matching the 2 set in begin.
    record.held -= 2;
    pending_handler = nullptr;
    pending_options = nullptr;
}

// Records how many custom schemes the options register and the details of the first. Options
// without the later interface, or whose getter fails, leave the scheme fields cleared.
void record_scheme(IUnknown* options_object) {
    const ComRef<ICoreWebView2EnvironmentOptions4> options(query<ICoreWebView2EnvironmentOptions4>(options_object));
    UINT32 count = 0;
    ICoreWebView2CustomSchemeRegistration** registrations = nullptr;
    if (!options || FAILED(options->GetCustomSchemeRegistrations(&count, &registrations))) return;
    record.schemes = static_cast<long>(count);
    for (UINT32 i = 0; i < count; ++i) {
        // Takes over the reference that came with each array entry. It stands before the skip
        // below so that the entries not recorded are released too.
        const ComRef<ICoreWebView2CustomSchemeRegistration> registration(registrations[i]);
        // With two registrations, schemes becomes 2, the first is described and the second is just
        // released.
        if (i > 0) continue;
        LPWSTR name = nullptr;
        if (SUCCEEDED(registration->get_SchemeName(&name))) {
            copy(record.scheme, std::size(record.scheme), name);
            CoTaskMemFree(name);
        }
        BOOL secure = FALSE;
        BOOL authority = FALSE;
        registration->get_TreatAsSecure(&secure);
        registration->get_HasAuthorityComponent(&authority);
        record.scheme_secure = secure != FALSE;
        record.scheme_authority = authority != FALSE;
        UINT32 origins = 0;
        LPWSTR* allowed = nullptr;
        if (SUCCEEDED(registration->GetAllowedOrigins(&origins, &allowed))) {
            for (UINT32 j = 0; j < origins; ++j) {
                if (j == 0) copy(record.scheme_origin, std::size(record.scheme_origin), allowed[j]);
                // Each string was allocated for the caller and must be freed, though only the
                // first is recorded. The array holding them is freed after the loop.
                CoTaskMemFree(allowed[j]);
            }
            CoTaskMemFree(allowed);
        }
    }
    // Frees the array alone, its entries having been released one by one above.
    CoTaskMemFree(registrations);
}

// The common path of both entry points. It records the call first, then refuses it or takes it on,
// so a test can inspect the arguments of a refused call as well. A creation taken on is completed
// later by complete.
HRESULT begin(const char* entry, bool from_loader, int runtime_kind, PCWSTR folder, IUnknown* options_object,
              ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    const long live = record.live_objects;
    record = FakeRuntimeRecord{};
    record.live_objects = live;
    std::strncpy(record.entry, entry, sizeof record.entry - 1);
    record.from_loader = from_loader;
    record.runtime_kind = runtime_kind;
    if (folder != nullptr) std::wcsncpy(record.user_data_folder, folder, MAX_PATH - 1);
    // Comes before the options are queried, so a refused creation holds no references.
    if (const HRESULT refused = refusal; FAILED(refused)) {
        refusal = S_OK;
        return refused;
    }
    auto* options = query<ICoreWebView2EnvironmentOptions>(options_object);  // a reference held till completion
    if (options == nullptr || handler == nullptr) return E_INVALIDARG;
    copy_text(options, &ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments, record.browser_arguments,
              std::size(record.browser_arguments));
    copy_text(options, &ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion, record.target_version,
              std::size(record.target_version));
    record_scheme(options_object);
    handler->AddRef();
    // Set outright, since the record was cleared above: the options reference from the query and
    // the handler reference just taken.
    record.held = 2;
    pending_options = options;
    pending_handler = handler;
    // A runtime that takes the creation on and never completes it, for a
    // program run with IXEL_FAKE_RUNTIME_NEVER_COMPLETES set.
    if (GetEnvironmentVariableW(L"IXEL_FAKE_RUNTIME_NEVER_COMPLETES", nullptr, 0) > 0) return S_OK;
    // Returns to the caller first and completes from its message loop, as in begin_view.
    SetTimer(nullptr, 0, 0, complete);
    return S_OK;
}

}  // namespace

extern "C" {

// The address stays the same while the DLL is loaded, and begin replaces the contents in place, so
// a test can fetch it once and read it after each step.
FakeRuntimeRecord* fake_runtime_record() { return &record; }
long fake_runtime_live() { return static_cast<long>(live_com_objects()); }
FakeViewRecord* fake_view_record() { return &view_record; }
// Asks the program for a resource as a page would and copies the answer out. The filters are not
// consulted: every resource handler is called whatever the address. With no view or no answer, the
// record stays cleared.
void fake_view_request(LPCWSTR uri, LPCWSTR method, FakeResponseRecord* out) {
    *out = FakeResponseRecord{};
    if (current_view == nullptr) return;
    const ComRef<FakeResourceArgs> args(new FakeResourceArgs(uri, method));
    current_view->fire<ICoreWebView2WebResourceRequestedEventHandler>(Event::resource, args.get());
    // Read after the handlers have run, while args still holds the response.
    if (const FakeResponse* response = args->response()) response->read(*out);
}

LPCWSTR fake_view_script() { return last_script.c_str(); }
// An index out of range, negative included, gives an empty string. The pointer should be used at
// once, as another message or another view can invalidate it.
LPCWSTR fake_view_posted(long index) {
    return index >= 0 && static_cast<std::size_t>(index) < posted_messages.size() ? posted_messages[index].c_str() : L"";
}
void fake_view_message(LPCWSTR source, LPCWSTR text) {
    if (current_view == nullptr) return;
    const ComRef<FakeMessageArgs> args(new FakeMessageArgs(source, text));
    current_view->fire<ICoreWebView2WebMessageReceivedEventHandler>(Event::web_message, args.get());
}
// Returns whether the program cancelled. False also comes back when there is no view, so a test
// that expects a navigation to pass should make sure a view exists.
bool fake_view_navigation_starting(const FakeNavigation* navigation) {
    if (current_view == nullptr || navigation == nullptr) return false;
    const ComRef<FakeNavigationArgs> args(new FakeNavigationArgs(*navigation));
    current_view->fire<ICoreWebView2NavigationStartingEventHandler>(
        navigation->frame ? Event::frame_navigation : Event::navigation, args.get());
    return args->cancel();
}
void fake_view_content_loading(UINT64 id, LPCWSTR uri) {
    if (current_view == nullptr) return;
    // Written before the event fires, so a handler that asks for the Source already sees the new
    // address.
    copy(view_record.navigated, std::size(view_record.navigated), uri);  // the view's Source from now on
    const ComRef<FakeContentLoadingArgs> args(new FakeContentLoadingArgs(id));
    current_view->fire<ICoreWebView2ContentLoadingEventHandler>(Event::content_loading, args.get());
}
// Sends just this one event. The test ties it to the earlier ones by passing the same id, and the
// order of the calls is the test's to keep.
void fake_view_navigation_completed(UINT64 id, bool success) {
    if (current_view == nullptr) return;
    const ComRef<FakeCompletedArgs> args(new FakeCompletedArgs(id, success));
    current_view->fire<ICoreWebView2NavigationCompletedEventHandler>(Event::navigation_completed, args.get());
}

int fake_view_permission(int kind) { return fake_view_permission_from(kind, nullptr); }
// Returns the state the handlers left, or -1 when there is no view, which keeps that case apart
// from the default state.
int fake_view_permission_from(int kind, LPCWSTR requester) {
    if (current_view == nullptr) return -1;
    const ComRef<FakePermissionArgs> args(new FakePermissionArgs(kind, requester));
    current_view->fire<ICoreWebView2PermissionRequestedEventHandler>(Event::permission, args.get());
    return args->state();
}
bool fake_view_new_window(LPCWSTR uri, bool user_gesture) {
    if (current_view == nullptr) return false;
    const ComRef<FakeNewWindowArgs> args(new FakeNewWindowArgs(uri, user_gesture));
    current_view->fire<ICoreWebView2NewWindowRequestedEventHandler>(Event::new_window, args.get());
    return args->handled();
}
// Returns the cancel flag and gives the other through `handled`. With no view that variable is not
// written, so the caller should give it a value first.
bool fake_view_download(LPCWSTR uri, bool* handled) {
    if (current_view == nullptr) return false;
    const ComRef<FakeDownloadArgs> args(new FakeDownloadArgs(uri));
    current_view->fire<ICoreWebView2DownloadStartingEventHandler>(Event::download, args.get());
    *handled = args->handled();
    return args->cancel();
}

void fake_view_offer_composition(bool offered) { composition_offered = offered; }
void fake_view_cursor(HCURSOR cursor) {
    // Without a live composition controller the call does nothing, as a windowed one has no cursor
    // event.
    if (current_composition != nullptr) current_composition->change_cursor(cursor);
}
// With at_once the next creation call returns the error itself. Otherwise the call succeeds and
// the error reaches the handler of the next creation to complete.
void fake_view_refuse(HRESULT error, bool at_once) {
    view_refusal = error;
    view_refused_at_once = at_once;
}
void fake_runtime_refuse(HRESULT error) { refusal = error; }
// Can be set before or after the creation is asked for, as long as it has not completed.
void fake_runtime_drop() { drop = true; }

__declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    // This entry point is not told about a loader or a runtime kind, so false and -1 are recorded.
    // The first parameter is ignored.
    return begin("CreateCoreWebView2EnvironmentWithOptions", false, -1, user_data_folder, options, handler);
}

// Takes the loader flag and runtime kind as arguments, and begin keeps them with the entry's name,
// so a test can check which way the program came in and with what values.
__declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool from_loader, int runtime_kind, PCWSTR user_data_folder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    return begin("CreateWebViewEnvironmentWithOptionsInternal", from_loader, runtime_kind, user_data_folder, options,
                 handler);
}
}
