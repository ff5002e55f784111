#pragma once
// Start-up failures: one report on standard error, then an abnormal end with
// no clean-up and no dialog.
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace ixel {

[[noreturn]] inline void fatal(std::string_view report, std::string_view error) {
    std::fprintf(stderr, "%.*s%.*s\n", static_cast<int>(report.size()), report.data(), static_cast<int>(error.size()),
                 error.data());
    std::fflush(stderr);
    std::abort();
}

}  // namespace ixel
