#include "window/still_window.hpp"

#include <shellscalingapi.h>

#include <cstring>
#include <string>
#include <string_view>

#include "ixel/placement.hpp"
#include "system/system_text.hpp"
#include "system/window_class.hpp"
#include "window/still_picture.hpp"

namespace ixel::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"IxelStillWindow";
constexpr double kBaseDpi = 96.0;

Error windows_error(std::string_view step) {
    return fail("cannot show the still window: ", step, " failed (error ", std::to_string(GetLastError()), ")");
}

// The primary monitor's scale (its DPI over 96), 1 when unknown.
double primary_scale() {
    const HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    UINT dpi_x = 0, dpi_y = 0;
    if (monitor == nullptr || FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) || dpi_x == 0) {
        return 1.0;
    }
    return dpi_x / kBaseDpi;
}

struct ScreenDc {
    HDC dc = GetDC(nullptr);
    ~ScreenDc() { ReleaseDC(nullptr, dc); }
};
struct MemoryDc {
    HDC dc;
    ~MemoryDc() { DeleteDC(dc); }
};
struct Bitmap {
    HBITMAP bitmap;
    ~Bitmap() { DeleteObject(bitmap); }
};

}  // namespace

void become_per_monitor_dpi_aware() { SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2); }

Result<UniqueWindow> show_still_window(const WindowSettings& settings) {
    if (!settings.first_frame) return fail("the window \"", settings.label, "\" has no still first frame");
    const double scale = primary_scale();
    const StillPicture picture = still_for_scale(*settings.first_frame, settings.size, scale);
    if (picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4) {
        return fail("the still first frame of \"", settings.label, "\" does not match its window's size");
    }
    // The window's position in physical pixels, as the core scales a logical
    // constant.
    const POINT position = settings.position
                               ? POINT{scale_constant(settings.position->x, scale),
                                       scale_constant(settings.position->y, scale)}
                               : POINT{0, 0};

    if (!register_window_class(kWindowClass, DefWindowProcW)) return windows_error("RegisterClassExW");
    UniqueWindow window(CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                                        kWindowClass, wide(settings.title).c_str(), WS_POPUP, position.x, position.y,
                                        picture.width, picture.height, nullptr, nullptr, GetModuleHandleW(nullptr),
                                        nullptr));
    if (!window) return windows_error("CreateWindowExW");

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const ScreenDc screen;
    void* bits = nullptr;
    const Bitmap bitmap{CreateDIBSection(screen.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0)};
    if (bitmap.bitmap == nullptr || bits == nullptr) return windows_error("CreateDIBSection");
    const std::vector<std::uint8_t> pixels = premultiplied_bgra(picture.rgba);
    std::memcpy(bits, pixels.data(), pixels.size());

    const MemoryDc memory{CreateCompatibleDC(screen.dc)};
    const HGDIOBJ previous = SelectObject(memory.dc, bitmap.bitmap);
    SIZE size{picture.width, picture.height};
    POINT source{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const BOOL updated = UpdateLayeredWindow(window.get(), screen.dc, const_cast<POINT*>(&position), &size, memory.dc,
                                             &source, 0, &blend, ULW_ALPHA);
    SelectObject(memory.dc, previous);
    if (!updated) return windows_error("UpdateLayeredWindow");

    ShowWindow(window.get(), SW_SHOWNOACTIVATE);
    return window;
}

}  // namespace ixel::win32
