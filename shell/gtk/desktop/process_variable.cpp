// The process environment on Linux, for the desktop's set_process_variable
// (ixel/desktop.hpp).
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ixel/desktop.hpp"

namespace ixel {

Result<void> set_process_variable(std::string_view name, std::string_view value) {
    if (setenv(std::string(name).c_str(), std::string(value).c_str(), 1) == 0) return {};
    return Error{std::strerror(errno)};
}

}  // namespace ixel
