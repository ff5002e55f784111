#pragma once
// Where the running program's file is, for starting it again (the
// start-at-log-in entry) and for telling how it was installed.
#include <optional>
#include <string>

namespace ixel::gtk {

// The absolute path of the running executable (/proc/self/exe), if known.
// A program file replaced while it runs is named by its old path when a
// program file is there again.
std::optional<std::string> own_executable_path();

}  // namespace ixel::gtk
