#include "ixel/paths.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ixel::paths {
namespace {

using namespace std::string_literals;

const std::string kNul = "a\0b"s;

// What a computation should give: a path, or a failure whose text contains
// `error`.
struct Expect {
    std::string path;
    std::string error;
};

Expect path(std::string p) { return {std::move(p), {}}; }
Expect fails(std::string e) { return {{}, std::move(e)}; }

void check(const PathResult& got, const Expect& want, const std::string& what) {
    if (want.error.empty()) {
        EXPECT_TRUE(got.ok()) << what << ": " << got.error;
        EXPECT_EQ(got.path, want.path) << what;
    } else {
        EXPECT_FALSE(got.ok()) << what << " gave " << got.path;
        EXPECT_NE(got.error.find(want.error), std::string::npos) << what << ": " << got.error;
    }
}

struct OneArgCase {
    std::string input;
    Expect want;
};

TEST(Paths, NormalizeCollapsesSegmentsLikeThePosixPathHelpers) {
    const std::vector<OneArgCase> cases{
        {"", path(".")},           {".", path(".")},
        {"./", path("./")},        {"/", path("/")},
        {"//", path("/")},         {"/a//b/./c/", path("/a/b/c/")},
        {"a/b/../c", path("a/c")}, {"a/..", path(".")},
        {"a/../", path("./")},     {"../a/../../b", path("../../b")},
        {"/../../a", path("/a")},  {"/a/b/../../..", path("/")},
        {kNul, fails("NUL")},
    };
    for (const auto& c : cases) check(normalize(c.input), c.want, "normalize(" + c.input + ")");
}

struct ManyArgCase {
    std::vector<std::string> pieces;
    Expect want;
};

std::string show(const std::vector<std::string>& pieces) {
    std::string text;
    for (const auto& p : pieces) text += "'" + p + "' ";
    return text;
}

TEST(Paths, JoinJoinsNonEmptyPiecesAndNormalizes) {
    const std::vector<ManyArgCase> cases{
        {{}, path(".")},
        {{"", ""}, path(".")},
        {{"a", "b", "c"}, path("a/b/c")},
        {{"/a/", "/b/", "c/"}, path("/a/b/c/")},
        {{"a", "", "..", "b"}, path("b")},
        {{"/", ".."}, path("/")},
        {{"a", kNul}, fails("NUL")},
    };
    for (const auto& c : cases) check(join(c.pieces), c.want, "join " + show(c.pieces));
}

TEST(Paths, ResolveStopsAtTheLastAbsolutePieceElseUsesTheCurrentDirectory) {
    const std::vector<ManyArgCase> cases{
        {{}, path("/work")},
        {{"a", "b/"}, path("/work/a/b")},
        {{"/x", "y", "/z", "w"}, path("/z/w")},
        {{"/x/", "..", "..", ".."}, path("/")},
        {{"", "a"}, path("/work/a")},
        {{"..", ".."}, path("/")},
        {{kNul}, fails("NUL")},
    };
    for (const auto& c : cases) check(resolve(c.pieces, "/work"), c.want, "resolve " + show(c.pieces));
    check(resolve(std::vector<std::string>{"a"}, ""), fails("current directory"), "resolve without a cwd");
}

struct DirnameCase {
    std::string input;
    std::string dir;
    std::string base;
    std::string ext;
};

TEST(Paths, DirnameBasenameExtname) {
    const std::vector<DirnameCase> cases{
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
    };
    for (const auto& c : cases) {
        check(dirname(c.input), path(c.dir), "dirname(" + c.input + ")");
        check(basename(c.input), path(c.base), "basename(" + c.input + ")");
        check(extname(c.input), path(c.ext), "extname(" + c.input + ")");
    }
    for (auto* op : {&dirname, &extname}) check(op(kNul), fails("NUL"), "NUL byte");
    check(basename(kNul), fails("NUL"), "basename NUL byte");
}

TEST(Paths, BasenameDropsASuffixOnlyWhenSomethingRemains) {
    check(basename("/a/file.txt", ".txt"), path("file"), "suffix");
    check(basename("/a/.txt", ".txt"), path(".txt"), "whole name");
    check(basename("/a/file.txt", "xt"), path("file.t"), "any suffix");
    check(basename("/a/file.txt", ".png"), path("file.txt"), "other suffix");
}

TEST(Paths, IsAbsolute) {
    EXPECT_EQ(is_absolute("/a"), true);
    EXPECT_EQ(is_absolute("a/b"), false);
    EXPECT_EQ(is_absolute(""), false);
    EXPECT_EQ(is_absolute("/a" + kNul), std::nullopt);
}

XdgEnvironment plain_home() {
    XdgEnvironment env;
    env.home = "/home/u";
    return env;
}

struct DirectoryCase {
    std::string name;
    std::string below;
    Expect want;
};

TEST(Paths, WellKnownDirectoryFallsBackToTheHomeDefaults) {
    const std::vector<DirectoryCase> cases{
        {"home", "", path("/home/u")},
        {"config", "", path("/home/u/.config")},
        {"data", "", path("/home/u/.local/share")},
        {"cache", "", path("/home/u/.cache")},
        {"state", "", path("/home/u/.local/state")},
        {"runtime", "", fails("XDG_RUNTIME_DIR")},
        {"temp", "", path("/tmp")},
        {"desktop", "", path("/home/u/Desktop")},
        {"documents", "", path("/home/u")},
        {"public", "", path("/home/u")},
        {"app-config", "", path("/home/u/.config/com.example.app")},
        {"app-data", "", path("/home/u/.local/share/com.example.app")},
        {"app-cache", "", path("/home/u/.cache/com.example.app")},
        {"app-log", "", path("/home/u/.local/state/com.example.app/logs")},
        {"app-data", "db/x.sqlite", path("/home/u/.local/share/com.example.app/db/x.sqlite")},
        {"config", "a/./b/../c", path("/home/u/.config/a/c")},
        {"config", "a/..", path("/home/u/.config")},
        {"config", "../secret", fails("leaves the directory")},
        {"config", "a/../../x", fails("leaves the directory")},
        {"config", "/etc/passwd", fails("relative")},
        {"config", "a" + kNul, fails("NUL")},
        {"Home", "", fails("unknown directory")},
        {"app-", "", fails("unknown directory")},
        {"", "", fails("unknown directory")},
    };
    const XdgEnvironment env = plain_home();
    for (const auto& c : cases) {
        check(well_known_directory(env, c.name, "com.example.app", c.below), c.want, c.name + " / " + c.below);
    }
    // Every documented name resolves with a complete environment.
    XdgEnvironment full = env;
    full.runtime_dir = "/run/user/1000";
    for (std::string_view name : well_known_directory_names()) {
        EXPECT_TRUE(well_known_directory(full, name, "com.example.app").ok()) << name;
    }
}

TEST(Paths, WellKnownDirectoryUsesAbsoluteVariablesAndIgnoresRelativeOnes) {
    XdgEnvironment env = plain_home();
    env.config_home = "/cfg/";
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
    env.home = "not/absolute";
    check(well_known_directory(env, "home", "id"), fails("home directory"), "relative home");
    check(well_known_directory(env, "documents", "id"), fails("home directory"), "user dir without home");
    env.config_home = "/cfg";
    check(well_known_directory(env, "config", "id"), path("/cfg"), "config needs no home");
    for (const std::string& id : std::vector<std::string>{"", "a/b", "..", "a" + kNul}) {
        check(well_known_directory(env, "app-config", id), fails("identifier"), "identifier '" + id + "'");
    }
}

TEST(Paths, UserDirsReadsTheConfiguredFoldersAsTheUserDirToolsWriteThem) {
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
    env.user_dirs = file;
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
