// Reading a page-named file: only a file on disk of bounded size. A device,
// a pipe or a console could stall the program or never end, and a
// directory has no contents to give.
#include "builtins/builtin_platform.hpp"

#include "system/system_text.hpp"
#include "system/unique_handles.hpp"

namespace ixel::win32 {

std::optional<std::string> read_regular_file(const std::string& path, std::size_t max_bytes) {
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open.
    const HANDLE opened = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return std::nullopt;
    const UniqueHandle file(opened);
    if (GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
        static_cast<unsigned long long>(size.QuadPart) > max_bytes) {
        return std::nullopt;
    }
    // Read until the end, one byte past the bound at most: the file may
    // have grown since its size was read.
    std::string contents;
    char buffer[64 * 1024];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) return std::nullopt;
        if (read == 0) break;
        contents.append(buffer, read);
        if (contents.size() > max_bytes) return std::nullopt;
    }
    return contents;
}

}  // namespace ixel::win32
