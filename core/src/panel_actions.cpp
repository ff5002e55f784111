/*
 * Restores, minimizes or shows the panel window, doing nothing when it is missing; showing it for
 * login is also skipped once the authenticated flag is set.
 */
#include "ixel/panel_actions.hpp"

#include "ixel/settings.hpp"

namespace ixel {

void restore_panel(App& app) {
    Shell& shell = app.shell;
    if (!shell.has_window(kPanel)) return;
    (void)shell.unminimize(kPanel);
    (void)shell.show(kPanel);
    (void)shell.focus(kPanel);
}

void minimize_panel(App& app) {
    if (app.shell.has_window(kPanel)) (void)app.shell.minimize(kPanel);
}

void show_login(App& app) {
    if (app.flags.authenticated.load()) return;
    Shell& shell = app.shell;
    if (!shell.has_window(kPanel)) return;
    (void)shell.show(kPanel);
    (void)shell.focus(kPanel);
}

}  // namespace ixel
