#pragma once
// One embedded file as the COM stream the engine reads a response from. The
// file is expanded piece by piece straight into the engine's read buffer, so
// serving it holds no copy of the whole file.
#include <objidl.h>

#include "ixel/assets.hpp"
#include "webview2/com_object.hpp"

namespace ixel::win32 {

// A read-only, forward-only stream of `entry`'s expanded bytes, read through
// the core's AssetReader (the entry's bytes must outlive the stream). Stat
// gives the size; Seek only tells the position. Stored bytes that turn out
// bad fail the read (the engine ends the body with an error), and so does
// every read after it; the short read that ends the body comes only once the
// stored stream is known to end there.
webview2::ComRef<IStream> asset_stream(const AssetEntry& entry);

}  // namespace ixel::win32
