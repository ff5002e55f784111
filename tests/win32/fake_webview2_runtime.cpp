// A fake WebView2 runtime DLL: see fake_webview2_runtime.hpp.
#include "fake_webview2_runtime.hpp"

#include <objbase.h>

#include <cstring>
#include <cwchar>
#include <utility>

#include "webview2/com_object.hpp"

namespace {

using namespace ixel::webview2;

FakeRuntimeRecord record{};
HRESULT refusal = S_OK;
bool drop = false;
ICoreWebView2EnvironmentOptions* pending_options = nullptr;
ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* pending_handler = nullptr;

class FakeEnvironment final : public ComObject<ICoreWebView2Environment> {
public:
    FakeEnvironment() { ++record.live_objects; }
    ~FakeEnvironment() override { --record.live_objects; }
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream*, int, LPCWSTR, LPCWSTR,
                                                        ICoreWebView2WebResourceResponse**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler*,
                                                             EventRegistrationToken*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken) override { return E_NOTIMPL; }
};

void copy_text(ICoreWebView2EnvironmentOptions* options, HRESULT (STDMETHODCALLTYPE ICoreWebView2EnvironmentOptions::*get)(LPWSTR*),
               wchar_t* to, std::size_t size) {
    LPWSTR text = nullptr;
    if (SUCCEEDED((options->*get)(&text)) && text != nullptr) {
        std::wcsncpy(to, text, size - 1);
        CoTaskMemFree(text);
    }
}

// Completes the pending creation, then gives back what it held.
void CALLBACK complete(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (!std::exchange(drop, false)) {
        auto* environment = new FakeEnvironment;
        pending_handler->Invoke(S_OK, environment);
        environment->Release();
    }
    pending_handler->Release();
    pending_options->Release();
    record.held -= 2;
    pending_handler = nullptr;
    pending_options = nullptr;
}

HRESULT begin(const char* entry, bool from_loader, int runtime_kind, PCWSTR folder, IUnknown* options_object,
              ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    const long live = record.live_objects;
    record = FakeRuntimeRecord{};
    record.live_objects = live;
    std::strncpy(record.entry, entry, sizeof record.entry - 1);
    record.from_loader = from_loader;
    record.runtime_kind = runtime_kind;
    if (folder != nullptr) std::wcsncpy(record.user_data_folder, folder, MAX_PATH - 1);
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
    handler->AddRef();
    record.held = 2;
    pending_options = options;
    pending_handler = handler;
    SetTimer(nullptr, 0, 0, complete);
    return S_OK;
}

}  // namespace

extern "C" {

FakeRuntimeRecord* fake_runtime_record() { return &record; }
void fake_runtime_refuse(HRESULT error) { refusal = error; }
void fake_runtime_drop() { drop = true; }

__declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    return begin("CreateCoreWebView2EnvironmentWithOptions", false, -1, user_data_folder, options, handler);
}

__declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool from_loader, int runtime_kind, PCWSTR user_data_folder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    return begin("CreateWebViewEnvironmentWithOptionsInternal", from_loader, runtime_kind, user_data_folder, options,
                 handler);
}
}
