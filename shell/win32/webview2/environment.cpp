#include "webview2/environment.hpp"

#include <objbase.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "ixel/access.hpp"
#include "system/system_text.hpp"

namespace ixel::win32 {
namespace {

using namespace webview2;

// The oldest runtime with every interface declared here (the web view's
// fourth version, downloads); the runtime refuses options naming none.
constexpr wchar_t kTargetBrowserVersion[] = L"90.0.818.41";

// A copy the caller frees with CoTaskMemFree, as COM getters hand out text.
HRESULT task_text(const std::wstring& text, LPWSTR* out) {
    if (out == nullptr) return E_POINTER;
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (*out == nullptr) return E_OUTOFMEMORY;
    std::memcpy(*out, text.c_str(), bytes);
    return S_OK;
}

// The program's own page scheme (kLocalOrigin's): secure, so its pages are
// secure contexts and https pages may read from it; with a host, so its URLs
// and origin are the same text as on every platform; readable from any
// origin, as each response's Access-Control-Allow-Origin allows.
class SchemeRegistration final : public ComObject<ICoreWebView2CustomSchemeRegistration> {
public:
    HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* name) override {
        return task_text(wide(kLocalScheme), name);
    }
    HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* secure) override { return answer(secure, TRUE); }
    HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override {
        if (count == nullptr || origins == nullptr) return E_POINTER;
        *origins = static_cast<LPWSTR*>(CoTaskMemAlloc(sizeof(LPWSTR)));
        if (*origins == nullptr) return E_OUTOFMEMORY;
        *count = 1;
        return task_text(L"*", *origins);
    }
    HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32, LPCWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* authority) override { return answer(authority, TRUE); }
    HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL) override { return E_NOTIMPL; }

private:
    static HRESULT answer(BOOL* out, BOOL value) {
        if (out == nullptr) return E_POINTER;
        *out = value;
        return S_OK;
    }
};

// The options, also as their fourth version, which carries the scheme.
class Options final : public ComObject<ICoreWebView2EnvironmentOptions>, public ICoreWebView2EnvironmentOptions4 {
public:
    explicit Options(std::wstring arguments) : arguments_(std::move(arguments)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out != nullptr && IsEqualIID(iid, iid_of<ICoreWebView2EnvironmentOptions4>())) {
            *out = static_cast<ICoreWebView2EnvironmentOptions4*>(this);
            AddRef();
            return S_OK;
        }
        return ComObject::QueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ComObject::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return ComObject::Release(); }

    // One registration, the program's scheme; the caller releases it and
    // frees the array.
    HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(
        UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) override {
        if (count == nullptr || registrations == nullptr) return E_POINTER;
        *registrations = static_cast<ICoreWebView2CustomSchemeRegistration**>(
            CoTaskMemAlloc(sizeof(ICoreWebView2CustomSchemeRegistration*)));
        if (*registrations == nullptr) return E_OUTOFMEMORY;
        **registrations = new SchemeRegistration;
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(UINT32, ICoreWebView2CustomSchemeRegistration**) override {
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
        return task_text(arguments_, value);
    }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override { return keep(arguments_, value); }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return task_text(language_, value); }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override { return keep(language_, value); }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
        return task_text(target_, value);
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
        return keep(target_, value);
    }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
        if (allow == nullptr) return E_POINTER;
        *allow = single_sign_on_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
        single_sign_on_ = allow;
        return S_OK;
    }

private:
    static HRESULT keep(std::wstring& field, LPCWSTR value) {
        field = value == nullptr ? L"" : value;
        return S_OK;
    }
    std::wstring arguments_;
    std::wstring language_;
    std::wstring target_ = kTargetBrowserVersion;
    BOOL single_sign_on_ = FALSE;
};

