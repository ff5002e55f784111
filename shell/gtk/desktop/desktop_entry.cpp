/*
 * Builds Exec values in two steps: each argument is quoted by itself, then the results are joined,
 * so a space inside an argument stays distinct from a separator.
 */
#include "desktop/desktop_entry.hpp"

namespace ixel::gtk {
namespace {

// Characters that make an Exec argument need quoting.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

}  // namespace

std::string desktop_exec_argument(std::string_view argument) {
    // An empty argument is quoted too, or it would vanish from the line. As an example, a$b 5%
    // becomes "a\$b 5%%".
    const bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
    std::string out;
    out.reserve(argument.size() + 2);
    if (quote) out += '"';
    for (const char c : argument) {
        if (c == '%') {
            out += "%%";
            continue;
        }
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        out += c;
    }
    if (quote) out += '"';
    return out;
}

std::string desktop_exec_line(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) line += ' ';
        line += desktop_exec_argument(argument);
    }
    return line;
}

}  // namespace ixel::gtk
