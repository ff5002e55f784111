// Entry point: hands over to a copy of the program that already runs, or
// prepares the web engine, builds the application from the compiled-in
// settings and runs the desktop's event loop until the tray's quit. The
// build supplies what differs between platforms: the desktop backend
// (ixel::desktop).
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app_context.hpp"
#include "engine_setting.hpp"
#include "fatal.hpp"
#include "host.hpp"
#include "ixel/desktop.hpp"
#include "ixel/running_copy.hpp"
#include "model_notice.hpp"
#include "settings.hpp"

int main(int argc, char** argv) {
    // A copy that already runs brings its panel up instead (or, asked with
    // --quit, ends), and this launch ends before it has opened the display
    // or made a window.
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ixel::CopyRequest request = ixel::launch_request(args);
    const auto running =
        ixel::ask_running_copy(ixel::app_settings().identifier, request, ixel::request_timeout(request));
    if (const auto decision = ixel::decide_start(request, running.found, running.detail); !decision.start_here) {
        if (!decision.report.empty()) std::fprintf(stderr, "%s\n", decision.report.c_str());
        std::fflush(nullptr);
        std::_Exit(decision.exit_code);
    }

    // The engine setting comes before any web view or engine child process
    // exists (engine_setting.hpp).
    ixel::set_engine_setting();

    ixel::warn_about_embedded_model();

    const ixel::AppContext context = ixel::build_context_on_large_stack();

    auto host = ixel::Host::build(context);
    if (!host) ixel::fatal(ixel::kRunFailureReport, host.error().message);
    const int code = (*host)->run();  // creates the windows, runs setup, then the loop
    // Detached preview threads may still run: end without tearing the host down.
    std::fflush(nullptr);
    std::_Exit(code);
}
