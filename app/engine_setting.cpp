#include "engine_setting.hpp"

#include <string>

#include "fatal.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstdlib>
#include <cstring>
#endif

namespace ixel {
namespace {

#ifdef _WIN32
// The process environment block, which the engine's loader reads and its
// processes inherit (the C runtime's own copy is not what they see).
std::string set_variable(const char* name, const char* value) {
    if (SetEnvironmentVariableA(name, value)) return {};
    const DWORD code = GetLastError();
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 ? std::string(text, length) : "system error " + std::to_string(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
        message.pop_back();
    }
    return message;
}
#else
std::string set_variable(const char* name, const char* value) {
    if (setenv(name, value, 1) == 0) return {};
    return std::strerror(errno);
}
#endif

}  // namespace

void set_engine_setting() {
    if (const std::string error = set_variable(kEngineVariable, kEngineValue); !error.empty()) {
        fatal(std::string("cannot set ") + kEngineVariable + " to \"" + kEngineValue + "\": ", error);
    }
}

}  // namespace ixel
