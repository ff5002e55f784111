// The window table: creating the windows, their messages (the events the
// application hears) and the Shell's calls on them.
#include "window/window_table.hpp"


#include <shellapi.h>

#include <string_view>
#include <utility>

#include "ixel/monitor_layout.hpp"
#include "ixel/placement.hpp"
#include "ixel/warning.hpp"
#include "system/system_text.hpp"
#include "window/composited_window.hpp"
#include "window/framed_window.hpp"
#include "window/layered_window.hpp"
#include "window/monitor_read.hpp"
#include "window/still_window.hpp"

namespace ixel::win32 {
namespace {

// A see-through window's place and size in physical pixels, its logical
// ones at the primary monitor's scale.
struct SeeThroughGeometry {
    POINT position;
    SIZE size;
};
// The window does not exist yet and so has no monitor of its own; the primary monitor's scale is
// used even when the position lies on another one. At a scale of 1.5 a logical width of 200
// becomes 300. Without a position the window starts at 0,0.
SeeThroughGeometry see_through_geometry(const WindowSettings& settings) {
    const double scale = primary_scale();
    const POINT position = settings.position ? POINT{scale_constant(settings.position->x, scale),
                                                     scale_constant(settings.position->y, scale)}
                                             : POINT{0, 0};
    return {position, SIZE{scale_constant(settings.size.width, scale), scale_constant(settings.size.height, scale)}};
}

// A see-through window without a still first frame (the HUD) holds clear
// pixels until its page draws.
Result<UniqueWindow> make_clear_window(const WindowSettings& settings) {
    const auto [position, size] = see_through_geometry(settings);
    // Four bytes for each pixel. The cast comes first so that the product is computed as size_t
    // and not as a 32-bit LONG: 400 by 100 needs 160000 bytes.
    const std::vector<std::uint8_t> clear(static_cast<std::size_t>(size.cx) * size.cy * 4, 0);
    return show_layered_window({
        .title = settings.title,
        .position = position,
        .picture = {clear, size.cx, size.cy},
        .click_through = !settings.focus,
        .shown = settings.visible,
    });
}

// A see-through window whose page DirectComposition draws: nothing shows
// until the page does.
Result<UniqueWindow> make_see_through_composited(const WindowSettings& settings) {
    const auto [position, size] = see_through_geometry(settings);
    return make_composited_window({
        .title = settings.title,
        .position = position,
        .size = size,
        .click_through = !settings.focus,
        .shown = settings.visible,
    });
}

// A framed window is given the table's procedure at its creation, a see-through one only once it
// is made. With `composited` set, a first frame in the settings is not used.
Result<UniqueWindow> make_window(const WindowSettings& settings, WNDPROC procedure, bool composited) {
    if (!settings.transparent) return make_framed_window(settings, procedure);
    auto made = composited            ? make_see_through_composited(settings)
                : settings.first_frame ? show_still_window(settings)
                                       : make_clear_window(settings);
    if (!made) return made;
    // The see-through windows' classes answer with DefWindowProcW: the
    // table's procedure takes over, passing on what it does not answer.
    SetWindowLongPtrW(made->get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    return made;
}

}  // namespace

WindowTable::~WindowTable() { destroy_windows(); }

Result<HWND> WindowTable::create_window(const WindowSettings& settings) {
    if (windows_.contains(settings.label)) {
        return fail("a window labelled '", std::string(settings.label), "' already exists");
    }
    auto made = make_window(settings, procedure, composited_);
    if (!made) return std::move(made).error();
    // On the heap, because the window keeps this address in its user data: moving the unique_ptr
    // into the map, or later changes to the map, leave the record in place.
    auto record = std::make_unique<Window>();
    record->table = this;
    record->label = std::string(settings.label);
    // Kept as a pointer, not a copy: the settings must outlive the window, since answer() and
    // show() read them later.
    record->settings = &settings;
    record->minimizable = settings.minimizable;
    record->handle = std::move(*made);
    const HWND handle = record->handle.get();
    // From here on messages reach answer(). Those sent during creation found no record and got the
    // default answer, so the application did not hear them.
    SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record.get()));
    windows_.emplace(record->label, std::move(record));
    // Must come after the two steps above: show() looks the record up by label, and the
    // WM_SHOWWINDOW it causes needs the user data to be told as the first move.
    if (settings.visible && !IsWindowVisible(handle)) show(settings.label);
    return handle;
}

