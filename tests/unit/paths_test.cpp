/*
 * Checks the path arithmetic and the lookup of well-known directories with tables of inputs and
 * expected results. A row's result is an Expect, built by path() or fails(), and check() compares
 * it with the Result the tested function returned. The style, the current directory, the XDG
 * variables and the Windows folders are handed in as arguments rather than taken from the machine.
 * The earlier tests cover the plain path functions, and the later ones cover well_known_directory,
 * which takes either an XdgEnvironment or a KnownFolders.
 */
#include "ixel/paths.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ixel::paths {
namespace {

using namespace std::string_literals;

// The s suffix makes this a string of three characters. Built from a plain literal it would end at
// the NUL and be just "a", and the rows that expect a refusal would test nothing.
const std::string kNul = "a\0b"s;

// What a computation should give: a path, or a failure whose text contains
// `error`.
struct Expect {
    std::string path;
    // Empty means that success is expected. This field decides, not the path, because an empty
    // path is a valid result, such as the basename of "/".
    std::string error;
};

Expect path(std::string p) { return {std::move(p), {}}; }
// The text must not be empty, or check() would take the row for an expected success.
Expect fails(std::string e) { return {{}, std::move(e)}; }

// The ASSERT macros return from this function only, so after a failed row the caller's loop goes
// on with the next. They come first because the value may be read only from a success and the
// error only from a failure. The error text is searched for a part, so the rest of the message may
// change freely.
void check(const Result<std::string>& got, const Expect& want, const std::string& what) {
    if (want.error.empty()) {
        ASSERT_TRUE(got.ok()) << what << ": " << got.error().message;
        EXPECT_EQ(*got, want.path) << what;
    } else {
        ASSERT_FALSE(got.ok()) << what << " gave " << *got;
        EXPECT_NE(got.error().message.find(want.error), std::string::npos) << what << ": " << got.error().message;
    }
}

constexpr Style kPosix = Style::posix;
constexpr Style kWindows = Style::windows;

// The path arithmetic in both styles: every case runs on every system, so
// the Windows rules are checked on Linux and the POSIX ones under Windows.
struct StyledCase {
    std::string input;
    Expect posix;
    Expect windows;
};

// Shows three rules. A trailing separator survives, an empty result becomes ".", and ".." cannot
// climb above a root. Without a root, a ".." with nothing left to cancel is kept: in
// "../a/../../b" the first stays, the second removes "a", and the third stays, giving "../../b".
// On Windows "C:a" has a drive but no root, so "C:a\..\..\b" keeps one ".." where "C:\a\..\..\b"
// stops at "C:\". A share counts as a root as well: two ".." after "\\srv\share\a" end at the
// share.
TEST(Paths, NormalizeCollapsesSegmentsLikeTheJavaScriptPathHelpers) {
    const std::vector<StyledCase> cases{
        {"", path("."), path(".")},
        {".", path("."), path(".")},
        {"./", path("./"), path(".\\")},
        {"/", path("/"), path("\\")},
        {"//", path("/"), path("\\")},
        {"/a//b/./c/", path("/a/b/c/"), path("\\a\\b\\c\\")},
        {"a/b/../c", path("a/c"), path("a\\c")},
        {"a/..", path("."), path(".")},
        {"a/../", path("./"), path(".\\")},
        {"../a/../../b", path("../../b"), path("..\\..\\b")},
        {"/../../a", path("/a"), path("\\a")},
        {"/a/b/../../..", path("/"), path("\\")},
        // Windows separators, drive letters and shares are plain text to POSIX.
        {"a\\b\\..\\c", path("a\\b\\..\\c"), path("a\\c")},
        {"C:", path("C:"), path("C:.")},
        {"C:\\a\\..\\..\\b", path("C:\\a\\..\\..\\b"), path("C:\\b")},
        {"c:/x/./y/", path("c:/x/y/"), path("c:\\x\\y\\")},
        {"C:a\\..\\..\\b", path("C:a\\..\\..\\b"), path("C:..\\b")},
        {"\\\\srv\\share", path("\\\\srv\\share"), path("\\\\srv\\share\\")},
        {"//srv/share/a/../..", path("/srv"), path("\\\\srv\\share\\")},
        {kNul, fails("NUL"), fails("NUL")},
    };
    for (const auto& c : cases) {
        check(normalize(kPosix, c.input), c.posix, "posix normalize(" + c.input + ")");
        check(normalize(kWindows, c.input), c.windows, "windows normalize(" + c.input + ")");
    }
}

// For resolve, whose expectations depend on a current directory that has to be written in the
// style under test, so each style has a table of its own.
struct ManyArgCase {
    std::vector<std::string> pieces;
    Expect want;
};

struct StyledManyArgCase {
    std::vector<std::string> pieces;
    Expect posix;
    Expect windows;
};

// Quotes each piece so that an empty one stays visible in a failure message: {"a", ""} prints as
// 'a' ''.
std::string show(const std::vector<std::string>& pieces) {
    std::string text;
    for (const auto& p : pieces) text += "'" + p + "' ";
    return text;
}

// Empty pieces vanish instead of adding a separator, and a later piece that starts with a
// separator does not start afresh: "/a/", "/b/", "c/" give "/a/b/c/". That is the difference from
// resolve, where such a piece discards what stands to its left.
TEST(Paths, JoinJoinsNonEmptyPiecesAndNormalizes) {
    const std::vector<StyledManyArgCase> cases{
        {{}, path("."), path(".")},
        {{"", ""}, path("."), path(".")},
        {{"a", "b", "c"}, path("a/b/c"), path("a\\b\\c")},
        {{"/a/", "/b/", "c/"}, path("/a/b/c/"), path("\\a\\b\\c\\")},
        {{"a", "", "..", "b"}, path("b"), path("b")},
        {{"/", ".."}, path("/"), path("\\")},
        {{"C:\\x", "y", "..\\z"}, path("C:\\x/y/..\\z"), path("C:\\x\\z")},
        {{"a", kNul}, fails("NUL"), fails("NUL")},
    };
    for (const auto& c : cases) {
        check(join(kPosix, c.pieces), c.posix, "posix join " + show(c.pieces));
        check(join(kWindows, c.pieces), c.windows, "windows join " + show(c.pieces));
    }
}

// An absolute piece makes everything to its left irrelevant: "/x", "y", "/z", "w" give "/z/w".
// Unlike normalize and join, resolve drops a trailing separator, so "a", "b/" under "/work" end in
// "/work/a/b".
TEST(Paths, ResolveStopsAtTheLastAbsolutePieceElseUsesTheCurrentDirectory) {
    const std::vector<ManyArgCase> posix_cases{
        {{}, path("/work")},
        {{"a", "b/"}, path("/work/a/b")},
        {{"/x", "y", "/z", "w"}, path("/z/w")},
        {{"/x/", "..", "..", ".."}, path("/")},
        {{"", "a"}, path("/work/a")},
        {{"..", ".."}, path("/")},
        {{"C:\\x"}, path("/work/C:\\x")},
        {{kNul}, fails("NUL")},
    };
    for (const auto& c : posix_cases) check(resolve(kPosix, c.pieces, "/work"), c.want, "posix resolve " + show(c.pieces));
    // A relative piece needs a current directory, and an empty one must lead to an error, not to a
    // relative result.
    check(resolve(kPosix, std::vector<std::string>{"a"}, ""), fails("current directory"), "posix without a cwd");

    // Drive and root are found separately. In "D:\x", "C:y", "z" the rightmost drive is C:, so the
    // piece on D: is passed over; no root has been found by then, and the current directory
    // "C:\work" supplies it, giving "C:\work\y\z".
    const std::vector<ManyArgCase> windows_cases{
        {{}, path("C:\\work")},
        {{"a", "b/"}, path("C:\\work\\a\\b")},
        {{"..", ".."}, path("C:\\")},
        {{"\\x", "y"}, path("C:\\x\\y")},                      // a root without a drive: the current one
        {{"D:\\x", "y", "\\z", "w"}, path("D:\\z\\w")},        // ... or the drive to its left
        {{"D:\\x", "C:y", "z"}, path("C:\\work\\y\\z")},       // a piece on another drive than found is skipped
        {{"D:a"}, path("D:\\a")},                              // another drive, relative: from its root
        {{"c:a"}, path("c:\\work\\a")},                        // the current drive, relative: from the cwd
        {{"\\\\srv\\share\\a", "..\\b"}, path("\\\\srv\\share\\b")},
        {{"/x/", "..", "..", ".."}, path("C:\\")},
        {{kNul}, fails("NUL")},
    };
    for (const auto& c : windows_cases) {
        check(resolve(kWindows, c.pieces, "C:\\work"), c.want, "windows resolve " + show(c.pieces));
    }
    // A Windows current directory needs both a drive and a root. "\work" has only the root, so it
    // is refused like the relative "work".
    for (const std::string cwd : {"", "work", "\\work", "/work"}) {
        check(resolve(kWindows, std::vector<std::string>{"a"}, cwd), fails("current directory"), "windows cwd " + cwd);
    }
}

// One input with what dirname, basename and extname should each make of it, so the three are
// checked against the same view of where the last segment begins.
struct DirnameCase {
    std::string input;
    std::string dir;
    std::string base;
    std::string ext;
};

void check_pieces(Style style, const std::vector<DirnameCase>& cases, const std::string& what) {
    for (const auto& c : cases) {
        check(dirname(style, c.input), path(c.dir), what + " dirname(" + c.input + ")");
        check(basename(style, c.input), path(c.base), what + " basename(" + c.input + ")");
        check(extname(style, c.input), path(c.ext), what + " extname(" + c.input + ")");
    }
    // The NUL check stands apart because a row can hold only expected paths, not an expected
    // failure.
    check(dirname(style, kNul), fails("NUL"), what + " dirname NUL byte");
    check(basename(style, kNul), fails("NUL"), what + " basename NUL byte");
    check(extname(style, kNul), fails("NUL"), what + " extname NUL byte");
}

TEST(Paths, DirnameBasenameExtname) {
    // Trailing separators do not count as a segment: "/a/b.c/" still has the base "b.c". A leading
    // dot starts a name, not an extension, so ".bashrc" has none, while "..a" has ".a" and "a."
    // has a bare ".". A backslash is an ordinary character here, which makes "C:\a\b.txt" a single
    // name in ".".
    check_pieces(kPosix,
                 {
                     {"", ".", "", ""},
                     {"/", "/", "", ""},
                     {"a", ".", "a", ""},
                     {"/a", "/", "a", ""},
                     {"//a", "//", "a", ""},
                     {"/a/b/", "/a", "b", ""},
                     {"/a/b.txt", "/a", "b.txt", ".txt"},
                     {"a/b.tar.gz", "a", "b.tar.gz", ".gz"},
                     {"/home/.bashrc", "/home", ".bashrc", ""},
                     {"a.", ".", "a.", "."},
                     {"..", ".", "..", ""},
                     {"...", ".", "...", "."},
                     {"..a", ".", "..a", ".a"},
                     {"/a/b.c/", "/a", "b.c", ".c"},
                     {"C:\\a\\b.txt", ".", "C:\\a\\b.txt", ".txt"},
                 },
                 "posix");
    // dirname cuts the text without rewriting it: "a/b\c.tar.gz" gives "a/b" with its slash, where
    // normalize would turn it into a backslash. A drive or share is never part of the base name,
    // so "C:b.txt" splits into "C:" and "b.txt", and a file directly in a share has the share's
    // root, with its closing separator, as its directory.
    check_pieces(kWindows,
                 {
                     {"", ".", "", ""},
                     {"a", ".", "a", ""},
                     {"C:\\a\\b.txt", "C:\\a", "b.txt", ".txt"},
                     {"C:\\a", "C:\\", "a", ""},
                     {"C:\\", "C:\\", "", ""},
                     {"C:", "C:", "", ""},
                     {"C:b.txt", "C:", "b.txt", ".txt"},
                     {"\\a\\", "\\", "a", ""},
                     {"a/b\\c.tar.gz", "a/b", "c.tar.gz", ".gz"},
                     {"\\\\srv\\share\\f", "\\\\srv\\share\\", "f", ""},
                     {"\\\\srv\\share\\a.d\\f", "\\\\srv\\share\\a.d", "f", ""},
                     {"C:\\a\\.profile", "C:\\a", ".profile", ""},
                 },
                 "windows");
}

// The suffix is compared as plain text, not as an extension, so "xt" also comes off. A name equal
// to its suffix is kept whole, since removing it would leave an empty name.
TEST(Paths, BasenameDropsASuffixOnlyWhenSomethingRemains) {
    for (const Style style : {kPosix, kWindows}) {
        check(basename(style, "/a/file.txt", ".txt"), path("file"), "suffix");
        check(basename(style, "/a/.txt", ".txt"), path(".txt"), "whole name");
        check(basename(style, "/a/file.txt", "xt"), path("file.t"), "any suffix");
        check(basename(style, "/a/file.txt", ".png"), path("file.txt"), "other suffix");
    }
    check(basename(kWindows, "C:\\a\\file.txt", ".txt"), path("file"), "windows suffix");
}

TEST(Paths, IsAbsolute) {
    struct Case {
        std::string input;
        // An empty optional means that no answer is given, as for a path with a NUL byte, which is
        // neither absolute nor relative.
        std::optional<bool> posix;
        std::optional<bool> windows;
    };
    // On Windows the root decides, not the drive: "\a" counts as absolute without a drive, while
    // "C:a" does not count in spite of one. So absolute here asks less than resolve asks of a
    // current directory, where "\work" is refused.
    const std::vector<Case> cases{
        {"/a", true, true},          {"a/b", false, false},         {"", false, false},
        {"C:\\a", false, true},      {"C:/a", false, true},         {"C:a", false, false},
        {"\\a", false, true},        {"\\\\srv\\share", false, true}, {"/a" + kNul, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_absolute(kPosix, c.input), c.posix) << c.input;
        EXPECT_EQ(is_absolute(kWindows, c.input), c.windows) << c.input;
    }
}

// The other fields keep their defaults, so a test can set one variable on top and see its effect
// alone.
XdgEnvironment plain_home() {
    XdgEnvironment env;
    env.home = "/home/u";
    return env;
}

struct DirectoryCase {
    std::string name;
    // A relative path to add under the named directory; when empty, the directory itself is
    // wanted.
    std::string below;
    Expect want;
};

// The folders a Windows account reports, with a roaming profile on a share.
KnownFolders windows_account() {
    KnownFolders folders;
    folders.profile = "C:\\Users\\u";
    folders.roaming_app_data = "\\\\srv\\profiles\\u\\AppData\\Roaming";
    // Ends in a separator, as temp does, while the expected paths do not: the folder has to be
    // normalized before it is returned or extended.
    folders.local_app_data = "C:\\Users\\u\\AppData\\Local\\";
    folders.temp = "C:\\Users\\u\\AppData\\Local\\Temp\\";
    folders.desktop = "C:\\Users\\u\\Desktop";
    // Written with a forward slash on purpose; the expected result is "D:\Docs".
    folders.documents = "D:/Docs";
    folders.downloads = "C:\\Users\\u\\Downloads";
    folders.music = "C:\\Users\\u\\Music";
    folders.pictures = "C:\\Users\\u\\Pictures";
    folders.videos = "C:\\Users\\u\\Videos";
    folders.templates = "C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Templates";
    folders.public_folder = "C:\\Users\\Public";
    return folders;
}

// Each name on both systems: Linux by the XDG rules with only a home
// directory known, Windows from its known folders. Where a rule exists only
// on Linux the Windows column shows what Windows has instead: no runtime
// directory, the known folders for the user directories, the roaming and
// local application data folders for the base directories.
struct TwoSystemCase {
    std::string name;
    std::string below;
    Expect on_linux;
    Expect on_windows;
};

TEST(Paths, WellKnownDirectoryFallsBackToTheHomeDefaults) {
    const std::string roaming = "\\\\srv\\profiles\\u\\AppData\\Roaming";
    const std::string local = "C:\\Users\\u\\AppData\\Local";
    // The path below is normalized first and must then still lie inside the directory.
    // "a/./b/../c" becomes "a/c" and passes; in "a/../../x" the first ".." cancels "a" and the
    // second climbs out, so it is refused. "a/.." is the directory itself and is allowed. What
    // climbs depends on the style: "a\..\..\x" is one odd file name on Linux but an escape on
    // Windows. "D:x" is refused on Windows because its drive would lead away from the directory.
    // The identifier matters only to the app- names.
    const std::vector<TwoSystemCase> cases{
        {"home", "", path("/home/u"), path("C:\\Users\\u")},
        {"config", "", path("/home/u/.config"), path(roaming)},
        {"data", "", path("/home/u/.local/share"), path(roaming)},
        {"cache", "", path("/home/u/.cache"), path(local)},
        {"state", "", path("/home/u/.local/state"), path(local)},
        {"runtime", "", fails("XDG_RUNTIME_DIR"), fails("Windows has no runtime directory")},
        {"temp", "", path("/tmp"), path(local + "\\Temp")},
        {"desktop", "", path("/home/u/Desktop"), path("C:\\Users\\u\\Desktop")},
        {"documents", "", path("/home/u"), path("D:\\Docs")},
        {"public", "", path("/home/u"), path("C:\\Users\\Public")},
        {"app-config", "", path("/home/u/.config/com.example.app"), path(roaming + "\\com.example.app")},
        {"app-data", "", path("/home/u/.local/share/com.example.app"), path(roaming + "\\com.example.app")},
        {"app-cache", "", path("/home/u/.cache/com.example.app"), path(local + "\\com.example.app")},
        {"app-log", "", path("/home/u/.local/state/com.example.app/logs"), path(local + "\\com.example.app\\logs")},
        {"app-data", "db/x.sqlite", path("/home/u/.local/share/com.example.app/db/x.sqlite"),
         path(roaming + "\\com.example.app\\db\\x.sqlite")},
        {"config", "a/./b/../c", path("/home/u/.config/a/c"), path(roaming + "\\a\\c")},
        {"config", "a/..", path("/home/u/.config"), path(roaming)},
        {"config", "../secret", fails("leaves the directory"), fails("leaves the directory")},
        {"config", "a/../../x", fails("leaves the directory"), fails("leaves the directory")},
        {"config", "a\\..\\..\\x", path("/home/u/.config/a\\..\\..\\x"), fails("leaves the directory")},
        {"config", "/etc/passwd", fails("relative"), fails("relative")},
        {"config", "C:\\Windows", path("/home/u/.config/C:\\Windows"), fails("relative")},
        {"config", "D:x", path("/home/u/.config/D:x"), fails("relative")},
        {"config", "a" + kNul, fails("NUL"), fails("NUL")},
        {"Home", "", fails("unknown directory"), fails("unknown directory")},
        {"app-", "", fails("unknown directory"), fails("unknown directory")},
        {"", "", fails("unknown directory"), fails("unknown directory")},
    };
    const XdgEnvironment env = plain_home();
    const KnownFolders folders = windows_account();
    for (const auto& c : cases) {
        check(well_known_directory(env, c.name, "com.example.app", c.below), c.on_linux, "linux " + c.name + " / " + c.below);
        check(well_known_directory(folders, c.name, "com.example.app", c.below), c.on_windows,
              "windows " + c.name + " / " + c.below);
    }
    // Every documented name resolves with a complete environment; on
    // Windows every name but the runtime directory.
    XdgEnvironment full = env;
    // The runtime directory has no default under the home directory, so without this the loop
    // would fail on that name.
    full.runtime_dir = "/run/user/1000";
    for (std::string_view name : well_known_directory_names()) {
        EXPECT_TRUE(well_known_directory(full, name, "com.example.app").ok()) << name;
        // Compares two truth values, so it also fails if "runtime" should ever resolve on Windows.
        // A name added to the list must therefore work on both systems or be excepted here.
        EXPECT_EQ(well_known_directory(folders, name, "com.example.app").ok(), name != "runtime") << name;
    }
}

TEST(Paths, WindowsKnownFoldersMustBeFullPathsAndNamesMustSuitWindows) {
    KnownFolders folders = windows_account();
    // Three ways of not being a full path, one for each name looked up below: "home" uses the
    // profile, "config" the roaming folder and "app-cache" the local one. Each must end in an
    // error, not in a path that depends on the current directory or drive.
    folders.profile = "";
    folders.roaming_app_data = "Users\\u\\AppData\\Roaming";  // relative
    folders.local_app_data = "\\Users\\u\\AppData\\Local";    // no drive
    for (const std::string name : {"home", "config", "app-cache"}) {
        check(well_known_directory(folders, name, "id"), fails("folder is unknown"), name);
    }
    // Characters Windows refuses in a folder name; POSIX refuses only "/".
    for (const std::string id : {"a\\b", "a:b", "a*b", "a?b", "a|b", "a<b>", "a\"b"}) {
        check(well_known_directory(windows_account(), "app-data", id), fails("identifier"), "identifier " + id);
    }
    // The colon refused above is fine on Linux, so the check of the identifier has to follow the
    // system whose folders are passed, not one common list.
    check(well_known_directory(plain_home(), "app-data", "a:b"), path("/home/u/.local/share/a:b"), "posix a:b");
}

TEST(Paths, WellKnownDirectoryUsesAbsoluteVariablesAndIgnoresRelativeOnes) {
    XdgEnvironment env = plain_home();
    env.config_home = "/cfg/";
    // A relative or empty variable is treated as unset, not as an error: "data" and "state" are
    // expected at their defaults under the home directory. Absolute values are used but
    // normalized, so "/c//ache" comes back as "/c/ache".
    env.data_home = "relative/data";
    env.cache_home = "/c//ache";
    env.state_home = "";
    env.runtime_dir = "/run/user/1000";
    env.tmpdir = "/var/tmp/";
    const std::vector<DirectoryCase> cases{
        {"config", "", path("/cfg")},
        {"app-config", "", path("/cfg/id")},
        {"data", "", path("/home/u/.local/share")},
        {"cache", "", path("/c/ache")},
        {"state", "", path("/home/u/.local/state")},
        {"runtime", "", path("/run/user/1000")},
        {"temp", "", path("/var/tmp")},
    };
    for (const auto& c : cases) check(well_known_directory(env, c.name, "id", c.below), c.want, c.name);
}

TEST(Paths, WellKnownDirectoryRefusesWithoutAHomeOrAUsableIdentifier) {
    XdgEnvironment env;
    // A relative home counts as no home at all; joining to it would give a path that depends on
    // the current directory.
    env.home = "not/absolute";
    check(well_known_directory(env, "home", "id"), fails("home directory"), "relative home");
    check(well_known_directory(env, "documents", "id"), fails("home directory"), "user dir without home");
    // This stays set for the loop below, so the failures there can come only from the identifier
    // and not from the missing home directory.
    env.config_home = "/cfg";
    check(well_known_directory(env, "config", "id"), path("/cfg"), "config needs no home");
    // The identifier becomes a single folder name. An empty one would give the shared directory
    // itself, ".." its parent, and "a/b" two levels instead of one.
    for (const std::string& id : std::vector<std::string>{"", "a/b", "..", "a" + kNul}) {
        check(well_known_directory(env, "app-config", id), fails("identifier"), "identifier '" + id + "'");
    }
}

TEST(Paths, UserDirsReadsTheConfiguredFoldersAsTheUserDirToolsWriteThem) {
    // The lines differ in form on purpose. The templates line has spaces around the name and the
    // equals sign, escaped quotes in its value and a carriage return at its end, and must still be
    // read. XDG_DOCUMENTSX_DIR must not be taken for the documents folder, nor "$HOMEX" for
    // "$HOME" followed by an X.
    const std::string file =
        "# written by xdg-user-dirs-update\n"
        "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
        "XDG_DOWNLOAD_DIR=\"$HOME/\"\n"
        "XDG_MUSIC_DIR=\"/srv/music/\"\n"
        "XDG_PICTURES_DIR=\"Pictures\"\n"
        "XDG_VIDEOS_DIR=$HOME/Videos\n"
        "  XDG_TEMPLATES_DIR = \"$HOME/My \\\"Templates\\\"\"\r\n"
        "XDG_DOCUMENTSX_DIR=\"/nope\"\n"
        "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"
        "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
        "XDG_PUBLICSHARE_DIR=\"$HOMEX/p\"\n";
    XdgEnvironment env = plain_home();
    // Holds the text of the file, not its path, so the test needs no file on disk.
    env.user_dirs = file;
    // An entry that cannot be used falls back as if its line were absent. For pictures, videos and
    // public the fallback is the home directory itself, so "/home/u" shows that the value was
    // passed over and not joined to it as "/home/u/Pictures".
    const std::vector<DirectoryCase> cases{
        {"desktop", "", path("/home/u/Schreibtisch")},
        {"downloads", "", path("/home/u")},
        {"music", "", path("/srv/music")},
        {"pictures", "", path("/home/u")},  // relative: ignored
        {"videos", "", path("/home/u")},    // unquoted: ignored
        {"templates", "", path("/home/u/My \"Templates\"")},
        {"documents", "", path("/home/u/Documents")},  // the last one wins
        {"public", "", path("/home/u")},
        {"desktop", "notes/todo.txt", path("/home/u/Schreibtisch/notes/todo.txt")},
    };
    for (const auto& c : cases) check(well_known_directory(env, c.name, "id", c.below), c.want, c.name);
}

}  // namespace
}  // namespace ixel::paths
