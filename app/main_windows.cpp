// Entry point of the Windows build: the start-up of main.cpp as far as the
// Windows build has its parts. The engine setting comes first; the desktop's
// start (Host::build) then finds the web engine's runtime before anything
// else and ends the program with its report when there is none. The Windows
// desktop asks no running copy yet and embeds no speech model record.
#include <cstdio>
#include <cstdlib>

#include "app_context.hpp"
#include "engine_setting.hpp"
#include "fatal.hpp"
#include "host.hpp"

int main() {
    ixel::set_engine_setting();

    const ixel::AppContext context = ixel::build_context_on_large_stack();

    auto host = ixel::Host::build(context);
    if (!host) ixel::fatal(ixel::kRunFailureReport, host.error().message);
    const int code = (*host)->run();
    std::fflush(nullptr);
    std::_Exit(code);
}