// Reads the map on the calling thread, without the hop that with_window makes, so it belongs on
// the main thread; has_window wraps it for the others. An unknown label gives nullptr.
HWND WindowTable::window(std::string_view label) const {
    const auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second->handle.get();
}

void WindowTable::destroy_windows() {
    for (auto& [label, window] : windows_) {
        // With the user data at zero, procedure() hands the last messages to DefWindowProcW.
        // Otherwise WM_NCDESTROY would come back to answer() and erase from the map while clear()
        // is emptying it.
        if (window->handle) SetWindowLongPtrW(window->handle.get(), GWLP_USERDATA, 0);
    }
    windows_.clear();
}

// Windows calls this as a plain function, so the record is found through the window's user data.
// That is zero before create_window sets it and again after WM_NCDESTROY or destroy_windows.
LRESULT CALLBACK WindowTable::procedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* window = reinterpret_cast<Window*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
    if (window == nullptr) return DefWindowProcW(handle, message, wparam, lparam);
    return window->table->answer(*window, message, wparam, lparam);
}

LRESULT WindowTable::answer(Window& window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Copied out because a handler below may remove the record; the closing DefWindowProcW then
    // needs nothing from it.
    const HWND handle = window.handle.get();
    if (hear_) hear_(window.label, message, wparam, lparam);
    switch (message) {
        case WM_CLOSE:
            // The application decides; a close it does not cancel destroys
            // the window, as the close button asks.
            if (!on_window_event_ || on_window_event_(window.label, WindowEvent::close_requested)) return 0;
            break;
        case WM_SIZE: {
            // A minimized window reports a size of 0 by 0. Skipping it keeps the last real size,
            // so minimizing and restoring at 800 by 600 tells no resize.
            if (wparam == SIZE_MINIMIZED) break;
            const SIZE size{LOWORD(lparam), HIWORD(lparam)};
            const bool first = !window.last_size;
            if (!first && window.last_size->cx == size.cx && window.last_size->cy == size.cy) break;
            // Stored before the handler runs, so a resize made inside it is compared with this
            // size. The first size is only recorded: 800 by 600, then 1024 by 768 twice, tells one
            // resize.
            window.last_size = size;
            if (!first && on_window_event_) on_window_event_(window.label, WindowEvent::resized);
            break;
        }
        case WM_GETMINMAXINFO:
            if (const auto minimum = framed_minimum_size(handle, *window.settings)) {
                reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = *minimum;
                return 0;
            }
            break;
        // Windows uses the low four bits of wparam itself, so they are masked off: 0xF022 still
        // counts as SC_MINIMIZE, 0xF020. minimize() goes through ShowWindow and not through this
        // message, so the program itself can still minimize.
        case WM_SYSCOMMAND:
            // The user's minimize while the program has switched it off.
            if ((wparam & 0xfff0) == SC_MINIMIZE && !window.minimizable) return 0;
            break;
        case WM_DPICHANGED:
            // Windows suggests the rectangle that keeps the window's logical size.
            if (!window.settings->transparent) {
                const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
                SetWindowPos(handle, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                             suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
                set_window_icons(handle);
            }
            // Told for see-through windows too, though they are not resized here. For a framed
            // window the handler runs after the move, so it finds the new rectangle in place.
            if (displays_changed_) displays_changed_();
            return 0;
        case WM_DISPLAYCHANGE:
            if (displays_changed_) displays_changed_();
            break;
        // Sent once when the modal move loop ends, not for each step of the drag. A move through
        // move() does not come this way and is not told.
        case WM_EXITSIZEMOVE:
            // The user's drag (or sizing) of the window has ended.
            if (on_window_event_) on_window_event_(window.label, WindowEvent::moved);
            break;
        case WM_SHOWWINDOW:
            // Its first showing tells where it starts.
            if (wparam != FALSE && !window.shown_once) {
                // Set before the handler runs, so hiding and showing the window from inside it
                // does not tell the start again.
                window.shown_once = true;
                const std::string label = window.label;  // the handler may change the table
                if (on_window_event_) on_window_event_(label, WindowEvent::moved);
            }
            break;
        case WM_QUERYENDSESSION:
            // The program never holds a log-off up: it has nothing unsaved.
            return TRUE;
        case WM_ENDSESSION:
            // The handler may destroy this window: nothing of it is touched after.
            if (wparam != FALSE && session_ends_) session_ends_();
            return 0;
        // A control's notification has its handle in lparam, and an accelerator has 1 in the high
        // word of wparam; both go on to DefWindowProcW.
        case WM_COMMAND:
            // From the menu bar: no control, no accelerator.
            if (HIWORD(wparam) == 0 && lparam == 0 && menu_command_) {
                const std::string label = window.label;  // the handler may change the table
                menu_command_(label, LOWORD(wparam));
                return 0;
            }
            break;
        case WM_SETTINGCHANGE:
            // The light/dark switch is announced as "ImmersiveColorSet".
            if (theme_changed_ && lparam != 0 &&
                std::wstring_view(reinterpret_cast<const wchar_t*>(lparam)) == L"ImmersiveColorSet") {
                theme_changed_();
            }
            break;
        case WM_NCDESTROY: {
            // Destroyed by Windows (a close nobody cancelled): the table forgets it.
            window.handle.release();
            // The record is about to be freed, so the window must not keep its address. The
            // release above gave up the handle, which keeps the record's destructor from
            // destroying the window a second time.
            SetWindowLongPtrW(handle, GWLP_USERDATA, 0);
            const std::string label = window.label;
            windows_.erase(label);
            return DefWindowProcW(handle, message, wparam, lparam);
        }
        default:
            break;
    }
    return DefWindowProcW(handle, message, wparam, lparam);
}

bool WindowTable::has_window(std::string_view label) {
    return main_.run_on_main([&] { return window(label) != nullptr; });
}

// Empty means no such window, false a window that is there but hidden. One that is minimized or
// covered by others still counts as visible.
std::optional<bool> WindowTable::is_visible(std::string_view label) {
    return with_window(label, std::optional<bool>{},
                       [](Window& w) -> std::optional<bool> { return IsWindowVisible(w.handle.get()) != FALSE; });
}

std::optional<bool> WindowTable::is_minimized(std::string_view label) {
    return with_window(label, std::optional<bool>{},
                       [](Window& w) -> std::optional<bool> { return IsIconic(w.handle.get()) != FALSE; });
}

std::optional<bool> WindowTable::is_maximized(std::string_view label) {
    return with_window(label, std::optional<bool>{},
                       [](Window& w) -> std::optional<bool> { return IsZoomed(w.handle.get()) != FALSE; });
}

std::optional<Position> WindowTable::outer_position(std::string_view label) {
    return with_window(label, std::optional<Position>{}, [](Window& w) -> std::optional<Position> {
        RECT rect{};
        // The rectangle includes the frame. A minimized window yields the place off the screen
        // where Windows parks it, not the one it returns to.
        if (!GetWindowRect(w.handle.get(), &rect)) return std::nullopt;
        return Position{rect.left, rect.top};
    });
}

std::optional<Size> WindowTable::outer_size(std::string_view label) {
    return with_window(label, std::optional<Size>{}, [](Window& w) -> std::optional<Size> {
        RECT rect{};
        if (!GetWindowRect(w.handle.get(), &rect)) return std::nullopt;
        return Size{static_cast<std::uint32_t>(rect.right - rect.left),
                    static_cast<std::uint32_t>(rect.bottom - rect.top)};
    });
}

std::optional<double> WindowTable::scale_factor(std::string_view label) {
    return with_window(label, std::optional<double>{},
                       [](Window& w) -> std::optional<double> { return window_scale(w.handle.get()); });
}

MonitorLookup WindowTable::current_monitor(std::string_view label) {
    const auto found = monitor_details(label);
    if (!found) return std::nullopt;
    // A typed empty optional: std::nullopt would empty the outer one and give the same answer as
    // the line above.
    if (!*found) return std::optional<Monitor>{};
    return std::optional<Monitor>{(*found)->monitor};
}

std::vector<Monitor> WindowTable::monitor_layout() { return primary_first(primary_monitor(), monitors()); }

// True says that the window exists. ShowWindow returns whether it was visible before, not whether
// the call worked, so its result is dropped here and in hide and minimize.
bool WindowTable::show(std::string_view label) {
    return with_window(label, false, [](Window& w) {
        // A window that never takes the focus is shown without it.
        ShowWindow(w.handle.get(), w.settings->focus ? SW_SHOW : SW_SHOWNOACTIVATE);
        return true;
    });
}

bool WindowTable::hide(std::string_view label) {
    return with_window(label, false, [](Window& w) {
        ShowWindow(w.handle.get(), SW_HIDE);
        return true;
    });
}

bool WindowTable::minimize(std::string_view label) {
    return with_window(label, false, [](Window& w) {
        ShowWindow(w.handle.get(), SW_MINIMIZE);
        return true;
    });
}

bool WindowTable::unminimize(std::string_view label) {
    return with_window(label, false, [](Window& w) {
        // SW_RESTORE would also bring a maximized window back to its normal size, so it is sent
        // only to a minimized one.
        if (IsIconic(w.handle.get())) ShowWindow(w.handle.get(), SW_RESTORE);
        return true;
    });
}

bool WindowTable::focus(std::string_view label) {
    return with_window(label, false, [](Window& w) {
        // Windows may refuse the focus to a process that did not get the last
        // input and flash the taskbar button instead: that counts as done.
        SetForegroundWindow(w.handle.get());
        return true;
    });
}

bool WindowTable::move(std::string_view label, Position outer_top_left) {
    return with_window(label, false, [&](Window& w) {
        return SetWindowPos(w.handle.get(), nullptr, outer_top_left.x, outer_top_left.y, 0, 0,
                            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
    });
}

bool WindowTable::set_always_on_top(std::string_view label, bool on) {
    return with_window(label, false, [&](Window& w) {
        return SetWindowPos(w.handle.get(), on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                            SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE) != FALSE;
    });
}

bool WindowTable::set_minimizable(std::string_view label, bool on) {
    return with_window(label, false, [&](Window& w) {
        // The flag and the style work together: the style takes the button away, the flag makes
        // answer() swallow an SC_MINIMIZE that comes by another way.
        w.minimizable = on;
        const HWND handle = w.handle.get();
        const LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
        SetWindowLongPtrW(handle, GWL_STYLE, on ? style | WS_MINIMIZEBOX : style & ~WS_MINIMIZEBOX);
        // Windows caches the frame's data; SWP_FRAMECHANGED makes it apply the new style.
        return SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                            SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED) != FALSE;
    });
}

bool WindowTable::emit(std::string_view event, nlohmann::json payload) {
    main_.run_on_main([&] {
        if (emit_) emit_(event, payload);
    });
    return true;
}

bool WindowTable::open_uri(const std::string& uri) {
    return main_.run_on_main([&] {
        // ShellExecuteW answers a number above 32 on success.
        const auto answer = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"open", wide(uri).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        if (answer > 32) return true;
        warn("opening " + uri + " in the browser failed: " + error_text(GetLastError()));
        return false;
    });
}

void WindowTable::request_exit(int code) {
    // PostQuitMessage posts to the calling thread's queue, so it must run on the main thread to
    // end that thread's loop. It returns at once; the stored code stays readable through
    // exit_code().
    main_.run_on_main([&] {
        exit_code_ = code;
        PostQuitMessage(code);
    });
}

}  // namespace ixel::win32
