// Reading a small regular file that a page names (an image, the user's
// folder settings, the package's file list), without blocking on special files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "desktop/regular_file.hpp"

namespace ixel::gtk {

std::optional<std::string> read_regular_file(const std::string& path, std::size_t max_bytes) {
    if (path.find('\0') != std::string::npos) return std::nullopt;
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> contents;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) <= max_bytes) {
        std::string data;
        data.resize(static_cast<std::size_t>(info.st_size));
        std::size_t got = 0;
        bool failed = false;
        while (got < data.size()) {
            const ssize_t n = read(fd, data.data() + got, data.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failed = n < 0;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        if (!failed) {
            data.resize(got);  // a file that shrank meanwhile
            contents = std::move(data);
        }
    }
    close(fd);
    return contents;
}

}  // namespace ixel::gtk
