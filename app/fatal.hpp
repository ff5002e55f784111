#pragma once
// Start-up failures: one report on standard error, then an abnormal end with
// no clean-up and no dialog.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

namespace ixel {

// The report of a failure to build the application (a facility that fails
// to initialise, the web engine's runtime missing), before its error.
inline constexpr std::string_view kRunFailureReport = "error while running Ixel desktop: ";

[[noreturn]] inline void fatal(std::string_view report, std::string_view error) {
    std::fprintf(stderr, "%.*s%.*s\n", static_cast<int>(report.size()), report.data(), static_cast<int>(error.size()),
                 error.data());
    std::fflush(stderr);
#ifdef _WIN32
    // abort() from a windowed program shows the C runtime's "Runtime Error"
    // box (and under Wine may start its debugger); ending the process with
    // the status abort() reports (3) is the same abnormal end without one.
    TerminateProcess(GetCurrentProcess(), 3);
#endif
    std::abort();
}

}  // namespace ixel
