/*
 * Bundles three views of this machine into a RuntimeProbe: a registry record, a file test and the
 * running program's folder. The folder is worked out once, when the probe is built; the two
 * functions keep no state and ask Windows anew at each call. A failed lookup comes back as no
 * value, false or an empty folder, without the reason.
 */
#include "webview2/runtime_probe.hpp"

#include <windows.h>

#include <string>

namespace ixel::win32 {
namespace {

// EdgeUpdate's client state for the runtime's stable channel; its value
// "EBWebView" names the installed runtime's folder. EdgeUpdate is a 32-bit
// program, so on 64-bit Windows the machine-wide record sits in the 32-bit
// view of the registry.
constexpr wchar_t kClientStateKey[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr wchar_t kFolderValue[] = L"EBWebView";

std::optional<std::wstring> read_string(HKEY root, const wchar_t* key, const wchar_t* value) {
    const DWORD flags = RRF_RT_REG_SZ | RRF_SUBKEY_WOW6432KEY;
    DWORD bytes = 0;
    if (RegGetValueW(root, key, value, flags, nullptr, nullptr, &bytes) != ERROR_SUCCESS || bytes == 0) {
        return std::nullopt;
    }
    std::wstring text(bytes / sizeof(wchar_t), L'\0');
    // A value that grew since the size was asked no longer fits, and counts as absent.
    if (RegGetValueW(root, key, value, flags, nullptr, text.data(), &bytes) != ERROR_SUCCESS) return std::nullopt;
    // The size counts bytes and includes the terminator: "C:\X" gives 10 bytes, 5 characters, 4
    // once trimmed.
    text.resize(bytes / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

std::wstring program_folder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A length equal to the buffer's means the path was cut off, so the buffer doubles (260,
        // 520, ...) and the call is repeated.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    // The folder comes without its trailing separator.
    return slash == std::wstring::npos ? std::wstring{} : path.substr(0, slash);
}

}  // namespace

RuntimeProbe system_runtime_probe() {
    return RuntimeProbe{
        .recorded_folder =
            [](InstallScope scope) {
                return read_string(scope == InstallScope::machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                                   kClientStateKey, kFolderValue);
            },
        .file_exists =
            [](const std::wstring& path) {
                const DWORD attributes = GetFileAttributesW(path.c_str());
                return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
            },
        .program_folder = program_folder(),
    };
}

}  // namespace ixel::win32
