#pragma once
// An input stream over one embedded file that expands it as it is read, so
// serving a file holds one piece of it at a time instead of the whole file.
#include <gio/gio.h>

#include "glib/gobject_ptr.hpp"
#include "ixel/assets.hpp"

namespace ixel::gtk {

// Bytes handed out per read at most: all the engine asks for (8 KiB). Each
// piece reaches the page's process as one message, whose handling there
// costs more than its bytes, so fewer, fuller pieces read fastest.
inline constexpr gsize kAssetPieceBytes = 8192;

// A pollable stream of `entry`'s expanded bytes: readable at once, except
// for a millisecond's rest now and then in a long file (asset_stream.cpp
// says why), which a blocking read waits out. A stored stream that turns out corrupt, truncated or of
// the wrong length fails the read that meets it with G_IO_ERROR_INVALID_DATA;
// the stream never reports the end of a short file. `entry` must outlive it.
GObjectPtr<GInputStream> asset_stream_new(const AssetEntry& entry);

}  // namespace ixel::gtk
