#pragma once
// The program's application id on the session bus, through GApplication
// (GTK's GtkApplication, which needs the display open):
// holding it makes this process the running copy that a later launch finds,
// and exports org.freedesktop.Application, whose Activate and ActivateAction
// (the desktop entry's actions, run by the launcher) reach this process.
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "glib/gobject_ptr.hpp"
#include "ixel/result.hpp"
#include "ixel/tray_menu.hpp"

namespace ixel::gtk {

// The object path GApplication exports for `app_id`: "/" and the id with
// its dots as slashes and dashes as underscores.
std::string application_object_path(std::string_view app_id);

struct ApplicationHandlers {
    std::function<void()> activated;                          // Activate
    std::function<void(std::string_view item_id)> action;     // ActivateAction
};

class Application {
public:
    // Registers `app_id` on the session bus with one action per item id.
    // Without a session bus it still succeeds, unregistered. An Error when
    // another process holds the id or the registration fails.
    static Result<std::unique_ptr<Application>> claim(std::string_view app_id, std::span<const TrayMenuItem> items,
                                                      ApplicationHandlers handlers);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Sends what is queued on the bus (the reply to a call that ends the
    // program, for instance) before the process ends.
    void flush();

private:
    Application() = default;
    static void on_activate(GApplication*, gpointer self);
    static void on_action(GSimpleAction* action, GVariant*, gpointer self);

    GObjectPtr<GApplication> app_;
    ApplicationHandlers handlers_;
};

}  // namespace ixel::gtk
