// The GlobalShortcuts portal client's decisions, the session kind and the
// merging of presses that arrive by both paths; no bus or display.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "shortcut/desktop_session.hpp"
#include "shortcut/press_merger.hpp"
#include "shortcut/portal_protocol.hpp"

namespace ixel::gtk::portal {
namespace {

// The bus name reappears in object paths without its colon and with the dot as an underscore:
// :1.42 becomes 1_42.
constexpr const char* kUnique = ":1.42";
constexpr const char* kSession = "/org/freedesktop/portal/desktop/session/1_42/ixel_2";

// With this binding start() goes straight to CreateSessionCall; a test that wants the registration
// step first sets app_id on a copy.
ShortcutBinding binding() { return {"toggle-panel", "Show or hide the Ixel panel", "CTRL+SHIFT+j", "Ctrl+Shift+J", ""}; }

ResponseResults created(std::string handle = kSession) { return {handle, std::nullopt}; }

// Puts a foreign shortcut ahead of the wanted one, so a client that took the first entry instead
// of searching by id would report F1.
ResponseResults bound(std::string id, std::string trigger) {
    return {std::nullopt, std::vector<BoundShortcut>{{"other", "F1"}, {std::move(id), std::move(trigger)}}};
}

// A client whose session is created and whose bind request is pending.
struct Binding {
    ShortcutClient client{kUnique, binding(), "ixel"};
    BindShortcutsCall call;

    // Walks the client through its first two steps. std::get throws if a step yields another kind
    // of call, so a broken start shows up here and not as a puzzling failure later. Response code
    // 0 means success.
    Binding() {
        const auto create = std::get<CreateSessionCall>(client.start());
        call = std::get<BindShortcutsCall>(client.response(create.request, 0, created()));
    }
};

TEST(PortalProtocolTest, CreatesTheSessionThenBindsTheShortcutAndTakesItsPresses) {
    ShortcutClient client(kUnique, binding(), "ixel");
    const auto create = std::get<CreateSessionCall>(client.start());
    // Tokens are the prefix plus a running number: 1 for the create request, 2 for the session, 3
    // for the bind request checked below. The request path is known before the call is sent, so a
    // Response can be matched to it.
    EXPECT_EQ(create.handle_token, "ixel_1");
    EXPECT_EQ(create.session_handle_token, "ixel_2");
    EXPECT_EQ(create.request, "/org/freedesktop/portal/desktop/request/1_42/ixel_1");
    EXPECT_EQ(client.stage(), ShortcutClient::Stage::creating_session);

    // A Response to some other request changes nothing.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(
        client.response("/org/freedesktop/portal/desktop/request/1_42/other", 0, created())));
    const NextCall next = client.response(create.request, 0, created());
    const auto* bind = std::get_if<BindShortcutsCall>(&next);
    // Stops the test before the pointer is used; a null here means the client answered with some
    // other next call.
    ASSERT_NE(bind, nullptr);
    EXPECT_EQ(bind->session_handle, kSession);
    EXPECT_EQ(bind->request, "/org/freedesktop/portal/desktop/request/1_42/ixel_3");
    EXPECT_FALSE(client.activated(kSession, "toggle-panel")) << "not bound yet";

    client.response(bind->request, 0, bound("toggle-panel", "Super+Alt+I"));
    EXPECT_EQ(client.stage(), ShortcutClient::Stage::bound);
    EXPECT_EQ(client.trigger_description(), "Super+Alt+I");
    // A press counts when both the session handle and the shortcut id match; the next two lines
    // break one of them at a time.
    EXPECT_TRUE(client.activated(kSession, "toggle-panel"));
    EXPECT_FALSE(client.activated(kSession, "other"));
    EXPECT_FALSE(client.activated("/org/freedesktop/portal/desktop/session/1_7/x", "toggle-panel"));
    EXPECT_EQ(client.take_warning(), std::nullopt);

    // Returns the new description when the list holds our shortcut and nothing otherwise. The
    // change to the foreign F2 must leave the stored Ctrl+Alt+K in place, as the last line checks.
    EXPECT_EQ(client.shortcuts_changed(kSession, {{"toggle-panel", "Ctrl+Alt+K"}}), "Ctrl+Alt+K");
    EXPECT_EQ(client.shortcuts_changed(kSession, {{"other", "F2"}}), std::nullopt);
    EXPECT_EQ(client.trigger_description(), "Ctrl+Alt+K");
}

