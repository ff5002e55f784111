#pragma once
// Assembles the application: the core's handlers over the GTK desktop, in
// start-up order.
#include <memory>

#include "app_context.hpp"
#include "ixel/result.hpp"

namespace ixel {

class Host {
public:
    // Starts the desktop (display, web engine, page bridge, shortcut
    // facility; the bubble's window already shows its still first frame)
    // and connects the application's handlers. An Error when the desktop
    // cannot start.
    static Result<std::unique_ptr<Host>> build(const AppContext& context);

    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Runs the event loop: once it has started, creates the windows in table
    // order and runs the setup step once (a failure of either is fatal:
    // "Failed to setup app:"). Returns the requested exit code.
    int run();

private:
    struct Parts;
    explicit Host(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace ixel
