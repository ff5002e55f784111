#pragma once
// Assembles the application: the GTK shell and its windows, the host bridge,
// the desktop facilities and the handlers of the core, in start-up order.
#include <memory>

#include "app_context.hpp"

namespace ixel {

class Host;

// Records what the application is made of before it is built.
class HostBuilder {
public:
    void add_shortcut_facility() { shortcut_facility_ = true; }
    void add_autostart_facility() { autostart_facility_ = true; }
    void record_handlers() { handlers_recorded_ = true; }

    // Initialises the shell and the facilities; reports "error while running
    // Ixel desktop" and aborts when that fails. No window exists yet.
    std::unique_ptr<Host> build(const AppContext& context) const;

private:
    bool shortcut_facility_ = false;
    bool autostart_facility_ = false;
    bool handlers_recorded_ = false;
};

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
    friend class HostBuilder;
    struct Parts;
    explicit Host(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace ixel
