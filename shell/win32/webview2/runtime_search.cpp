#include "webview2/runtime_search.hpp"

#include <string>

namespace ixel::win32 {
namespace {

// Inside a runtime folder, the client DLL of the runtime built for x64.
constexpr std::wstring_view kClientDll = L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";
constexpr std::wstring_view kLoaderDll = L"WebView2Loader.dll";

std::wstring joined(std::wstring folder, std::wstring_view name) {
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    folder += name;
    return folder;
}

}  // namespace

Result<WebView2Runtime> find_webview2_runtime(const RuntimeProbe& probe) {
    for (const InstallScope scope : kInstallScopes) {
        const std::optional<std::wstring> folder = probe.recorded_folder(scope);
        // A record whose folder lost its client DLL (an interrupted update or
        // removal) is no runtime.
        if (!folder || folder->empty()) continue;
        const std::wstring client = joined(*folder, kClientDll);
        if (!probe.file_exists(client)) continue;

        WebView2Runtime runtime;
        runtime.runtime_folder = *folder;
        const std::wstring loader = joined(probe.program_folder, kLoaderDll);
        if (!probe.program_folder.empty() && probe.file_exists(loader)) {
            runtime.entry = WebView2Runtime::Entry::loader_beside_program;
            runtime.dll = loader;
        } else {
            runtime.entry = WebView2Runtime::Entry::runtime_client;
            runtime.dll = client;
        }
        return runtime;
    }
    return Error{std::string(kRuntimeNotInstalled)};
}

}  // namespace ixel::win32
