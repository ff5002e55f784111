#include "page/window_composition.hpp"

#include <dcomp.h>

#include <string>

#include "system/system_text.hpp"
#include "system/unique_handles.hpp"

namespace ixel::win32 {

using webview2::ComRef;

struct Compositor::Device {
    UniqueModule library;  // dcomp.dll, after the device it made
    ComRef<IDCompositionDevice> device;
};

namespace {

// DCompositionCreateDevice2: no rendering device is needed, since the
// engine draws the visual's content itself.
using CreateDevice = HRESULT(WINAPI*)(IUnknown* rendering_device, REFIID iid, void** device);

Error refused(const char* step, HRESULT result) {
    return fail("DirectComposition: ", step, " failed (", error_text(static_cast<DWORD>(result)), ")");
}

}  // namespace

Result<Compositor> Compositor::open() {
    auto device = std::make_shared<Device>();
    device->library.reset(LoadLibraryExW(L"dcomp.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!device->library) return fail("DirectComposition: dcomp.dll is missing");
    const auto create = reinterpret_cast<CreateDevice>(
        reinterpret_cast<void (*)()>(GetProcAddress(device->library.get(), "DCompositionCreateDevice2")));
    if (create == nullptr) return fail("DirectComposition: dcomp.dll has no DCompositionCreateDevice2");
    void* made = nullptr;
    if (const HRESULT result = create(nullptr, __uuidof(IDCompositionDevice), &made); FAILED(result) || !made) {
        return refused("DCompositionCreateDevice2", FAILED(result) ? result : E_NOINTERFACE);
    }
    device->device.reset(static_cast<IDCompositionDevice*>(made));
    return Compositor(std::move(device));
}

Result<WindowComposition> Compositor::compose(HWND window) const {
    IDCompositionTarget* target = nullptr;
    // Topmost: the visual covers whatever else the window might hold.
    if (const HRESULT result = device_->device->CreateTargetForHwnd(window, TRUE, &target); FAILED(result)) {
        return refused("CreateTargetForHwnd", result);
    }
    auto held_target = std::shared_ptr<IDCompositionTarget>(target, webview2::ComReleaser{});
    IDCompositionVisual* visual = nullptr;
    if (const HRESULT result = device_->device->CreateVisual(&visual); FAILED(result)) {
        return refused("CreateVisual", result);
    }
    ComRef<IUnknown> root(visual);
    if (const HRESULT result = target->SetRoot(visual); FAILED(result)) return refused("SetRoot", result);
    return WindowComposition{
        .visual = std::move(root),
        .commit = [device = device_, held_target] { device->device->Commit(); },
    };
}

}  // namespace ixel::win32
