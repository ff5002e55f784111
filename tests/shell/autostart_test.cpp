/*
 * Tests switching the program's start at login on and off through a desktop entry, using real
 * files. A global environment points the configuration folder at a new temporary one before the
 * tests run, and the fixture clears the autostart folder inside it around each test. A test puts
 * an entry in place by hand or with enable(), then looks at the answer of is_enabled(), at the
 * file's keys or at the folder. That answer has three values: on, off, and an empty optional when
 * the entry cannot be judged.
 */
#include "desktop/autostart.hpp"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ixel::gtk {
namespace {

namespace fs = std::filesystem;

// GLib reads XDG_CONFIG_HOME once per process, so the whole test program
// shares one temporary configuration folder, set before any test runs.
class ConfigHome : public ::testing::Environment {
public:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/ixel-autostart-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        // Besides checking the folder, this call makes GLib remember it, so later lookups in the
        // process give the temporary folder.
        ASSERT_EQ(fs::path(g_get_user_config_dir()), dir_) << "GLib read XDG_CONFIG_HOME before the tests ran";
    }
    void TearDown() override { fs::remove_all(dir_); }
    static const fs::path& dir() { return dir_; }

private:
    static inline fs::path dir_;
};

// The initializer runs before main, early enough for GoogleTest to set the environment up first.
// GoogleTest owns the object and deletes it.
[[maybe_unused]] const auto* const kConfigHome = ::testing::AddGlobalTestEnvironment(new ConfigHome);

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces what the file held. The stream is a temporary, closed at the end of its statement, so
// the text is in the file when this returns.
void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override { fs::remove_all(autostart_dir()); }
    void TearDown() override {
        // Cleanup passes an error code so that a missing folder does not throw. Owner permissions
        // come back first, since a folder without them could not be emptied.
        std::error_code ignored;
        fs::permissions(autostart_dir(), fs::perms::owner_all, ignored);
        fs::remove_all(autostart_dir(), ignored);
        fs::remove(autostart_dir(), ignored);
    }
    static fs::path autostart_dir() { return ConfigHome::dir() / "autostart"; }

    // The space in the path is deliberate test data: it makes the quoting of the Exec value
    // visible.
    Autostart autostart_{"Ixel", "/opt/Ixel Desktop/ixel-desktop"};
};

TEST_F(AutostartTest, EntryLivesInTheUserAutostartFolder) {
    EXPECT_EQ(fs::path(autostart_.entry_path()), autostart_dir() / "Ixel.desktop");
}

TEST_F(AutostartTest, MissingEntryIsNotEnabled) {
    EXPECT_EQ(autostart_.is_enabled(), false);
}

