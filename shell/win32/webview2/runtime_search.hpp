#pragma once
// Finding the installed WebView2 runtime, before anything else of the web
// engine: first the runtime's install record (EdgeUpdate's client state for
// the runtime's stable channel, per machine and then per user: the runtime's
// folder, which holds its client DLL), then the DLL the environment is
// created through: WebView2Loader.dll beside the program when present,
// otherwise the runtime's client DLL itself. What the search reads from the
// system is handed in (runtime_probe.hpp), so the decision is tested with
// fakes.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ixel/result.hpp"

namespace ixel::win32 {

// The error when no runtime is found; the start-up report carries it.
inline constexpr std::string_view kRuntimeNotInstalled = "the WebView2 runtime is not installed";

// Where the runtime's install record is looked for, in this order.
enum class InstallScope { machine, user };
inline constexpr InstallScope kInstallScopes[] = {InstallScope::machine, InstallScope::user};

struct RuntimeProbe {
    // The runtime folder the install record of `scope` names, if any.
    std::function<std::optional<std::wstring>(InstallScope scope)> recorded_folder;
    std::function<bool(const std::wstring& path)> file_exists;
    // The folder that holds the program's executable.
    std::wstring program_folder;
};

struct WebView2Runtime {
    // How the environment is created: through the loader's documented
    // CreateCoreWebView2EnvironmentWithOptions, or through the client DLL's
    // own entry point.
    enum class Entry { loader_beside_program, runtime_client };
    Entry entry = Entry::runtime_client;
    std::wstring dll;  // the DLL to load for `entry`
    std::wstring runtime_folder;
};

Result<WebView2Runtime> find_webview2_runtime(const RuntimeProbe& probe);

}  // namespace ixel::win32
