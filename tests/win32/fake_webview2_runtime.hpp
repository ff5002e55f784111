#pragma once
// A fake WebView2 runtime DLL (fake_webview2_runtime.cpp) for the
// environment's tests: it exports the loader's and the runtime client's
// entry points, records what it was handed, and completes the creation from
// the caller's message loop (a thread timer) with a fake environment, as the
// runtime completes it later. Its record is read through fake_runtime_record.
#include <windows.h>

extern "C" {

struct FakeRuntimeRecord {
    char entry[64];  // the entry point called last
    bool from_loader;
    int runtime_kind;
    wchar_t user_data_folder[MAX_PATH];
    wchar_t browser_arguments[512];
    wchar_t target_version[64];
    long live_objects;  // the fake's COM objects alive (the environments)
    long held;          // references the fake holds on the caller's objects
};

using FakeRuntimeRecordFunction = FakeRuntimeRecord* (*)();
using FakeRuntimeRefuseFunction = void (*)(HRESULT);
using FakeRuntimeDropFunction = void (*)();

// The record (cleared by each call of an entry point).
__declspec(dllexport) FakeRuntimeRecord* fake_runtime_record();
// The next entry point call fails at once with `error` (S_OK: completes).
__declspec(dllexport) void fake_runtime_refuse(HRESULT error);
// The next creation is taken on, then let go of without completing it.
__declspec(dllexport) void fake_runtime_drop();
}
