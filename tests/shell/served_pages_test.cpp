// Giving back served pages: over a read-only private file mapping, as the
// executable's embedded data is, the pages behind the reader leave the
// process's resident memory, and the bytes read the same afterwards.
#include "web/served_pages.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ixel::gtk {
namespace {

constexpr std::size_t kFileBytes = 4 * ServedPages::kStep + 1234;

std::uint8_t byte_at(std::size_t i) { return static_cast<std::uint8_t>((i * 7919) >> 5); }

// A temporary file of kFileBytes mapped read-only and private.
class MappedFile {
public:
    MappedFile() {
        char name[] = "/tmp/ixel-served-pages-XXXXXX";
        const int fd = mkstemp(name);
        std::vector<std::uint8_t> bytes(kFileBytes);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = byte_at(i);
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        unlink(name);
        map_ = mmap(nullptr, kFileBytes, PROT_READ, MAP_PRIVATE, fd, 0);
        close(fd);
        EXPECT_NE(map_, MAP_FAILED);
    }
    ~MappedFile() { munmap(map_, kFileBytes); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const std::uint8_t> bytes() const { return {static_cast<const std::uint8_t*>(map_), kFileBytes}; }

    // The mapping's resident size in KiB, from /proc/self/smaps.
    long resident_kib() const {
        std::ifstream smaps("/proc/self/smaps");
        char start[32];
        std::snprintf(start, sizeof start, "%lx-", reinterpret_cast<unsigned long>(map_));
        std::string line;
        bool ours = false;
        while (std::getline(smaps, line)) {
            if (line.rfind(start, 0) == 0) ours = true;
            if (ours && line.rfind("Rss:", 0) == 0) return std::stol(line.substr(4));
        }
        return -1;
    }

    // Reads every byte and says whether each is what the file holds.
    bool reads_back() const {
        const auto all = bytes();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i] != byte_at(i)) return false;
        }
        return true;
    }

private:
    void* map_ = MAP_FAILED;
};

TEST(ServedPages, PagesBehindTheReaderLeaveResidentMemoryAndReadTheSameAfter) {
    MappedFile file;
    ASSERT_TRUE(file.reads_back());
    const long whole = file.resident_kib();
    ASSERT_GE(whole, static_cast<long>(kFileBytes / 1024));

    ServedPages pages(file.bytes());
    pages.advance(ServedPages::kStep / 2);  // less than a step: kept
    EXPECT_EQ(file.resident_kib(), whole);
    pages.advance(2 * ServedPages::kStep + 100);  // the first two steps' pages go
    EXPECT_LE(file.resident_kib(), whole - 2 * static_cast<long>(ServedPages::kStep / 1024) + 4);
    pages.finish(kFileBytes);
    // The last page, partly past the range, may stay.
    EXPECT_LE(file.resident_kib(), sysconf(_SC_PAGESIZE) / 1024);

    EXPECT_TRUE(file.reads_back());
    EXPECT_GE(file.resident_kib(), static_cast<long>(kFileBytes / 1024));
}

TEST(ServedPages, ReleasesNoPartPageNorARangeItDoesNotHold) {
    MappedFile file;
    ASSERT_TRUE(file.reads_back());
    const long whole = file.resident_kib();

    // A range that starts and ends inside pages keeps those edge pages.
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    release_served_pages(file.bytes().subspan(page / 2, page));
    EXPECT_EQ(file.resident_kib(), whole);

    ServedPages pages(file.bytes());
    pages.finish(kFileBytes + 1);  // more than the range holds: ignored
    EXPECT_EQ(file.resident_kib(), whole);
}

}  // namespace
}  // namespace ixel::gtk