TEST(PortalProtocolTest, RegistersTheAppIdBeforeTheSessionWhenItHasOne) {
    ShortcutBinding named = binding();
    named.app_id = "com.velmor.ixel.desktop";
    ShortcutClient client(kUnique, named, "ixel");
    const NextCall first = client.start();
    ASSERT_TRUE(std::holds_alternative<RegisterCall>(first));
    EXPECT_EQ(std::get<RegisterCall>(first).app_id, "com.velmor.ixel.desktop");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(client.start())) << "started once";
    const NextCall second = client.registered();
    ASSERT_TRUE(std::holds_alternative<CreateSessionCall>(second));
    // Registration uses up no token, so the create request still ends in ixel_1.
    EXPECT_EQ(std::get<CreateSessionCall>(second).request, "/org/freedesktop/portal/desktop/request/1_42/ixel_1");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(client.registered()));
}

TEST(PortalProtocolTest, FollowsARequestHandleOtherThanTheExpectedOne) {
    ShortcutClient client(kUnique, binding(), "ixel");
    const auto create = std::get<CreateSessionCall>(client.start());
    const std::string returned = "/org/freedesktop/portal/desktop/request/1_42/legacy";
    // Swaps the path the client waits on. From here a Response on the predicted path is ignored,
    // and the one on the returned path moves the client on to the bind.
    client.request_handle(create.request, returned);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(client.response(create.request, 0, created())));
    EXPECT_TRUE(std::holds_alternative<BindShortcutsCall>(client.response(returned, 0, created())));
    // A late reply of the first call must not move the bind's request.
    client.request_handle(create.request, returned);
    EXPECT_EQ(client.stage(), ShortcutClient::Stage::binding);
}

struct FailureCase {
    const char* name;
    // Takes the Binding by reference because the create cases replace its client with a new one
    // that has not got past session creation.
    std::function<void(Binding&)> fail;  // from a pending bind (or earlier)
    const char* reason;
};

TEST(PortalProtocolTest, EachFailureEndsTheClientWithOneWarning) {
    const auto create_error = [](const char* error) {
        // Captures the error by value, since the returned function runs after the parameter of the
        // outer lambda is gone.
        return [error](Binding& b) {
            b.client = ShortcutClient(kUnique, binding(), "ixel");
            const auto create = std::get<CreateSessionCall>(b.client.start());
            b.client.call_failed(create.request, error, "the message");
        };
    };
    // Builds a failure from a non-zero response code: in the table 1 reads as cancelled by the
    // user, while 2 is reported as a refusal with the number in the text.
    const auto create_response = [](std::uint32_t code) {
        return [code](Binding& b) {
            b.client = ShortcutClient(kUnique, binding(), "ixel");
            b.client.response(std::get<CreateSessionCall>(b.client.start()).request, code, {});
        };
    };
    // The first two rows share one reason, as an unknown service and a failed start both leave no
    // portal to talk to. Errors without a reason of their own quote the message, not the D-Bus
    // error name.
    const FailureCase cases[] = {
        {"no portal", create_error("org.freedesktop.DBus.Error.ServiceUnknown"),
         "no desktop portal (org.freedesktop.portal.Desktop) is on the session bus"},
        {"portal fails to start", create_error("org.freedesktop.DBus.Error.Spawn.ChildExited"),
         "no desktop portal (org.freedesktop.portal.Desktop) is on the session bus"},
        {"no interface", create_error("org.freedesktop.DBus.Error.UnknownMethod"),
         "the desktop portal has no GlobalShortcuts interface"},
        {"other error", create_error("org.example.Error.Odd"),
         "the portal's CreateSession call failed (the message)"},
        {"session cancelled", create_response(1), "the user cancelled the desktop's shortcut dialog"},
        {"session refused", create_response(2), "the desktop refused the shortcut session (response 2)"},
        {"bind cancelled", [](Binding& b) { b.client.response(b.call.request, 1, {}); },
         "the user cancelled the desktop's shortcut dialog"},
        {"bind refused", [](Binding& b) { b.client.response(b.call.request, 2, {}); },
         "the desktop refused to bind the shortcut (response 2)"},
        {"bind error", [](Binding& b) { b.client.call_failed(b.call.request, "", "timed out"); },
         "the portal's BindShortcuts call failed (timed out)"},
        {"bound without ours", [](Binding& b) { b.client.response(b.call.request, 0, bound("else", "F3")); },
         "the desktop bound no keys to the shortcut"},
        {"session closed", [](Binding& b) {
             b.client.response(b.call.request, 0, bound("toggle-panel", ""));
             // Here the end comes from the session's closing, not from the answer to a request.
             b.client.closed(kSession);
         },
         "the desktop closed the shortcut session"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh client for each row, so an ended one cannot affect the next.
        Binding b;
        c.fail(b);
        EXPECT_EQ(b.client.stage(), ShortcutClient::Stage::ended);
        // Taking the warning also clears it, which is why the second call gives nothing.
        EXPECT_EQ(b.client.take_warning(), warning_text(c.reason, "Ctrl+Shift+J"));
        EXPECT_EQ(b.client.take_warning(), std::nullopt) << "warned once";
        // Late signals must not revive an ended client: neither a closed session nor a successful
        // bind may add a warning or let a press through.
        b.client.closed(kSession);
        b.client.response(b.call.request, 0, bound("toggle-panel", "F4"));
        EXPECT_EQ(b.client.take_warning(), std::nullopt) << "nothing after the end";
        EXPECT_FALSE(b.client.activated(kSession, "toggle-panel"));
    }
}

TEST(PortalProtocolTest, WarningNamesWhatFailedAndWhatStillWorks) {
    const std::string text = warning_text("the desktop refused to bind the shortcut", "Ctrl+Shift+J");
    EXPECT_NE(text.find("Ctrl+Shift+J is not bound through the desktop's GlobalShortcuts portal: the desktop refused"),
              std::string::npos);
    EXPECT_NE(text.find("still works through the X11 key grab"), std::string::npos);
    // Said on desktops without a tray too: only what works everywhere is named.
    EXPECT_NE(text.find("the bubble and the launcher's actions still show and hide the panel"), std::string::npos);
    // Here npos is the wanted result: the word must be absent.
    EXPECT_EQ(text.find("tray"), std::string::npos) << text;
}

TEST(PortalProtocolTest, TriggerAndRequestPathNotation) {
    const auto trigger = [](const char* text) {
        return preferred_trigger(parse_accelerator(text).value());
    };
    // Modifiers come out in a fixed order whatever the input order: Super+Alt+F5 gives ALT before
    // LOGO, the portal's name for Super. Letters turn to lower case, and Space becomes the keysym
    // name space.
    EXPECT_EQ(trigger("Control+Shift+J"), "CTRL+SHIFT+j");
    EXPECT_EQ(trigger("Super+Alt+F5"), "ALT+LOGO+F5");
    EXPECT_EQ(trigger("Ctrl+Space"), "CTRL+space");
    EXPECT_EQ(request_path(":1.42", "t_1"), "/org/freedesktop/portal/desktop/request/1_42/t_1");
}

}  // namespace
}  // namespace ixel::gtk::portal

