#pragma once
// The seam between systems for paths. Each system writes paths its own way
// and finds the account's folders its own way; the core's path rules
// (ixel/paths.hpp) take both as values, so every rule runs, and is tested,
// on any system:
//
//   how paths are written   Style::posix           Style::windows
//   separators              "/"                    "\" (and "/" when read)
//   an absolute path        "/a"                   "C:\a", "\\server\share\a", "\a"
//   the account's folders   XdgEnvironment         KnownFolders
//                           (XDG variables and     (SHGetKnownFolderPath,
//                           user-dirs.dirs)        GetTempPathW)
//
// A shell passes kNativeStyle and the folder source of the system it runs on.
namespace ixel::paths {

enum class Style { posix, windows };

#if defined(_WIN32)
inline constexpr Style kNativeStyle = Style::windows;
#else
inline constexpr Style kNativeStyle = Style::posix;
#endif

}  // namespace ixel::paths
