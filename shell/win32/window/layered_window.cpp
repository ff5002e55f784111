#include "window/layered_window.hpp"

#include <cstring>
#include <string>
#include <vector>

#include "system/system_text.hpp"
#include "system/window_class.hpp"

namespace ixel::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"IxelLayeredWindow";

struct ScreenDc {
    HDC dc = GetDC(nullptr);
    ~ScreenDc() { ReleaseDC(nullptr, dc); }
};
struct MemoryDc {
    HDC dc;
    ~MemoryDc() { DeleteDC(dc); }
};

}  // namespace

Error windows_error(std::string_view title, std::string_view step) {
    return fail("cannot show the window \"", title, "\": ", step, " failed (error ", std::to_string(GetLastError()),
                ")");
}

Result<UniqueWindow> show_layered_window(const LayeredWindow& window) {
    const StillPicture& picture = window.picture;
    if (picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4) {
        return fail("the picture of \"", window.title, "\" does not match its size");
    }
    if (!register_window_class(kWindowClass, DefWindowProcW)) return windows_error(window.title, "RegisterClassExW");
    const DWORD ex_style = WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE |
                           (window.click_through ? WS_EX_TRANSPARENT : 0);
    UniqueWindow handle(CreateWindowExW(ex_style, kWindowClass, wide(window.title).c_str(), WS_POPUP,
                                        window.position.x, window.position.y, picture.width, picture.height, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr));
    if (!handle) return windows_error(window.title, "CreateWindowExW");

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const ScreenDc screen;
    void* bits = nullptr;
    const UniqueBitmap bitmap(CreateDIBSection(screen.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || bits == nullptr) return windows_error(window.title, "CreateDIBSection");
    const std::vector<std::uint8_t> pixels = premultiplied_bgra(picture.rgba);
    std::memcpy(bits, pixels.data(), pixels.size());

    const MemoryDc memory{CreateCompatibleDC(screen.dc)};
    const HGDIOBJ previous = SelectObject(memory.dc, bitmap.get());
    POINT position = window.position;
    SIZE size{picture.width, picture.height};
    POINT source{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const BOOL updated =
        UpdateLayeredWindow(handle.get(), screen.dc, &position, &size, memory.dc, &source, 0, &blend, ULW_ALPHA);
    SelectObject(memory.dc, previous);
    if (!updated) return windows_error(window.title, "UpdateLayeredWindow");

    if (window.shown) ShowWindow(handle.get(), SW_SHOWNOACTIVATE);
    return handle;
}

}  // namespace ixel::win32
