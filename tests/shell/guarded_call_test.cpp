// Handlers called from GTK, GLib or X dispatch: an exception ends as one
// warning line and goes no further.
#include "glib/guarded_call.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace ixel::gtk {
namespace {

TEST(CallGuarded, RunsTheHandlerAndTurnsAnExceptionIntoOneWarningLine) {
    std::string seen;
    testing::internal::CaptureStderr();
    call_guarded("the test handler", [&](const std::string& text) { seen = text; }, std::string("ran"));
    call_guarded("the tray menu item quit", [] { throw std::runtime_error("the window is gone"); });
    call_guarded("the shortcut handler", [] { throw 42; });
    const std::string warnings = testing::internal::GetCapturedStderr();

    EXPECT_EQ(seen, "ran");
    EXPECT_EQ(warnings,
              "ixel-desktop: warning: the tray menu item quit failed: the window is gone\n"
              "ixel-desktop: warning: the shortcut handler failed: an exception that is no std::exception\n");
}

}  // namespace
}  // namespace ixel::gtk
