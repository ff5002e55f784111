#pragma once
// Command lines for the Exec key of freedesktop.org desktop entries.
#include <string>
#include <string_view>
#include <vector>

namespace ixel::gtk {

// One argument as the Exec key wants it: left bare when it holds no reserved
// character, otherwise put in double quotes with '"', '`', '$' and '\'
// escaped by a backslash; '%' is always doubled (a literal percent sign, not
// a field code). The result is the value before the key file's own string
// escaping, which GKeyFile's set_string adds.
std::string desktop_exec_argument(std::string_view argument);

// The whole Exec value: each argument quoted as above, joined by spaces.
std::string desktop_exec_line(const std::vector<std::string>& arguments);

}  // namespace ixel::gtk
