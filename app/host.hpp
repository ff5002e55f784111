#pragma once
// Assembles the application: the GTK shell and its windows, the host bridge,
// the desktop facilities and the handlers of the core, in start-up order.
#include <memory>

#include "app_context.hpp"

namespace ixel {

class Host;

// Initialises the shell and the facilities (the global shortcut registry,
// start at log-in) and connects the application's handlers; reports "error
// while running Ixel desktop" and aborts when that fails. No window exists yet.
std::unique_ptr<Host> build_host(const AppContext& context);

class Host {
public:
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Runs the event loop: once it has started, creates the windows in table
    // order and runs the setup step once (a failure of either is fatal:
    // "Failed to setup app:"). Returns the requested exit code.
    int run();

private:
    friend std::unique_ptr<Host> build_host(const AppContext& context);
    struct Parts;
    explicit Host(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace ixel
