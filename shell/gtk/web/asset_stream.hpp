#pragma once
// An input stream over one embedded file that expands it as it is read, so
// serving a file holds one piece of it at a time instead of the whole file.
#include <gio/gio.h>

#include <functional>

#include <memory>

#include "glib/gobject_ptr.hpp"
#include "ixel/asset_streams.hpp"
#include "ixel/assets.hpp"

namespace ixel::gtk {

// Bytes handed out per read at most: all the engine asks for (8 KiB). Each
// piece reaches the page's process as one message, whose handling there
// costs more than its bytes, so fewer, fuller pieces read fastest.
inline constexpr gsize kAssetPieceBytes = 8192;

// With a page to ask, a long file sends a round trip after every
// kTripBytes and stops being readable while kTripsAhead of them are out.
// Each trip costs the page's process a script run, so the bound is made of
// few large trips: a trip comes back with a whole trip's bytes still queued
// there, far more than the time this process needs to go on.
inline constexpr gsize kTripBytes = 1024 * 1024;
inline constexpr int kTripsAhead = 2;

// Sends a message to the reading page's process that comes back once that
// process has handled everything sent to it before; calls `back` then (also
// when the message fails), on the main loop.
using PageRoundTrip = std::function<void(std::function<void()> back)>;

// A pollable stream of `entry`'s expanded bytes. In a long file it keeps
// only a couple of MiB ahead of the page's process (asset_stream.cpp says
// why): with `round_trip`, by the page's own pace, otherwise by a
// millisecond's rest now and then, which a blocking read waits out. A
// stored stream that turns out corrupt, truncated or of the wrong length
// fails the read that meets it with G_IO_ERROR_INVALID_DATA; the stream
// never reports the end of a short file. `entry` must outlive it.
// `served` is the reading that the scheme's AssetStreams counts (a new one
// of its own when none is given): once that is dropped, a read fails with
// G_IO_ERROR_TIMED_OUT, a read waiting for the page included.
GObjectPtr<GInputStream> asset_stream_new(const AssetEntry& entry, PageRoundTrip round_trip = {},
                                          std::shared_ptr<ServedStream> served = {});

}  // namespace ixel::gtk
