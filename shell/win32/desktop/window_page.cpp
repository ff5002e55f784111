#include "desktop/window_page.hpp"

namespace ixel::win32 {

void attach_page(const PageTarget&) {}

}  // namespace ixel::win32
