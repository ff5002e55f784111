#include "system/program_icon.hpp"

namespace ixel::win32 {
namespace {

// Shared icons live as long as the program; LoadImageW picks the image of
// the group closest to the size.
HICON icon_of_size(int side) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IXEL_PROGRAM_ICON), IMAGE_ICON,
                                         side, side, LR_DEFAULTCOLOR | LR_SHARED));
}

}  // namespace

ProgramIcons program_icons(UINT dpi) {
    return {icon_of_size(GetSystemMetricsForDpi(SM_CXICON, dpi)),
            icon_of_size(GetSystemMetricsForDpi(SM_CXSMICON, dpi))};
}

}  // namespace ixel::win32
