#pragma once
// The file name a download is saved under in the download folder.
#include <functional>
#include <string>
#include <string_view>

namespace ixel {

// `suggested` as a plain file name (path separators replaced, "download"
// when nothing is left), then, while `taken` says a file of that name
// exists, "name (1).ext", "name (2).ext" ...: an existing file is never
// overwritten. The extension is what follows the last dot (".tar.gz" counts
// as ".gz"); a leading dot starts no extension.
std::string unused_file_name(std::string_view suggested, const std::function<bool(const std::string&)>& taken);

}  // namespace ixel
