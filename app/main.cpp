// Entry point: hands over to a copy of the program that already runs, or
// prepares the web engine, builds the application from the compiled-in
// settings and runs the GTK main loop until the tray's quit.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app_context.hpp"
#include "fatal.hpp"
#include "host.hpp"
#include "ixel/embedded_model_record.hpp"
#include "ixel/desktop.hpp"
#include "ixel/running_copy.hpp"
#include "ixel/warning.hpp"
#include "settings.hpp"

namespace {

constexpr const char* kEngineVariable = "WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS";
constexpr const char* kEngineValue = "--autoplay-policy=no-user-gesture-required";
constexpr const char* kStandInModelWarning =
    "the embedded speech model is a stand-in: speech recognition will not work; "
    "build with the published model (scripts/fetch-model.sh) to have it";

}  // namespace

int main() {
    // A copy that already runs brings its panel up instead, and this launch
    // ends before it has opened the display or made a window.
    const auto running = ixel::ask_running_copy(ixel::app_settings().identifier, ixel::kRunningCopyTimeout);
    if (const auto decision = ixel::decide_start(running.found, running.detail); !decision.start_here) {
        if (!decision.report.empty()) std::fprintf(stderr, "%s\n", decision.report.c_str());
        std::fflush(nullptr);
        std::_Exit(decision.exit_code);
    }

    // The engine setting comes first, before any web view or engine child
    // process exists, and replaces whatever the user's environment held.
    // It is part of the program's start-up contract and is what the Windows
    // engine reads; WebKitGTK does not read it: there, media without a user
    // gesture comes from the views' settings (the shell's window creation).
    if (setenv(kEngineVariable, kEngineValue, 1) != 0) {
        ixel::fatal(std::string("cannot set ") + kEngineVariable + " to \"" + kEngineValue + "\": ",
                    std::strerror(errno));
    }

    if (ixel::kEmbeddedModel.kind == ixel::EmbeddedModel::Kind::stand_in) ixel::warn(kStandInModelWarning);

    const ixel::AppContext context = ixel::build_context_on_large_stack();

    auto host = ixel::Host::build(context);
    if (!host) ixel::fatal("error while running Ixel desktop: ", host.error().message);
    const int code = (*host)->run();  // creates the windows, runs setup, then the loop
    // Detached preview threads may still run: end without tearing the host down.
    std::fflush(nullptr);
    std::_Exit(code);
}
