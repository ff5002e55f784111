// Runs against a private X server: key grabs, the refusal when another client
// holds the keys, and press/release delivery. The tests fake key presses, so
// they run only when IXEL_TEST_PRIVATE_X=1 says DISPLAY is a throw-away
// server (the ctest entry starts them under xvfb-run), never on a desktop.
#include "shortcut/global_shortcut.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <thread>
#include <vector>

// After GoogleTest: Xlib's macros (None, Bool, ...) break its templates.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace ixel::gtk {
namespace {

// A second X client, as another application would be.
class OtherClient {
public:
    OtherClient() : display_(XOpenDisplay(nullptr)) {}
    ~OtherClient() {
        if (display_) XCloseDisplay(display_);
    }
    explicit operator bool() const { return display_ != nullptr; }
    Display* get() const { return display_; }

    // Grabs J (or another key) with the given modifiers on the root window;
    // true when granted.
    bool grab_j(unsigned modifiers) { return grab_j_on(XKeysymToKeycode(display_, XK_j), modifiers); }
    bool grab_j_on(KeyCode code, unsigned modifiers) {
        last_error_ = 0;
        XErrorHandler previous = XSetErrorHandler(&OtherClient::record);
        XGrabKey(display_, code, modifiers, DefaultRootWindow(display_), False, GrabModeAsync, GrabModeAsync);
        XSync(display_, False);
        XSetErrorHandler(previous);
        return last_error_ == 0;
    }
    void ungrab_j(unsigned modifiers) { ungrab_j_on(XKeysymToKeycode(display_, XK_j), modifiers); }
    void ungrab_j_on(KeyCode code, unsigned modifiers) {
        XUngrabKey(display_, code, modifiers, DefaultRootWindow(display_));
        XSync(display_, False);
    }
    void key(KeySym keysym, bool down) { keycode(XKeysymToKeycode(display_, keysym), down); }
    void keycode(KeyCode code, bool down) {
        XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
        XSync(display_, False);
    }
    // Makes `code` produce `keysym` alone (NoSymbol: nothing).
    void map_key(KeyCode code, KeySym keysym) {
        KeySym symbols[] = {keysym, keysym};
        XChangeKeyboardMapping(display_, code, 2, symbols, 1);
        XSync(display_, False);
    }
    // A key that produces nothing in the current mapping, or 0.
    KeyCode unused_key() {
        int min_keycode = 0;
        int max_keycode = 0;
        XDisplayKeycodes(display_, &min_keycode, &max_keycode);
        int per_keycode = 0;
        KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(min_keycode), max_keycode - min_keycode + 1,
                                          &per_keycode);
        KeyCode found = 0;
        for (int code = max_keycode; code >= min_keycode && found == 0 && map; --code) {
            bool empty = true;
            for (int column = 0; column < per_keycode; ++column) {
                empty = empty && map[(code - min_keycode) * per_keycode + column] == NoSymbol;
            }
            if (empty) found = static_cast<KeyCode>(code);
        }
        if (map) XFree(map);
        return found;
    }

private:
    static int record(Display*, XErrorEvent* error) {
        last_error_ = error->error_code;
        return 0;
    }
    static inline int last_error_ = 0;
    Display* display_;
};

void pump_for(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class GlobalShortcutsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (g_strcmp0(g_getenv("IXEL_TEST_PRIVATE_X"), "1") != 0) GTEST_SKIP() << "needs IXEL_TEST_PRIVATE_X=1";
        if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "cannot open the X display";
        ASSERT_TRUE(other_) << "cannot open a second X connection";
        ASSERT_EQ(shortcuts_.initialise(), std::nullopt);
    }

    OtherClient other_;
    GlobalShortcuts shortcuts_;
};

TEST_F(GlobalShortcutsTest, KeysHeldByAnotherClientAreRefusedAndNothingStaysGrabbed) {
    // The other client holds only the CapsLock variant: the first grabs
    // succeed, the third fails, and the first ones must be given back.
    ASSERT_TRUE(other_.grab_j(ControlMask | ShiftMask | LockMask));
    auto error = shortcuts_.register_shortcut("Control+Shift+J", [](std::string_view, ShortcutState) {});
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, "failed to register shortcut Control+Shift+J: the key combination is held by another application");
    EXPECT_FALSE(shortcuts_.is_registered("Control+Shift+J"));
    EXPECT_TRUE(other_.grab_j(ControlMask | ShiftMask)) << "a grab of the failed registration was left behind";
    other_.ungrab_j(ControlMask | ShiftMask);
    other_.ungrab_j(ControlMask | ShiftMask | LockMask);
}

