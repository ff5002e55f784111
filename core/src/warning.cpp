/*
 * Builds the whole warning line first, then writes it to stderr in one call and flushes it.
 */
#include "ixel/warning.hpp"

#include <cstdio>
#include <string>

namespace ixel {

std::string_view program_name() { return IXEL_PROGRAM_NAME; }

void warn(std::string_view text) {
    std::string line(program_name());
    line += ": warning: ";
    line.append(text);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace ixel
