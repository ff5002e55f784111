// The process environment block, which the engine's loader reads and its
// processes inherit (the C runtime's own copy is not what they see).
#include "ixel/desktop.hpp"
#include "system/system_text.hpp"

namespace ixel {

Result<void> set_process_variable(std::string_view name, std::string_view value) {
    if (SetEnvironmentVariableW(win32::wide(name).c_str(), win32::wide(value).c_str())) return {};
    return Error{win32::error_text(GetLastError())};
}

}  // namespace ixel
