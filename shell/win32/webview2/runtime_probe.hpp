#pragma once
// The runtime search's view of this Windows system: the registry's install
// record, the file system and the program's own folder.
#include "webview2/runtime_search.hpp"

namespace ixel::win32 {

RuntimeProbe system_runtime_probe();

}  // namespace ixel::win32
