#pragma once
// The single-step panel actions that pages and the dashboard ask for, apart
// from the toggle: none of them places the panel, touches the bubble or sends
// `ixel-listen`.
#include "ixel/app.hpp"
#include "ixel/panel.hpp"

namespace ixel {

// Unminimizes, shows and focuses the panel, each step tried regardless of the
// one before. No panel window: nothing.
void restore_panel(App& app);

// Minimizes the panel if it exists.
void minimize_panel(App& app);

// Before any sign-in report: shows and focuses the panel (it is not
// unminimized). After one: nothing.
void show_login(App& app);

}  // namespace ixel
