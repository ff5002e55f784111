#pragma once
// Text across the Win32 boundary: UTF-8 to and from the wide strings Windows
// takes and gives, and a system error code as the line a report shows.
#include <windows.h>

#include <string>
#include <string_view>

namespace ixel::win32 {

std::wstring wide(std::string_view text);
std::string narrow(std::wstring_view text);

// "error 1409: Hot key is already registered." (the system's message, when
// it has one, without its line break).
std::string error_text(DWORD code);

}  // namespace ixel::win32
