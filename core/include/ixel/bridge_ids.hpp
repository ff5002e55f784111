#pragma once
// Identifiers shared by the host bridge's protocol and its event hub.
#include <cstdint>

namespace ixel {

// Chosen by the page for each request; its reply carries it back.
using RequestId = std::uint64_t;
// Chosen by the host for each subscription, page or host side; unique for
// the life of the process.
using ListenerId = std::uint64_t;
// Chosen by the shell for each loaded page (a document in a window's top
// frame); a reload or navigation makes a new page.
using PageId = std::uint64_t;
// The view that shows a page, as the desktop knows it; opaque to the core.
using ViewRef = const void*;

}  // namespace ixel