TEST_F(AutostartTest, EnableWritesAnEntryThatStartsTheProgram) {
    ASSERT_TRUE(autostart_.enable());
    EXPECT_EQ(autostart_.is_enabled(), true);

    const fs::path entry = autostart_dir() / "Ixel.desktop";
    GKeyFile* file = g_key_file_new();
    ASSERT_TRUE(g_key_file_load_from_file(file, entry.c_str(), G_KEY_FILE_NONE, nullptr));
    // An absent key reads as "<missing>", which keeps it apart from a key with an empty value.
    auto get = [file](const char* key) {
        gchar* value = g_key_file_get_string(file, "Desktop Entry", key, nullptr);
        std::string out = value ? value : "<missing>";
        g_free(value);
        return out;
    };
    EXPECT_EQ(get("Type"), "Application");
    EXPECT_EQ(get("Name"), "Ixel");
    EXPECT_EQ(get("Exec"), "\"/opt/Ixel Desktop/ixel-desktop\"");
    EXPECT_EQ(get("X-GNOME-Autostart-enabled"), "true");
    EXPECT_FALSE(g_key_file_has_key(file, "Desktop Entry", "Hidden", nullptr));
    g_key_file_free(file);

    struct stat info {};
    ASSERT_EQ(stat(autostart_dir().c_str(), &info), 0);
    // SetUp removed the folder, so enable() created it. The mask drops the file type bits and
    // leaves the permissions, which must give access to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

struct EntryCase {
    const char* name;
    const char* contents;
    std::optional<bool> enabled;
};

TEST_F(AutostartTest, ReadsWhetherAnExistingEntryIsSwitchedOn) {
    // An entry with its main group counts as on unless a readable key switches it off, so
    // "Hidden=maybe" changes nothing. Without that group the answer is off, and text that does not
    // parse gives no answer.
    const EntryCase cases[] = {
        {"plain entry", "[Desktop Entry]\nType=Application\nName=Ixel\nExec=/x\n", true},
        {"enabled key true", "[Desktop Entry]\nExec=/x\nX-GNOME-Autostart-enabled=true\n", true},
        {"switched off", "[Desktop Entry]\nExec=/x\nX-GNOME-Autostart-enabled=false\n", false},
        {"hidden", "[Desktop Entry]\nExec=/x\nHidden=true\n", false},
        {"hidden false", "[Desktop Entry]\nExec=/x\nHidden=false\n", true},
        {"malformed boolean ignored", "[Desktop Entry]\nExec=/x\nHidden=maybe\n", true},
        {"empty file", "", false},
        {"other group only", "[Something Else]\nExec=/x\n", false},
        {"not a key file", "this is not an entry\n", std::nullopt},
    };
    for (const EntryCase& c : cases) {
        // All cases overwrite the same path and ask the same object, so is_enabled() has to read
        // the file anew at each call.
        write_file(autostart_dir() / "Ixel.desktop", c.contents);
        EXPECT_EQ(autostart_.is_enabled(), c.enabled) << c.name;
    }
}

TEST_F(AutostartTest, EnableSwitchesAnEntryTurnedOffOutsideBackOn) {
    write_file(autostart_dir() / "Ixel.desktop",
               "[Desktop Entry]\nType=Application\nName=Ixel\nExec=/x\nHidden=true\nX-GNOME-Autostart-enabled=false\n");
    ASSERT_EQ(autostart_.is_enabled(), false);
    ASSERT_TRUE(autostart_.enable());
    EXPECT_EQ(autostart_.is_enabled(), true);
    // Setting the enabled key to true would not be enough, because a remaining Hidden=true also
    // switches an entry off.
    EXPECT_EQ(read_file(autostart_dir() / "Ixel.desktop").find("Hidden"), std::string::npos);
}

TEST_F(AutostartTest, DisableRemovesTheEntryAndIsRepeatable) {
    ASSERT_TRUE(autostart_.enable());
    EXPECT_TRUE(autostart_.disable());
    EXPECT_FALSE(fs::exists(autostart_dir() / "Ixel.desktop"));
    EXPECT_EQ(autostart_.is_enabled(), false);
    // Nothing is left to remove the second time, and that counts as success: the result says the
    // entry is gone, not that it was deleted now.
    EXPECT_TRUE(autostart_.disable());
}

TEST_F(AutostartTest, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
    const fs::path elsewhere = ConfigHome::dir() / "elsewhere.txt";
    write_file(elsewhere, "untouched");
    fs::create_directories(autostart_dir());
    fs::create_symlink(elsewhere, autostart_dir() / "Ixel.desktop");
    ASSERT_TRUE(autostart_.enable());
    EXPECT_FALSE(fs::is_symlink(autostart_dir() / "Ixel.desktop"));
    EXPECT_EQ(read_file(elsewhere), "untouched");
    // This file lies beside the autostart folder, where the fixture's cleanup does not reach.
    fs::remove(elsewhere);
}

// Failures are reported as values; nothing throws or crashes. (Permission
// bits do not stop root, so the folder is blocked by things in the way.)
TEST_F(AutostartTest, BlockedFolderOrEntryFailsQuietly) {
    // With a plain file in the folder's place no entry can exist below it, so "off" is a definite
    // answer and disable() has nothing to do, while enable() has nowhere to write.
    write_file(autostart_dir(), "a file where the folder should be");
    EXPECT_EQ(autostart_.is_enabled(), false);
    EXPECT_FALSE(autostart_.enable());
    EXPECT_TRUE(autostart_.disable());
    fs::remove(autostart_dir());

    // Here something does exist at the entry's path, but it is a folder: its state cannot be read,
    // and it can be neither replaced nor removed as a file.
    fs::create_directories(autostart_dir() / "Ixel.desktop");
    EXPECT_EQ(autostart_.is_enabled(), std::nullopt);
    EXPECT_FALSE(autostart_.enable());
    EXPECT_FALSE(autostart_.disable());
}

TEST_F(AutostartTest, RefusesNamesThatLeaveTheFolder) {
    for (const char* name : {"", ".", "..", "../Ixel", "a/b"}) {
        Autostart bad(name, "/usr/bin/ixel-desktop");
        EXPECT_EQ(bad.is_enabled(), std::nullopt) << name;
        EXPECT_FALSE(bad.enable()) << name;
        EXPECT_FALSE(bad.disable()) << name;
    }
    // "../Ixel" joined to the autostart folder would have landed on exactly this path.
    EXPECT_FALSE(fs::exists(ConfigHome::dir() / "Ixel.desktop"));
}

TEST(OwnExecutablePath, IsTheRunningTestProgram) {
    auto path = own_executable_path();
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(fs::path(*path).is_absolute());
    // Compares the identity of the files rather than their names, so the link in /proc matches the
    // real path.
    EXPECT_TRUE(fs::equivalent(*path, "/proc/self/exe"));
}

}  // namespace
}  // namespace ixel::gtk
