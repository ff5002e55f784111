#pragma once
// The compiled-in settings of this build (settings.cpp): identity, the three
// windows and where their pages come from.
#include "ixel/settings.hpp"

namespace ixel {

// The one settings record of this build.
const AppSettings& app_settings();

}  // namespace ixel
