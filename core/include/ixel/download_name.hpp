#pragma once
// The file name a download is saved under in the download folder.
#include <functional>
#include <string>
#include <string_view>

namespace ixel {

// The longest name, in bytes, that a download is saved under: below the
// 255 bytes that the usual file systems allow, with room for " (n)".
inline constexpr std::size_t kMaxDownloadNameBytes = 200;

// `suggested` (a server's or a page's) as a plain file name that is neither
// hidden nor special on Linux or Windows, always one name inside the
// download folder:
// - control and direction characters dropped (ixel/shown_text.hpp), path
//   separators and the characters Windows refuses in names (<>:"|?*)
//   replaced by '_';
// - leading dots and spaces dropped, so that no name is hidden or "." or
//   "..": a name that was only an extension keeps it (".pdf" becomes
//   "download.pdf"); trailing dots and spaces dropped;
// - a device name of Windows (CON, NUL, COM1 ... with any extension) gets a
//   '_' before it;
// - cut to kMaxDownloadNameBytes, keeping the extension and whole UTF-8
//   characters; "download" when nothing is left.
std::string download_file_name(std::string_view suggested);

// download_file_name(suggested), then, while `taken` says a file of that
// name exists, "name (1).ext", "name (2).ext" ...: an existing file is never
// overwritten. The extension is what follows the last dot (".tar.gz" counts
// as ".gz").
std::string unused_file_name(std::string_view suggested, const std::function<bool(const std::string&)>& taken);

}  // namespace ixel
