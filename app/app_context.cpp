/*
 * Gathers the settings, embedded assets, access table and window icon into one AppContext. The
 * gathering runs on a short-lived thread with its own stack size, which fills a variable of the
 * waiting caller. An unusable dashboard URL or a thread that cannot start ends the process instead
 * of returning a partial context.
 */
#include "app_context.hpp"

#include <pthread.h>

#include <cstring>
#include <string>
#include <utility>

#include "fatal.hpp"
#include "ixel/embedded_assets.hpp"
#include "settings.hpp"

namespace ixel {
namespace {

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

AppContext make_context() {
    const AppSettings& settings = app_settings();
    // The build refuses such a setting already; without access rules every
    // page call would be refused in silence, so this is fatal too.
    auto access = program_access_table(settings);
    if (!access) {
        fatal("error while running Ixel desktop: ", "the dashboard URL setting \"" +
                                                        std::string(settings.dashboard_url) +
                                                        "\" is not an absolute http or https URL");
    }
    // The settings pointer stays valid because app_settings() returns a function-local static.
    return AppContext{
        .settings = &settings,
        .assets = embedded_assets(),
        .access = std::move(*access),
        .window_icon = settings.window_icon,
    };
}

}  // namespace

AppContext build_context_on_large_stack() {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int error = pthread_attr_setstacksize(&attributes, kContextStackBytes);
    AppContext context;
    pthread_t thread{};
    if (error == 0) {
        error = pthread_create(
            &thread, &attributes,
            [](void* out) -> void* {
                *static_cast<AppContext*>(out) = make_context();
                return nullptr;
            },
            &context);
    }
    pthread_attr_destroy(&attributes);
    // pthread calls return their error number rather than setting errno, so strerror takes it
    // directly.
    if (error != 0) fatal("unable to create thread with 8MiB stack: ", std::strerror(error));
    // The thread writes into this frame's context, so the join must come before context is read or
    // returned.
    pthread_join(thread, nullptr);
    return context;
}

}  // namespace ixel
