// The one rule for tray icon files: a folder of this user's alone, files
// readable by this user only, and no link followed.
#include "desktop/tray_icon_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "glib/gobject_ptr.hpp"

namespace ixel::gtk {
namespace {

namespace fs = std::filesystem;

// Every test starts with its own empty directory under /tmp and drops it at the end with whatever
// it holds, so the modes and links set in one test cannot reach another.
struct TrayIconFileTest : ::testing::Test {
    fs::path root;

    void SetUp() override {
        char pattern[] = "/tmp/ixel-tray-icon-test-XXXXXX";
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array, and root is taken from it after the call.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }

    static unsigned mode_of(const fs::path& path) {
        // lstat describes a link itself rather than what it points to. The mask below drops the
        // file type bits but keeps setuid, setgid and sticky, so a stray one of those would also
        // fail a comparison with 0700.
        struct stat info {};
        EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }
};

TEST_F(TrayIconFileTest, MakesTheFolderPrivateOrRefusesIt) {
    // The parent is missing too, so success means that the whole chain of folders was made.
    const fs::path missing = root / "a" / "b";
    EXPECT_TRUE(private_icon_dir(missing).ok());
    EXPECT_EQ(mode_of(missing), 0700u);

    const fs::path open = root / "open";
    fs::create_directory(open);
    // The mode is set explicitly because the one create_directory gives depends on the umask of
    // the process running the test.
    fs::permissions(open, fs::perms(0755));
    EXPECT_TRUE(private_icon_dir(open).ok());
    EXPECT_EQ(mode_of(open), 0700u) << "an existing folder that others may enter loses their access";

    // A folder that a page named keeps its mode, and is refused when others may write in it.
    const fs::path readable = root / "readable";
    fs::create_directory(readable);
    fs::permissions(readable, fs::perms(0755));
    EXPECT_TRUE(private_icon_dir(readable, ExistingFolder::keep_mode).ok());
    EXPECT_EQ(mode_of(readable), 0755u) << "a page's folder is not changed";
    const fs::path shared = root / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms(0777));
    EXPECT_FALSE(private_icon_dir(shared, ExistingFolder::keep_mode).ok());
    EXPECT_EQ(mode_of(shared), 0777u);

    const fs::path link = root / "link";
    // The link leads to a folder that was accepted a moment ago, so the refusal can come from
    // nothing but the link.
    fs::create_directory_symlink(open, link);
    EXPECT_FALSE(private_icon_dir(link).ok()) << "a link is not a folder of this user";

    const fs::path file = root / "file";
    std::ofstream(file) << "x";
    EXPECT_FALSE(private_icon_dir(file).ok());

    // A folder of another user: made so when the test runs as root.
    fs::path foreign = "/";
    // An ordinary user can take / as the foreign folder, since root owns it. For root that folder
    // would be its own, so one is handed to another user id instead.
    if (getuid() == 0) {
        foreign = root / "foreign";
        fs::create_directory(foreign);
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    }
    EXPECT_FALSE(private_icon_dir(foreign).ok());
}

TEST_F(TrayIconFileTest, WritesAPngOnlyThisUserReadsAndReplacesAPlantedLink) {
    auto pixbuf = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 4, 4));
    ASSERT_TRUE(pixbuf);
    // gdk_pixbuf_new leaves the pixels uninitialised, so they are given a value before they are
    // encoded.
    gdk_pixbuf_fill(pixbuf.get(), 0x336699ff);
    const fs::path dir = private_icon_dir(root / "icons").path;
    ASSERT_FALSE(dir.empty());

    const fs::path target = root / "elsewhere";
    std::ofstream(target) << "keep";
    // The link takes the very name that the icon will get. A writer that opened the existing path
    // would put the PNG into elsewhere and destroy the word kept there.
    fs::create_symlink(target, dir / "icon.png");

    const PathOrError written = write_icon_png(pixbuf.get(), dir, "icon");
    ASSERT_TRUE(written.ok()) << written.error;
    EXPECT_EQ(fs::path(written.path), dir / "icon.png");
    EXPECT_FALSE(fs::is_symlink(written.path));
    EXPECT_EQ(mode_of(written.path), 0600u);
    std::ifstream kept(target);
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "keep") << "the link's target is left alone";

    // Decoding the file shows that a complete image was written, which the name and mode alone
    // would not.
    auto loaded = adopt(gdk_pixbuf_new_from_file(written.path.c_str(), nullptr));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(gdk_pixbuf_get_width(loaded.get()), 4);

    // The writer does not create its folder: callers get one from private_icon_dir first.
    EXPECT_FALSE(write_icon_png(pixbuf.get(), (root / "no-such-folder").string(), "icon").ok());
}

}  // namespace
}  // namespace ixel::gtk
