#pragma once
// DirectComposition for the see-through windows' page views: one device for
// the program, and for each window a target holding one root visual, into
// which the engine's composition controller draws the page with per-pixel
// alpha. dcomp.dll is loaded when the device is opened, so a system without
// it (or with one that cannot make a device) still starts, with the windows
// drawn the layered way instead.
#include <windows.h>

#include <functional>
#include <memory>

#include "ixel/result.hpp"
#include "webview2/com_object.hpp"

namespace ixel::win32 {

// A window's visual tree: the root visual the view draws into, and the
// commit that makes what was set show (holding the window's target and the
// device for as long as the composition lives).
struct WindowComposition {
    webview2::ComRef<IUnknown> visual;
    std::function<void()> commit;
};

// Makes a window's composition; the page view asks once per window.
using ComposeWindow = std::function<Result<WindowComposition>(HWND window)>;

class Compositor {
public:
    // The program's DirectComposition device, or why there is none.
    static Result<Compositor> open();

    // A target for `window` (which has no redirection bitmap) with a root
    // visual.
    Result<WindowComposition> compose(HWND window) const;

    struct Device;

private:
    explicit Compositor(std::shared_ptr<Device> device) : device_(std::move(device)) {}
    std::shared_ptr<Device> device_;
};

}  // namespace ixel::win32
