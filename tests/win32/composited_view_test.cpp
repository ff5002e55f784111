// A see-through window's page view composited into its window, through the
// fake runtime DLL and a fake window composition: the view draws into the
// window's visual, the window's mouse messages reach the engine as its
// mouse input (kind, keys, wheel or X button, point in the view) and its
// cursor shows; after teardown nothing is forwarded or held. Without the
// engine's composition controllers there is no compositor. The tests run
// without a display: the window is a message-only one.
#include <gtest/gtest.h>

#include <windowsx.h>

#include <string>

#include "desktop/window_page.hpp"
#include "page_view_engine.hpp"

namespace ixel::win32 {
namespace {

using namespace webview2;

// The window's root visual as the view sees it: an object it must hold
// while it draws and give back.
struct Visual final : IUnknown {
    ULONG references = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = IsEqualIID(iid, IID_IUnknown) ? this : nullptr;
        if (*out == nullptr) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
};

struct Window {
    UniqueWindow handle{CreateWindowExW(0, L"STATIC", L"bubble", WS_CHILD, 100, 50, 320, 200, HWND_MESSAGE,
                                        nullptr, nullptr, nullptr)};
};

TEST(CompositedView, DrawsIntoTheWindowsVisualAndTakesItsMouse) {
    Engine engine;
    ASSERT_TRUE(engine.environment);
    engine.fake.export_of<void (*)(bool)>("fake_view_offer_composition")(true);
    const Window window;
    ASSERT_NE(window.handle.get(), nullptr) << GetLastError();
    const FakeViewRecord& record = *engine.fake.view;
    Visual visual;
    int commits = 0;
    const ComposeWindow compose = [&](HWND target) -> Result<WindowComposition> {
        EXPECT_EQ(target, window.handle.get());
        visual.AddRef();
        return WindowComposition{ComRef<IUnknown>(&visual), [&commits] { ++commits; }};
    };
    Heard heard;
    {
        PageView view(*engine.environment, {window.handle.get(), "ixel://localhost/bubble.html", true, {}, compose},
                      heard.ready());
        pump_until([&] { return heard.outcome.has_value(); });
        ASSERT_TRUE(heard.outcome);
        ASSERT_TRUE(*heard.outcome) << heard.outcome->error().message;
        EXPECT_TRUE(record.composited);
        EXPECT_EQ(record.root_visual, &visual);
        EXPECT_EQ(commits, 1);
        EXPECT_TRUE(record.background_set);
        EXPECT_EQ(record.background[0], 0) << "clear: alpha 0";
        EXPECT_EQ(narrow(record.navigated), "ixel://localhost/bubble.html");
        EXPECT_EQ(record.bounds.right, 320);

        // Each message as the engine hears it; the wheel's point comes on
        // the screen (the window's client area starts at 100, 50).
        struct Case {
            UINT message;
            WPARAM wparam;
            POINT at;
            int kind;
            int keys;
            unsigned data;
            POINT point;
        };
        const Case cases[] = {
            {WM_MOUSEMOVE, 0, {5, 6}, COREWEBVIEW2_MOUSE_EVENT_KIND_MOVE, 0, 0, {5, 6}},
            {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, {12, 34}, COREWEBVIEW2_MOUSE_EVENT_KIND_LEFT_BUTTON_DOWN,
             COREWEBVIEW2_MOUSE_EVENT_VIRTUAL_KEYS_LEFT_BUTTON | COREWEBVIEW2_MOUSE_EVENT_VIRTUAL_KEYS_SHIFT, 0,
             {12, 34}},
            {WM_LBUTTONUP, 0, {13, 35}, COREWEBVIEW2_MOUSE_EVENT_KIND_LEFT_BUTTON_UP, 0, 0, {13, 35}},
            {WM_RBUTTONDOWN, MK_RBUTTON, {1, 2}, COREWEBVIEW2_MOUSE_EVENT_KIND_RIGHT_BUTTON_DOWN,
             COREWEBVIEW2_MOUSE_EVENT_VIRTUAL_KEYS_RIGHT_BUTTON, 0, {1, 2}},
            {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-120)), {110, 70},
             COREWEBVIEW2_MOUSE_EVENT_KIND_WHEEL, COREWEBVIEW2_MOUSE_EVENT_VIRTUAL_KEYS_CONTROL,
             static_cast<unsigned>(-120), {10, 20}},
            {WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2), {7, 8}, COREWEBVIEW2_MOUSE_EVENT_KIND_X_BUTTON_UP, 0, XBUTTON2,
             {7, 8}},
            {WM_MOUSELEAVE, 0, {0, 0}, COREWEBVIEW2_MOUSE_EVENT_KIND_LEAVE, 0, 0, {0, 0}},
        };
        long sent = record.mouse_inputs;
        for (const Case& c : cases) {
            SendMessageW(window.handle.get(), c.message, c.wparam, MAKELPARAM(c.at.x, c.at.y));
            EXPECT_EQ(record.mouse_inputs, ++sent) << std::hex << c.message;
            EXPECT_EQ(record.mouse_kind, c.kind) << std::hex << c.message;
            EXPECT_EQ(record.mouse_keys, c.keys) << std::hex << c.message;
            EXPECT_EQ(record.mouse_data, c.data) << std::hex << c.message;
            EXPECT_EQ(record.mouse_point.x, c.point.x) << std::hex << c.message;
            EXPECT_EQ(record.mouse_point.y, c.point.y) << std::hex << c.message;
        }
        SendMessageW(window.handle.get(), WM_KEYDOWN, VK_SPACE, 0);
        EXPECT_EQ(record.mouse_inputs, sent) << "not a mouse message";

