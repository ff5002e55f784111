#include "ixel/warning.hpp"

#include <cstdio>
#include <string>

namespace ixel {

void warn(std::string_view text) {
    std::string line = IXEL_PROGRAM_NAME ": warning: ";
    line.append(text);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace ixel
