// The windows' geometry beyond the Shell, monitors and the pointer, read
// from Windows in physical pixels.
#include <cmath>

#include "ixel/placement.hpp"
#include "window/framed_window.hpp"
#include "window/monitor_read.hpp"
#include "window/window_table.hpp"

namespace ixel::win32 {

std::vector<std::string> WindowTable::labels() const {
    return main_.run_on_main([&] {
        std::vector<std::string> list;
        for (const auto& [label, window] : windows_) list.push_back(label);
        return list;
    });
}

std::optional<bool> WindowTable::minimizable(std::string_view label) const {
    return with_window(label, std::optional<bool>{}, [](Window& w) -> std::optional<bool> { return w.minimizable; });
}

int WindowTable::scale_of(std::string_view label) const {
    return with_window(label, 1, [](Window& w) {
        return std::max(1, static_cast<int>(std::lround(window_scale(w.handle.get()))));
    });
}

std::optional<Position> WindowTable::inner_position(std::string_view label) const {
    return with_window(label, std::optional<Position>{}, [](Window& w) -> std::optional<Position> {
        POINT corner{0, 0};
        if (!ClientToScreen(w.handle.get(), &corner)) return std::nullopt;
        return Position{corner.x, corner.y};
    });
}

std::optional<Size> WindowTable::inner_size(std::string_view label) const {
    return with_window(label, std::optional<Size>{}, [](Window& w) -> std::optional<Size> {
        RECT client{};
        if (!GetClientRect(w.handle.get(), &client)) return std::nullopt;
        return Size{static_cast<std::uint32_t>(client.right), static_cast<std::uint32_t>(client.bottom)};
    });
}

std::optional<Bounds> WindowTable::view_bounds(std::string_view) const {
    // No window holds a web view yet.
    return std::nullopt;
}

std::optional<std::optional<MonitorDetails>> WindowTable::monitor_details(std::string_view label) const {
    using Lookup = std::optional<std::optional<MonitorDetails>>;
    return with_window(label, Lookup{}, [](Window& w) -> Lookup {
        const HMONITOR monitor = MonitorFromWindow(w.handle.get(), MONITOR_DEFAULTTONULL);
        if (monitor == nullptr) return std::optional<MonitorDetails>{};
        auto details = win32::monitor_details(monitor);
        if (!details) return std::nullopt;
        return std::optional<MonitorDetails>{std::move(*details)};
    });
}

std::optional<MonitorDetails> WindowTable::primary_monitor() const {
    return main_.run_on_main([] { return win32::monitor_details(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY)); });
}

std::vector<MonitorDetails> WindowTable::monitors() const {
    return main_.run_on_main([] { return all_monitors(); });
}

std::optional<MonitorDetails> WindowTable::monitor_at(Position point) const {
    for (MonitorDetails& details : monitors()) {
        const Monitor& m = details.monitor;
        const std::int64_t dx = std::int64_t{point.x} - m.position.x;
        const std::int64_t dy = std::int64_t{point.y} - m.position.y;
        if (dx >= 0 && dy >= 0 && dx < m.size.width && dy < m.size.height) return std::move(details);
    }
    return std::nullopt;
}

std::optional<Position> WindowTable::cursor_position() const {
    return main_.run_on_main([]() -> std::optional<Position> {
        POINT at{};
        if (!GetCursorPos(&at)) return std::nullopt;
        return Position{at.x, at.y};
    });
}

bool WindowTable::set_inner_size(std::string_view label, int width, int height) {
    return with_window(label, false, [&](Window& w) {
        const HWND handle = w.handle.get();
        const double scale = window_scale(handle);
        const SIZE outer = outer_for_client(handle, {scale_constant(width, scale), scale_constant(height, scale)});
        return SetWindowPos(handle, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) !=
               FALSE;
    });
}

bool WindowTable::begin_move_drag(std::string_view label) {
    return with_window(label, false, [](Window& w) {
        if ((GetAsyncKeyState(VK_LBUTTON) & 0x8000) == 0) return false;
        // The system's own move loop, as a press on the caption starts it.
        ReleaseCapture();
        return PostMessageW(w.handle.get(), WM_NCLBUTTONDOWN, HTCAPTION, 0) != FALSE;
    });
}

}  // namespace ixel::win32