        // The cursor the engine asks for is the window's over the view.
        const HCURSOR hand = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND));
        engine.fake.export_of<void (*)(HCURSOR)>("fake_view_cursor")(hand);
        EXPECT_EQ(SendMessageW(window.handle.get(), WM_SETCURSOR, reinterpret_cast<WPARAM>(window.handle.get()),
                               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
                  TRUE);
        EXPECT_EQ(GetCursor(), hand);
    }
    const long sent = record.mouse_inputs;
    SendMessageW(window.handle.get(), WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    EXPECT_EQ(record.mouse_inputs, sent) << "nothing forwarded once the view is gone";
    EXPECT_TRUE(record.closed);
    EXPECT_EQ(record.root_visual, nullptr);
    EXPECT_EQ(visual.references, 1u) << "the visual given back";
    EXPECT_EQ(record.handlers, 0);
    EXPECT_EQ(record.held, 0);
    EXPECT_EQ(engine.fake.live(), 1) << "the environment only";
    EXPECT_EQ(live_com_objects(), 0u);
}

// An engine without composition controllers: no compositor for the
// see-through windows, and a view asked to composite all the same fails
// once, holding nothing, without asking for the window's visual.
TEST(CompositedView, WithoutTheEnginesCompositionTheWindowsStayLayered) {
    Engine engine;
    ASSERT_TRUE(engine.environment);
    const auto offer = engine.fake.export_of<void (*)(bool)>("fake_view_offer_composition");
    offer(false);
    EXPECT_FALSE(see_through_compositor(*engine.environment));
    bool composed = false;
    Heard heard;
    {
        PageView view(*engine.environment,
                      {engine.parent.get(), "ixel://localhost/hud.html", true, {}, [&](HWND) -> Result<WindowComposition> {
                           composed = true;
                           return fail("not asked");
                       }},
                      heard.ready());
        pump_until([&] { return heard.outcome.has_value(); });
    }
    offer(true);
    ASSERT_TRUE(heard.outcome);
    ASSERT_FALSE(*heard.outcome);
    EXPECT_EQ(heard.outcome->error().message, "the WebView2 runtime makes no composited web views");
    EXPECT_FALSE(composed);
    EXPECT_EQ(engine.fake.live(), 1);
    EXPECT_EQ(live_com_objects(), 0u);
}

}  // namespace
}  // namespace ixel::win32