TEST_F(GlobalShortcutsTest, RegistrationHoldsTheKeysUntilUnregistered) {
    ASSERT_EQ(shortcuts_.register_shortcut("Ctrl+Shift+J", [](std::string_view, ShortcutState) {}), std::nullopt);
    EXPECT_TRUE(shortcuts_.is_registered("Control+Shift+J"));
    EXPECT_TRUE(shortcuts_.is_registered("CommandOrControl+Shift+J"));
    EXPECT_NE(shortcuts_.register_shortcut("Control+Shift+J", [](std::string_view, ShortcutState) {}), std::nullopt);
    EXPECT_FALSE(other_.grab_j(ControlMask | ShiftMask));
    EXPECT_FALSE(other_.grab_j(ControlMask | ShiftMask | LockMask));

    EXPECT_EQ(shortcuts_.unregister_shortcut("Control+Shift+J"), std::nullopt);
    EXPECT_FALSE(shortcuts_.is_registered("Control+Shift+J"));
    EXPECT_NE(shortcuts_.unregister_shortcut("Control+Shift+J"), std::nullopt);
    EXPECT_TRUE(other_.grab_j(ControlMask | ShiftMask));
    other_.ungrab_j(ControlMask | ShiftMask);
}

TEST_F(GlobalShortcutsTest, InvalidAcceleratorIsAnError) {
    auto error = shortcuts_.register_shortcut("Control+Shift", [](std::string_view, ShortcutState) {});
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("no key after the modifiers"), std::string::npos) << *error;
    EXPECT_FALSE(shortcuts_.is_registered("Control+Shift"));
}

TEST_F(GlobalShortcutsTest, HeldKeyGivesOnePressAndOneRelease) {
    std::vector<ShortcutState> events;
    std::string seen;
    ASSERT_EQ(shortcuts_.register_shortcut("Control+Shift+J",
                                           [&](std::string_view accelerator, ShortcutState state) {
                                               seen = accelerator;
                                               events.push_back(state);
                                           }),
              std::nullopt);
    other_.key(XK_Control_L, true);
    other_.key(XK_Shift_L, true);
    other_.key(XK_j, true);
    pump_for(std::chrono::milliseconds(900));  // long enough for the server's auto-repeat
    // Modifiers first, as many tools do: the release still belongs to the shortcut.
    other_.key(XK_Shift_L, false);
    other_.key(XK_Control_L, false);
    other_.key(XK_j, false);
    pump_for(std::chrono::milliseconds(200));

    EXPECT_EQ(events, (std::vector<ShortcutState>{ShortcutState::pressed, ShortcutState::released}));
    EXPECT_EQ(seen, "Control+Shift+J");

    events.clear();
    other_.key(XK_j, true);  // J without the modifiers is not the shortcut
    other_.key(XK_j, false);
    pump_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(events.empty());
}

TEST_F(GlobalShortcutsTest, RemappedKeyboardMovesTheGrab) {
    int presses = 0;
    ASSERT_EQ(shortcuts_.register_shortcut("Control+Shift+J",
                                           [&](std::string_view, ShortcutState state) {
                                               if (state == ShortcutState::pressed) ++presses;
                                           }),
              std::nullopt);
    const KeyCode old_key = XKeysymToKeycode(other_.get(), XK_j);
    const KeyCode new_key = other_.unused_key();
    ASSERT_NE(new_key, 0) << "no spare key in the server's keyboard mapping";

    // J moves to another key, as a layout switch would do.
    other_.map_key(new_key, XK_j);
    other_.map_key(old_key, NoSymbol);
    pump_for(std::chrono::milliseconds(300));

    other_.key(XK_Control_L, true);
    other_.key(XK_Shift_L, true);
    other_.keycode(new_key, true);
    other_.keycode(new_key, false);
    other_.key(XK_Shift_L, false);
    other_.key(XK_Control_L, false);
    pump_for(std::chrono::milliseconds(200));
    EXPECT_EQ(presses, 1) << "the key that now produces J is not the shortcut";
    EXPECT_TRUE(other_.grab_j_on(old_key, ControlMask | ShiftMask)) << "the old key is still grabbed";
    other_.ungrab_j_on(old_key, ControlMask | ShiftMask);

    other_.map_key(old_key, XK_j);
    other_.map_key(new_key, NoSymbol);
    pump_for(std::chrono::milliseconds(300));
}

}  // namespace
}  // namespace ixel::gtk
