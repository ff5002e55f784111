/*
 * Checks how a program argument is quoted for the Exec key, from two sides. One table pairs raw
 * arguments with the exact text expected from desktop_exec_argument. The same arguments then go
 * through desktop_exec_line and launcher_argv, which decodes the line with GLib, and must come
 * back unchanged. A new row in the table therefore serves both tests.
 */
#include "desktop/desktop_entry.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>

namespace ixel::gtk {
namespace {

struct QuoteCase {
    const char* argument;
    const char* exec;  // the Exec value before the key file's string escaping
};

// Spaces, quotes and shell characters force double quotes; a percent sign is doubled but forces
// none, so /tmp/100% stays bare.
const QuoteCase kQuoteCases[] = {
    {"/usr/bin/ixel-desktop", "/usr/bin/ixel-desktop"},
    {"/opt/ixel=1,2:x+y@z", "/opt/ixel=1,2:x+y@z"},
    {"/home/me/My Apps/ixel", "\"/home/me/My Apps/ixel\""},
    {"/tmp/a\"b", "\"/tmp/a\\\"b\""},
    {"/tmp/a`b", "\"/tmp/a\\`b\""},
    {"/tmp/$HOME", "\"/tmp/\\$HOME\""},
    {"/tmp/back\\slash", "\"/tmp/back\\\\slash\""},
    {"/tmp/it's", "\"/tmp/it's\""},
    {"/tmp/a;b&c|d", "\"/tmp/a;b&c|d\""},
    {"/tmp/~x*?#()<>", "\"/tmp/~x*?#()<>\""},
    {"/tmp/tab\there", "\"/tmp/tab\there\""},
    {"/tmp/new\nline", "\"/tmp/new\nline\""},
    {"/tmp/100%", "/tmp/100%%"},
    {"/tmp/100% sure", "\"/tmp/100%% sure\""},
    {"/tmp/%u", "/tmp/%%u"},
    {"", "\"\""},
};

TEST(DesktopExecArgument, QuotesByTheExecKeyRules) {
    for (const QuoteCase& c : kQuoteCases) {
        EXPECT_EQ(desktop_exec_argument(c.argument), c.exec) << c.argument;
    }
}

// What a launcher does with the Exec line: read the key file's string value,
// turn "%%" into "%", and split the result by the shell-like quoting rules.
std::vector<std::string> launcher_argv(const std::string& exec) {
    GKeyFile* file = g_key_file_new();
    g_key_file_set_string(file, "Desktop Entry", "Exec", exec.c_str());
    gchar* data = g_key_file_to_data(file, nullptr, nullptr);
    // Writing the file out and loading it again applies the string escaping on the way out and
    // undoes it on reading.
    g_key_file_free(file);
    file = g_key_file_new();
    EXPECT_TRUE(g_key_file_load_from_data(file, data, static_cast<gsize>(-1), G_KEY_FILE_NONE, nullptr));
    g_free(data);
    gchar* read = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
    g_key_file_free(file);
    std::string expanded;
    for (const char* p = read; p && *p; ++p) {
        expanded += *p;
        // Skips the second sign of a pair, so 100%% gives 100%; a single % is kept.
        if (p[0] == '%' && p[1] == '%') ++p;
    }
    g_free(read);
    gchar** argv = nullptr;
    std::vector<std::string> out;
    // On a parse error the result stays empty and the caller's comparison fails.
    if (g_shell_parse_argv(expanded.c_str(), nullptr, &argv, nullptr)) {
        for (gchar** a = argv; *a; ++a) out.emplace_back(*a);
        g_strfreev(argv);
    }
    return out;
}

TEST(DesktopExecLine, LauncherGetsTheOriginalArgumentsBack) {
    for (const QuoteCase& c : kQuoteCases) {
        if (*c.argument == '\0') continue;  // g_shell_parse_argv drops an empty line
        const std::vector<std::string> arguments{c.argument, "--flag", "two words"};
        EXPECT_EQ(launcher_argv(desktop_exec_line(arguments)), arguments) << c.argument;
    }
}

}  // namespace
}  // namespace ixel::gtk
