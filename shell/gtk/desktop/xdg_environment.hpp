#pragma once
// The XDG directory settings of this process: its environment and the
// user's folder settings file, as the core's directory rules read them.
#include "ixel/paths.hpp"

namespace ixel::gtk {

paths::XdgEnvironment xdg_environment();

}  // namespace ixel::gtk
