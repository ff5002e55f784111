#pragma once
// Where the web engine keeps the program's profile (cookies, storage,
// caches): <local application data>\<package name>\profile, the per-user,
// per-machine folder Windows gives programs (FOLDERID_LocalAppData), as
// Linux keeps it under the user's data folder by the package name.
#include <string>
#include <string_view>

#include "ixel/result.hpp"

namespace ixel::win32 {

Result<std::wstring> user_data_folder(std::string_view package_name);

}  // namespace ixel::win32
