// The Windows build's page table: empty. Its build has no Brotli encoder or
// asset generator yet (cmake/windows_build.cmake), so no page is embedded;
// the Windows desktop ends at its start before any page would be served.
#include "ixel/embedded_assets.hpp"

namespace ixel {

AssetTable embedded_assets() { return {}; }

}  // namespace ixel