// Hands the outcome to `ready` once; a second completion is ignored.
class Completed final : public ComObject<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> {
public:
    explicit Completed(EnvironmentReady ready) : ready_(std::move(ready)) {}
    // A runtime that lets go of the handler without calling it still ends
    // the wait.
    ~Completed() override { finish(fail("the WebView2 runtime gave up creating the environment")); }

    HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, ICoreWebView2Environment* environment) override {
        if (FAILED(error) || environment == nullptr) {
            finish(fail("the WebView2 environment was not created (", error_text(static_cast<DWORD>(error)), ")"));
        } else {
            environment->AddRef();
            finish(ComRef<ICoreWebView2Environment>(environment));
        }
        return S_OK;
    }

    void finish(Result<ComRef<ICoreWebView2Environment>> outcome) {
        if (!ready_) return;
        auto ready = std::exchange(ready_, nullptr);
        ready(std::move(outcome));
    }

private:
    EnvironmentReady ready_;
};

// The entry points, by how the runtime was found. The loader's is
// documented; the runtime client DLL's is not (its shape is the one the
// loader calls: whether the caller is a loader, the runtime's kind (0: the
// installed runtime), the folder, the options and the handler).
using LoaderEntry = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder, PCWSTR user_data_folder,
                                               ICoreWebView2EnvironmentOptions* options,
                                               ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
using ClientEntry = HRESULT(STDAPICALLTYPE*)(bool from_loader, int runtime_kind, PCWSTR user_data_folder,
                                               IUnknown* options,
                                               ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
constexpr int kInstalledRuntime = 0;

using Start = HRESULT (*)(FARPROC entry, const EnvironmentSetup& setup, ICoreWebView2EnvironmentOptions* options,
                          ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

struct EntryPoint {
    WebView2Runtime::Entry entry;
    const char* name;
    Start start;
};

// FARPROC to the entry's own type (through the generic function pointer
// type, which the compiler takes as a deliberate cast).
template <class Entry>
Entry entry_as(FARPROC address) {
    return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(address));
}

constexpr EntryPoint kEntries[] = {
    {WebView2Runtime::Entry::loader_beside_program, "CreateCoreWebView2EnvironmentWithOptions",
     [](FARPROC entry, const EnvironmentSetup& setup, ICoreWebView2EnvironmentOptions* options,
        ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
         return entry_as<LoaderEntry>(entry)(nullptr, setup.user_data_folder.c_str(), options, handler);
     }},
    {WebView2Runtime::Entry::runtime_client, "CreateWebViewEnvironmentWithOptionsInternal",
     [](FARPROC entry, const EnvironmentSetup& setup, ICoreWebView2EnvironmentOptions* options,
        ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
         return entry_as<ClientEntry>(entry)(true, kInstalledRuntime, setup.user_data_folder.c_str(), options,
                                                     handler);
     }},
};

}  // namespace

Result<LoadedRuntime> create_environment(const WebView2Runtime& runtime, const EnvironmentSetup& setup,
                                         EnvironmentReady ready) {
    const auto entry = std::ranges::find(kEntries, runtime.entry, &EntryPoint::entry);  // every kind has a row
    UniqueModule module(LoadLibraryW(runtime.dll.c_str()));
    if (!module) return fail("cannot load the WebView2 runtime's ", narrow(runtime.dll), ": ", error_text(GetLastError()));
    const FARPROC address = GetProcAddress(module.get(), entry->name);
    if (address == nullptr) return fail("the WebView2 runtime's ", narrow(runtime.dll), " has no ", entry->name);

    const ComRef<Options> options(new Options(setup.browser_arguments));
    const ComRef<Completed> completed(new Completed(std::move(ready)));
    const HRESULT started = entry->start(address, setup, options.get(), completed.get());
    if (FAILED(started)) {
        completed->finish(fail("the WebView2 environment could not be created (", error_text(static_cast<DWORD>(started)),
                               ")"));
    }
    return LoadedRuntime{std::move(module)};
}

}  // namespace ixel::win32
