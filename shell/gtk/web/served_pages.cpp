// The embedded files sit in the executable's read-only data, a private file
// mapping whose pages are never written. Dropping such pages with
// MADV_DONTNEED loses nothing: a later read faults the same bytes back in
// from the file. Reading a 40 MB file through once would otherwise leave all
// of it counted in the program's resident memory for the rest of the day.
#include "web/served_pages.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "ixel/warning.hpp"

namespace ixel::gtk {

void release_served_pages(std::span<const std::uint8_t> bytes) {
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes.size()) / page * page;
    if (end <= first) return;
    // Only a hint: failing leaves the pages where they are, which is harmless.
    if (madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED) != 0) {
        warn(std::string("could not release served pages: ") + std::strerror(errno));
    }
}

void ServedPages::advance(std::size_t consumed) {
    if (consumed >= released_ + kStep) finish(consumed);
}

// Each release starts at the beginning of the range, so the page a previous
// step ended in goes too once the reader is past it.
void ServedPages::finish(std::size_t consumed) {
    if (consumed > bytes_.size() || consumed <= released_) return;
    release_served_pages(bytes_.first(consumed));
    released_ = consumed;
}

}  // namespace ixel::gtk
