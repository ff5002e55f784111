// The Windows desktop's start: the web engine's runtime first, since
// without it no window can show a page.
#include "ixel/desktop.hpp"
#include "webview2/runtime_probe.hpp"
#include "webview2/runtime_search.hpp"

namespace ixel {

Result<std::unique_ptr<Desktop>> start_desktop(const HostInputs&) {
    const auto runtime = win32::find_webview2_runtime(win32::system_runtime_probe());
    if (!runtime) return runtime.error();
    // The windows, the tray, the shortcut and the engine's environment are
    // the next steps of the Windows desktop.
    return Error{"the Windows desktop is not complete: it has no windows yet"};
}

}  // namespace ixel
