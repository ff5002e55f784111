#pragma once
// The window table on Win32, which implements the Shell and the windows'
// geometry: one top-level window per window setting, found by label. The
// see-through windows (the bubble, the HUD) are the program's layered
// windows, or windows drawn by DirectComposition when their pages are; the others are ordinary framed windows (window/framed_window).
// The process is per-monitor DPI aware, so every position and size Windows
// gives and takes is in physical pixels, as the interfaces want them.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ixel/result.hpp"
#include "ixel/settings.hpp"
#include "ixel/shell.hpp"
#include "ixel/window_geometry.hpp"
#include "system/message_window.hpp"
#include "system/unique_handles.hpp"

namespace ixel::win32 {

// A window event, on the main thread; returns true to cancel a close request.
using WindowEventHandler = std::function<bool(std::string_view label, WindowEvent event)>;
// An event emitted through the Shell, on the main thread.
using EventEmitter = std::function<void(std::string_view event, const nlohmann::json& payload)>;

class WindowTable final : public Shell, public WindowGeometry {
public:
    // Calls from other threads run on `main`'s thread.
    explicit WindowTable(const MessageWindow& main) : main_(main) {}
    ~WindowTable() override;
    WindowTable(const WindowTable&) = delete;
    WindowTable& operator=(const WindowTable&) = delete;

    // The application's handler of window events, once it exists; until
    // then windows resize without telling anyone and a close request is
    // refused (nothing is destroyed before the application has a say).
    void set_window_event_handler(WindowEventHandler handler) { on_window_event_ = std::move(handler); }
    void set_emitter(EventEmitter emitter) { emit_ = std::move(emitter); }
    // Told when the displays changed (their layout, resolution or DPI).
    void set_display_change_handler(std::function<void()> handler) { displays_changed_ = std::move(handler); }
    // Told when the system's colour settings (light or dark apps) may have
    // changed; every top-level window hears the broadcast, so it may come
    // more than once.
    void set_theme_change_handler(std::function<void()> handler) { theme_changed_ = std::move(handler); }
    // Told of each command chosen from a window's menu bar.
    void set_menu_command_handler(std::function<void(std::string_view label, UINT command)> handler) {
        menu_command_ = std::move(handler);
    }

    // The see-through windows made from now on are drawn by DirectComposition
    // (window/composited_window) instead of being layered windows with a
    // still frame.
    void compose_see_through_windows() { composited_ = true; }

    // Hears every message of every window first (the window's label),
    // for what follows a window's state beside the table.
    using MessageListener = std::function<void(std::string_view label, UINT message, WPARAM wparam, LPARAM lparam)>;
    void set_message_listener(MessageListener listener) { hear_ = std::move(listener); }
    // Told when the session ends (log-off, shut-down), on the window that
    // heard it first; the session waits until it returns, and the process
    // may be ended right after.
    void set_session_end_handler(std::function<void()> handler) { session_ends_ = std::move(handler); }

    // Creates one window from its settings, shown when the settings say so;
    // its handle, or the step Windows refused.
    Result<HWND> create_window(const WindowSettings& settings);

    HWND window(std::string_view label) const;
    int exit_code() const { return exit_code_; }
    // Destroys every window (exit clean-up) without telling the application.
    void destroy_windows();

    // WindowGeometry (window/table_geometry.cpp)
    std::vector<std::string> labels() const override;
    std::optional<bool> minimizable(std::string_view label) const override;
    int scale_of(std::string_view label) const override;
    std::optional<Position> inner_position(std::string_view label) const override;
    std::optional<Size> inner_size(std::string_view label) const override;
    std::optional<Bounds> view_bounds(std::string_view label) const override;
    std::optional<std::optional<MonitorDetails>> monitor_details(std::string_view label) const override;
    std::optional<MonitorDetails> primary_monitor() const override;
    std::vector<MonitorDetails> monitors() const override;
    std::optional<MonitorDetails> monitor_at(Position point) const override;
    std::optional<Position> cursor_position() const override;
    bool set_inner_size(std::string_view label, int width, int height) override;
    bool begin_move_drag(std::string_view label) override;

    // Shell
    bool has_window(std::string_view label) override;
    std::optional<bool> is_visible(std::string_view label) override;
    std::optional<bool> is_minimized(std::string_view label) override;
    std::optional<bool> is_maximized(std::string_view label) override;
    std::optional<Position> outer_position(std::string_view label) override;
    std::optional<Size> outer_size(std::string_view label) override;
    std::optional<double> scale_factor(std::string_view label) override;
    MonitorLookup current_monitor(std::string_view label) override;
    std::vector<Monitor> monitor_layout() override;
    bool show(std::string_view label) override;
    bool hide(std::string_view label) override;
    bool minimize(std::string_view label) override;
    bool unminimize(std::string_view label) override;
    bool focus(std::string_view label) override;
    bool move(std::string_view label, Position outer_top_left) override;
    bool set_always_on_top(std::string_view label, bool on) override;
    bool set_minimizable(std::string_view label, bool on) override;
    bool emit(std::string_view event, nlohmann::json payload) override;
    bool open_uri(const std::string& uri) override;
    void request_exit(int code) override;

    struct Window {
        WindowTable* table = nullptr;
        std::string label;
        const WindowSettings* settings = nullptr;
        UniqueWindow handle;
        bool minimizable = true;
        std::optional<SIZE> last_size;  // the client size last told as a resize
        bool shown_once = false;        // its first showing was told as a move
    };

private:
    static LRESULT CALLBACK procedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT answer(Window& window, UINT message, WPARAM wparam, LPARAM lparam);
    // Runs `work` with the window of that label on the main thread; `missing`
    // when there is none.
    template <typename Answer, typename Work>
    Answer with_window(std::string_view label, Answer missing, Work&& work) const;

    const MessageWindow& main_;
    WindowEventHandler on_window_event_;
    EventEmitter emit_;
    std::function<void()> displays_changed_;
    std::function<void()> session_ends_;
    MessageListener hear_;
    std::function<void()> theme_changed_;
    std::function<void(std::string_view label, UINT command)> menu_command_;
    std::map<std::string, std::unique_ptr<Window>, std::less<>> windows_;
    int exit_code_ = 0;
    bool composited_ = false;
};

template <typename Answer, typename Work>
Answer WindowTable::with_window(std::string_view label, Answer missing, Work&& work) const {
    return main_.run_on_main([&]() -> Answer {
        const auto found = windows_.find(label);
        if (found == windows_.end() || !found->second->handle) return missing;
        return work(*found->second);
    });
}

}  // namespace ixel::win32