namespace ixel::gtk {
namespace {

TEST(DesktopSessionTest, WaylandSessionByEitherVariable) {
    // Either variable is enough, and a Wayland display name outweighs a session type of x11.
    EXPECT_TRUE(is_wayland_session("wayland-0", nullptr));
    EXPECT_TRUE(is_wayland_session(nullptr, "wayland"));
    EXPECT_TRUE(is_wayland_session("wayland-0", "x11"));
    EXPECT_FALSE(is_wayland_session("", "x11"));
    EXPECT_FALSE(is_wayland_session(nullptr, nullptr));
    EXPECT_FALSE(is_wayland_session(nullptr, "tty"));
}

TEST(PressMergerTest, OnePressByBothPathsCountsOnce) {
    using namespace std::chrono_literals;
    // Times are passed in rather than read from the clock, so the test needs no sleeping and gives
    // the same result on a slow machine.
    const PressMerger::Clock::time_point t0{};
    // Presses pair across different paths within 400 ms. The last press below, at 2 s, comes 900
    // ms after the portal's at 1.1 s and so counts as new.
    PressMerger merger(400ms);
    EXPECT_TRUE(merger.accept(PressPath::x11_grab, t0));
    EXPECT_FALSE(merger.accept(PressPath::portal, t0 + 50ms)) << "the portal's copy of the same press";
    // The grab's press at 0 ms was used up by the copy at 50 ms, so this one is new. It then waits
    // for its own copy, which the grab delivers at 120 ms.
    EXPECT_TRUE(merger.accept(PressPath::portal, t0 + 100ms)) << "a copy pairs once";
    EXPECT_FALSE(merger.accept(PressPath::x11_grab, t0 + 120ms)) << "copies may come in either order";

    // Quick presses by one path are all kept.
    EXPECT_TRUE(merger.accept(PressPath::portal, t0 + 1s));
    // Only 100 ms after the last, but by the same path, so it is a second press and not a copy.
    EXPECT_TRUE(merger.accept(PressPath::portal, t0 + 1s + 100ms));
    // The other path outside the window is a new press.
    EXPECT_TRUE(merger.accept(PressPath::x11_grab, t0 + 2s));
}

}  // namespace
}  // namespace ixel::gtk
