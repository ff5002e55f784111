// What the built-ins read of the system's settings: the apps' light or dark
// choice, the account's folders and the engine's version.
#include <shlobj.h>

#include <array>

#include "builtins/builtin_platform.hpp"
#include "system/system_text.hpp"

namespace ixel::win32 {
namespace {

struct KnownFolderRead {
    std::string paths::KnownFolders::*path;
    const KNOWNFOLDERID* id;
};

const std::array kFolders{
    KnownFolderRead{&paths::KnownFolders::profile, &FOLDERID_Profile},
    KnownFolderRead{&paths::KnownFolders::roaming_app_data, &FOLDERID_RoamingAppData},
    KnownFolderRead{&paths::KnownFolders::local_app_data, &FOLDERID_LocalAppData},
    KnownFolderRead{&paths::KnownFolders::desktop, &FOLDERID_Desktop},
    KnownFolderRead{&paths::KnownFolders::documents, &FOLDERID_Documents},
    KnownFolderRead{&paths::KnownFolders::downloads, &FOLDERID_Downloads},
    KnownFolderRead{&paths::KnownFolders::music, &FOLDERID_Music},
    KnownFolderRead{&paths::KnownFolders::pictures, &FOLDERID_Pictures},
    KnownFolderRead{&paths::KnownFolders::videos, &FOLDERID_Videos},
    KnownFolderRead{&paths::KnownFolders::templates, &FOLDERID_Templates},
    KnownFolderRead{&paths::KnownFolders::public_folder, &FOLDERID_Public},
};

std::string known_folder(const KNOWNFOLDERID& id) {
    PWSTR path = nullptr;
    const HRESULT found = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
    std::string text = SUCCEEDED(found) && path != nullptr ? narrow(path) : std::string();
    CoTaskMemFree(path);
    return text;
}

// GetTempPathW's folder without its trailing separator (a root keeps it).
std::string temp_folder() {
    wchar_t buffer[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH) return {};
    if (length > 3 && buffer[length - 1] == L'\\') --length;
    return narrow(std::wstring_view(buffer, length));
}

}  // namespace

std::string apps_theme() {
    DWORD light = 1;
    DWORD size = sizeof light;
    const LSTATUS read = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    return read == ERROR_SUCCESS && light == 0 ? "dark" : "light";
}

paths::KnownFolders known_folders() {
    paths::KnownFolders folders;
    for (const KnownFolderRead& folder : kFolders) folders.*folder.path = known_folder(*folder.id);
    folders.temp = temp_folder();
    return folders;
}

std::string engine_version_of(webview2::ICoreWebView2Environment& environment) {
    LPWSTR version = nullptr;
    const HRESULT read = environment.get_BrowserVersionString(&version);
    std::string text = SUCCEEDED(read) && version != nullptr && *version != L'\0' ? "WebView2 " + narrow(version)
                                                                                   : std::string("WebView2");
    CoTaskMemFree(version);
    return text;
}

}  // namespace ixel::win32
