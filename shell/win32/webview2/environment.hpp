#pragma once
// The web engine's environment, created through the runtime found
// (runtime_search.hpp): the DLL is loaded and its entry point is handed the
// user data folder, the program's own options object (the browser
// arguments) and a completion handler. The runtime completes the creation
// later on this thread's message loop (or at once); `ready` hears of it
// exactly once, with the environment or the error.
#include <functional>
#include <string>

#include "ixel/result.hpp"
#include "system/unique_handles.hpp"
#include "webview2/com_object.hpp"
#include "webview2/runtime_search.hpp"

namespace ixel::win32 {

struct EnvironmentSetup {
    std::wstring user_data_folder;
    // The engine's arguments for the whole process (the engine setting:
    // media may play without a gesture), also set in the environment variable
    // the runtime reads.
    std::wstring browser_arguments;
};

using EnvironmentReady = std::function<void(Result<webview2::ComRef<webview2::ICoreWebView2Environment>>)>;

// The runtime's DLL, loaded for as long as anything of the engine lives:
// release every reference the engine gave before it goes.
struct LoadedRuntime {
    UniqueModule module;
};

// Loads `runtime.dll` and starts the creation. An Error when the DLL or its
// entry point is missing (then `ready` is not called); otherwise `ready` is
// called once: with the environment, with the entry's failure when it
// refuses at once, or with an error when the runtime lets go of the
// creation without completing it.
Result<LoadedRuntime> create_environment(const WebView2Runtime& runtime, const EnvironmentSetup& setup,
                                         EnvironmentReady ready);

}  // namespace ixel::win32
