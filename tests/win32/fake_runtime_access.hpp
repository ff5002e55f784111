#pragma once
// The test's side of the fake WebView2 runtime DLL (fake_webview2_runtime.*):
// the DLL loaded by the test too, so its records outlive the backend's hold
// on it, its exports found, and the message pump that lets it complete.
#include <windows.h>

#include "fake_webview2_runtime.hpp"
#include "system/unique_handles.hpp"

namespace ixel::win32 {

inline constexpr wchar_t kFakeRuntime[] = L"ixel_fake_webview2_runtime.dll";

struct FakeRuntime {
    FakeRuntime() : module(LoadLibraryW(kFakeRuntime)) {
        if (!module) return;
        record = export_of<FakeRuntimeRecordFunction>("fake_runtime_record")();
        view = export_of<FakeViewRecord* (*)()>("fake_view_record")();
        refuse = export_of<FakeRuntimeRefuseFunction>("fake_runtime_refuse");
        drop = export_of<FakeRuntimeDropFunction>("fake_runtime_drop");
        live = export_of<long (*)()>("fake_runtime_live");
        refuse_view = export_of<void (*)(HRESULT, bool)>("fake_view_refuse");
    }
    template <class Function>
    Function export_of(const char* name) const {
        return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module.get(), name)));
    }

    UniqueModule module;
    FakeRuntimeRecord* record = nullptr;
    FakeViewRecord* view = nullptr;
    FakeRuntimeRefuseFunction refuse = nullptr;
    FakeRuntimeDropFunction drop = nullptr;
    long (*live)() = nullptr;
    void (*refuse_view)(HRESULT, bool) = nullptr;
};

// Pumps this thread's messages until `done()`, for at most about 5 s.
template <class Done>
void pump_until(Done done) {
    for (int i = 0; i < 500 && !done(); ++i) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        if (!done()) Sleep(10);
    }
}

}  // namespace ixel::win32
