#pragma once
// The generated sources that put the compressed files into the executable:
// an assembler file that pulls each .br file in with .incbin, and a C++ file
// that lists the entries as ixel::AssetTable.
#include <string>
#include <vector>

#include "manifest.hpp"

namespace ixel::assetgen {

// Assembler source: per entry a read-only blob `ixel_asset_<n>` and its byte
// count `ixel_asset_<n>_size` (64-bit), n being the entry's index.
std::string assembler_source(const std::vector<ManifestEntry>& entries);

// C++ source defining ixel::embedded_assets() over those symbols.
std::string table_source(const std::vector<ManifestEntry>& entries);

}  // namespace ixel::assetgen
