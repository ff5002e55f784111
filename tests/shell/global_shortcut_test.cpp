// Runs against a private X server: key grabs, the refusal when another client
// holds the keys, and press/release delivery. The tests fake key presses, so
// they run only when IXEL_TEST_PRIVATE_X=1 says DISPLAY is a throw-away
// server (the ctest entry starts them under xvfb-run), never on a desktop.
#include "shortcut/global_shortcut.hpp"

#include <gtest/gtest.h>
#include <gdk/gdkx.h>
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
    // Maps a window of its own and gives it the keyboard focus, as another
    // application's focused window.
    void focus_own_window() {
        const Window root = DefaultRootWindow(display_);
        window_ = XCreateSimpleWindow(display_, root, 0, 0, 50, 50, 0, 0, 0);
        XSelectInput(display_, window_, KeyPressMask | KeyReleaseMask);
        XMapWindow(display_, window_);
        XSync(display_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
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
    Window window_ = 0;  // freed with the connection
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
        const auto initialised = shortcuts_.initialise();
        ASSERT_TRUE(initialised.ok()) << initialised.error().message;
    }

    OtherClient other_;
    GlobalShortcuts shortcuts_;
};

TEST_F(GlobalShortcutsTest, KeysHeldByAnotherClientAreRefusedAndNothingStaysGrabbed) {
    // The other client holds only the CapsLock variant: the first grabs
    // succeed, the third fails, and the first ones must be given back.
    ASSERT_TRUE(other_.grab_j(ControlMask | ShiftMask | LockMask));
    auto registered = shortcuts_.register_shortcut("Control+Shift+J", [](std::string_view, ShortcutState) {});
    ASSERT_FALSE(registered.ok());
    EXPECT_EQ(registered.error().message,
              "failed to register shortcut Control+Shift+J: the key combination is held by another application");
    EXPECT_FALSE(shortcuts_.is_registered("Control+Shift+J"));
    EXPECT_TRUE(other_.grab_j(ControlMask | ShiftMask)) << "a grab of the failed registration was left behind";
    other_.ungrab_j(ControlMask | ShiftMask);
    other_.ungrab_j(ControlMask | ShiftMask | LockMask);
}

TEST_F(GlobalShortcutsTest, RegistrationHoldsTheKeysUntilUnregistered) {
    const auto registered = shortcuts_.register_shortcut("Ctrl+Shift+J", [](std::string_view, ShortcutState) {});
    ASSERT_TRUE(registered.ok()) << registered.error().message;
    EXPECT_TRUE(shortcuts_.is_registered("Control+Shift+J"));
    EXPECT_TRUE(shortcuts_.is_registered("CommandOrControl+Shift+J"));
    EXPECT_FALSE(shortcuts_.register_shortcut("Control+Shift+J", [](std::string_view, ShortcutState) {}).ok());
    EXPECT_FALSE(other_.grab_j(ControlMask | ShiftMask));
    EXPECT_FALSE(other_.grab_j(ControlMask | ShiftMask | LockMask));

    const auto unregistered = shortcuts_.unregister_shortcut("Control+Shift+J");
    EXPECT_TRUE(unregistered.ok()) << unregistered.error().message;
    EXPECT_FALSE(shortcuts_.is_registered("Control+Shift+J"));
    EXPECT_FALSE(shortcuts_.unregister_shortcut("Control+Shift+J").ok());
    EXPECT_TRUE(other_.grab_j(ControlMask | ShiftMask));
    other_.ungrab_j(ControlMask | ShiftMask);
}

TEST_F(GlobalShortcutsTest, InvalidAcceleratorIsAnError) {
    auto registered = shortcuts_.register_shortcut("Control+Shift", [](std::string_view, ShortcutState) {});
    ASSERT_FALSE(registered.ok());
    const std::string& error = registered.error().message;
    EXPECT_NE(error.find("no key after the modifiers"), std::string::npos) << error;
    EXPECT_FALSE(shortcuts_.is_registered("Control+Shift"));
}

TEST_F(GlobalShortcutsTest, HeldKeyGivesOnePressAndOneRelease) {
    std::vector<ShortcutState> events;
    std::string seen;
    const auto registered = shortcuts_.register_shortcut("Control+Shift+J",
                                                         [&](std::string_view accelerator, ShortcutState state) {
                                                             seen = accelerator;
                                                             events.push_back(state);
                                                         });
    ASSERT_TRUE(registered.ok()) << registered.error().message;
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

// The server may end the grab that a press started before the key comes up
// (XWayland does when the focus moves to or from our window): the release then
// goes to the focused window and never reaches the shortcut. Each later press
// must still count, and the release is reported all the same.
TEST_F(GlobalShortcutsTest, PressAfterAMissedReleaseCounts) {
    std::vector<ShortcutState> events;
    const auto registered = shortcuts_.register_shortcut(
        "Control+Shift+J", [&](std::string_view, ShortcutState state) { events.push_back(state); });
    ASSERT_TRUE(registered.ok()) << registered.error().message;
    other_.focus_own_window();
    Display* ours = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());

    for (int press = 0; press < 3; ++press) {
        other_.key(XK_Control_L, true);
        other_.key(XK_Shift_L, true);
        other_.key(XK_j, true);
        pump_for(std::chrono::milliseconds(60));
        XUngrabKeyboard(ours, CurrentTime);  // the grab ends early
        XSync(ours, False);
        other_.key(XK_j, false);
        other_.key(XK_Shift_L, false);
        other_.key(XK_Control_L, false);
        pump_for(std::chrono::milliseconds(150));
    }
    const std::vector<ShortcutState> pair = {ShortcutState::pressed, ShortcutState::released};
    EXPECT_EQ(events, (std::vector<ShortcutState>{pair[0], pair[1], pair[0], pair[1], pair[0], pair[1]}));
}

TEST_F(GlobalShortcutsTest, RemappedKeyboardMovesTheGrab) {
    int presses = 0;
    const auto registered = shortcuts_.register_shortcut("Control+Shift+J", [&](std::string_view, ShortcutState state) {
        if (state == ShortcutState::pressed) ++presses;
    });
    ASSERT_TRUE(registered.ok()) << registered.error().message;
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
