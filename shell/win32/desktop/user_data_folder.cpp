#include "desktop/user_data_folder.hpp"

#include <shlobj.h>

#include "system/system_text.hpp"

namespace ixel::win32 {

Result<std::wstring> user_data_folder(std::string_view package_name) {
    wchar_t* local = nullptr;
    const HRESULT read = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local);
    std::wstring folder = SUCCEEDED(read) ? std::wstring(local) : std::wstring();
    CoTaskMemFree(local);
    if (folder.empty()) {
        return fail("cannot find the local application data folder: ", error_text(static_cast<DWORD>(read)));
    }
    return folder + L"\\" + wide(package_name) + L"\\profile";
}

}  // namespace ixel::win32
