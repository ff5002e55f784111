#pragma once
// One embedded file as the COM stream the engine reads a response from. The
// file is expanded piece by piece straight into the engine's read buffer, so
// serving it holds no copy of the whole file.
#include <objidl.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "ixel/result.hpp"
#include "webview2/com_object.hpp"

namespace ixel::win32 {

// Writes the file's next bytes into `out` and says how many (0 at the end);
// an Error once the stored bytes turn out bad.
using AssetPieces = std::function<Result<std::size_t>(std::span<std::uint8_t> out)>;

// A read-only, forward-only stream of `size` bytes read through `pieces`.
// Stat gives the size; Seek only tells the position. A failed piece fails
// the read (the engine ends the body with an error), and so does every read
// after it.
webview2::ComRef<IStream> asset_stream(AssetPieces pieces, std::uint64_t size);

}  // namespace ixel::win32
