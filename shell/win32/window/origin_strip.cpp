#include "window/origin_strip.hpp"

#include <utility>

#include "system/system_text.hpp"
#include "system/unique_handles.hpp"
#include "system/window_class.hpp"

namespace ixel::win32 {
namespace {

constexpr wchar_t kStripClass[] = L"IxelOriginStrip";
constexpr int kButtonId = 1;
// At 96 DPI: the strip's height, the space around its controls, the
// button's width.
constexpr int kHeight = 32;
constexpr int kGap = 4;
constexpr int kButtonWidth = 120;

int scaled(HWND window, int length) { return MulDiv(length, static_cast<int>(GetDpiForWindow(window)), 96); }

}  // namespace

struct OriginStripWindow::State {
    HWND panel = nullptr;
    UniqueWindow strip;
    HWND label = nullptr;   // owned by the strip
    HWND button = nullptr;  // owned by the strip
    std::function<void()> back;
    bool shown = false;
};

namespace {

LRESULT CALLBACK answer(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* state = reinterpret_cast<OriginStripWindow::State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_COMMAND && LOWORD(wparam) == kButtonId && HIWORD(wparam) == BN_CLICKED && state != nullptr &&
        state->back) {
        auto back = state->back;  // it may replace the strip's state while it runs
        back();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

OriginStripWindow::OriginStripWindow(std::unique_ptr<State> state) : state_(std::move(state)) {}

Result<OriginStripWindow> OriginStripWindow::make(HWND panel, const std::string& back_label,
                                                  std::function<void()> back) {
    if (!register_window_class(kStripClass, answer)) {
        return fail("cannot make the panel's origin strip: ", error_text(GetLastError()));
    }
    auto state = std::make_unique<State>();
    state->panel = panel;
    state->back = std::move(back);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    state->strip.reset(CreateWindowExW(0, kStripClass, L"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                                       panel, nullptr, instance, nullptr));
    if (!state->strip) return fail("cannot make the panel's origin strip: ", error_text(GetLastError()));
    const HWND strip = state->strip.get();
    SetWindowLongPtrW(strip, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.get()));
    state->label = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE |
                                       SS_ENDELLIPSIS | SS_NOPREFIX, 0, 0, 0, 0, strip, nullptr, instance, nullptr);
    state->button = CreateWindowExW(0, L"BUTTON", wide(back_label).c_str(),
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, strip,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)), instance, nullptr);
    if (state->label == nullptr || state->button == nullptr) {
        return fail("cannot make the panel's origin strip: ", error_text(GetLastError()));
    }
    const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
    SendMessageW(state->label, WM_SETFONT, font, FALSE);
    SendMessageW(state->button, WM_SETFONT, font, FALSE);
    OriginStripWindow made(std::move(state));
    made.fit();
    return made;
}

void OriginStripWindow::show(const OriginStrip& strip) {
    State& s = *state_;
    SetWindowTextW(s.label, wide(strip.host).c_str());
    SetWindowTextW(s.panel, wide(strip.title).c_str());
    s.shown = strip.shown;
    fit();
    ShowWindow(s.strip.get(), strip.shown ? SW_SHOWNA : SW_HIDE);
}

int OriginStripWindow::height() const { return state_->shown ? scaled(state_->panel, kHeight) : 0; }

void OriginStripWindow::fit() {
    const State& s = *state_;
    RECT client{};
    GetClientRect(s.panel, &client);
    const int width = client.right - client.left;
    const int height = scaled(s.panel, kHeight);
    const int gap = scaled(s.panel, kGap);
    const int button = scaled(s.panel, kButtonWidth);
    SetWindowPos(s.strip.get(), HWND_TOP, 0, 0, width, height, SWP_NOACTIVATE);
    MoveWindow(s.label, gap, 0, std::max(width - button - 3 * gap, 0), height, TRUE);
    MoveWindow(s.button, std::max(width - button - gap, 0), gap, button, height - 2 * gap, TRUE);
}

HWND OriginStripWindow::handle() const { return state_->strip.get(); }
HWND OriginStripWindow::button() const { return state_->button; }
HWND OriginStripWindow::label() const { return state_->label; }

}  // namespace ixel::win32
