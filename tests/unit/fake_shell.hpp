#pragma once
// A recording stand-in for the platform shell. Windows are plain records whose
// answers a test sets (nullopt makes a query fail); every action and emitted
// event is written, in order, to one log so tests can check whole sequences.
// Actions change the record the way a real window would (show makes it
// visible, move sets its position). All members are guarded by one mutex, so
// the fake may be driven from several threads at once.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ixel/bridge_protocol.hpp"
#include "ixel/shell.hpp"

namespace ixel::testing {

struct FakeWindow {
    std::optional<bool> visible = true;
    std::optional<bool> minimized = false;
    std::optional<bool> maximized = false;
    std::optional<Position> position = Position{};
    std::optional<Size> size = Size{};
    std::optional<double> scale = 1.0;
    // Outer nullopt: the read fails; inner nullopt: on no known monitor.
    MonitorLookup monitor = std::optional<Monitor>{};
    bool always_on_top = false;
    bool minimizable = true;
    // Every action on this window reports failure (and changes nothing).
    bool actions_fail = false;
};

struct EmittedEvent {
    std::string name;
    std::string payload;
    friend bool operator==(const EmittedEvent&, const EmittedEvent&) = default;
};

class FakeShell : public Shell {
public:
    // Set-up helpers. The references they hand out are for the test's own
    // thread, before or after (not during) calls from other threads.

    // Adds (or replaces) a window and returns its record for further set-up.
    FakeWindow& add(std::string_view label, FakeWindow window = {}) {
        std::lock_guard lock(mutex_);
        return windows_[std::string(label)] = std::move(window);
    }
    FakeWindow& window(std::string_view label) {
        std::lock_guard lock(mutex_);
        return windows_.find(label)->second;
    }
    void remove(std::string_view label) {
        std::lock_guard lock(mutex_);
        windows_.erase(windows_.find(label));
    }

    // Actions and emits in order, e.g. "hide panel", "move panel 20,184",
    // "emit ixel-listen true", "open https://a.b/", "exit 0".
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Queries in order, e.g. "is_visible panel".
    std::vector<std::string> queries() const {
        std::lock_guard lock(mutex_);
        return queries_;
    }
    std::vector<EmittedEvent> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<std::string> opened() const {
        std::lock_guard lock(mutex_);
        return opened_;
    }
    std::optional<int> exit_code() const {
        std::lock_guard lock(mutex_);
        return exit_code_;
    }
    void clear_log() {
        std::lock_guard lock(mutex_);
        calls_.clear();
        queries_.clear();
        events_.clear();
        opened_.clear();
    }

    // Makes emit and open_uri report failure (they are still recorded).
    void set_broadcasts_fail(bool fail) {
        std::lock_guard lock(mutex_);
        broadcasts_fail_ = fail;
    }

    bool has_window(std::string_view label) override {
        std::lock_guard lock(mutex_);
        return windows_.find(label) != windows_.end();
    }

    std::optional<bool> is_visible(std::string_view label) override {
        return query(label, "is_visible", &FakeWindow::visible);
    }
    std::optional<bool> is_minimized(std::string_view label) override {
        return query(label, "is_minimized", &FakeWindow::minimized);
    }
    std::optional<bool> is_maximized(std::string_view label) override {
        return query(label, "is_maximized", &FakeWindow::maximized);
    }
    std::optional<Position> outer_position(std::string_view label) override {
        return query(label, "outer_position", &FakeWindow::position);
    }
    std::optional<Size> outer_size(std::string_view label) override {
        return query(label, "outer_size", &FakeWindow::size);
    }
    std::optional<double> scale_factor(std::string_view label) override {
        return query(label, "scale_factor", &FakeWindow::scale);
    }
    MonitorLookup current_monitor(std::string_view label) override {
        return query(label, "current_monitor", &FakeWindow::monitor);
    }
    std::vector<Monitor> monitor_layout() override {
        std::lock_guard lock(mutex_);
        queries_.push_back("monitor_layout");
        return monitors_;
    }
    // The monitors monitor_layout lists, the primary first (none by default:
    // the core then asks current_monitor).
    void set_monitors(std::vector<Monitor> monitors) {
        std::lock_guard lock(mutex_);
        monitors_ = std::move(monitors);
    }

    bool show(std::string_view label) override {
        return act(label, "show", [](FakeWindow& w) { w.visible = true; });
    }
    bool hide(std::string_view label) override {
        return act(label, "hide", [](FakeWindow& w) { w.visible = false; });
    }
    bool minimize(std::string_view label) override {
        return act(label, "minimize", [](FakeWindow& w) { w.minimized = true; });
    }
    bool unminimize(std::string_view label) override {
        return act(label, "unminimize", [](FakeWindow& w) { w.minimized = false; });
    }
    bool focus(std::string_view label) override {
        return act(label, "focus", [](FakeWindow&) {});
    }
    bool move(std::string_view label, Position p) override {
        return act(label, "move", [p](FakeWindow& w) { w.position = p; },
                   " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    bool set_always_on_top(std::string_view label, bool on) override {
        return act(label, "set_always_on_top", [on](FakeWindow& w) { w.always_on_top = on; },
                   on ? " true" : " false");
    }
    bool set_minimizable(std::string_view label, bool on) override {
        return act(label, "set_minimizable", [on](FakeWindow& w) { w.minimizable = on; },
                   on ? " true" : " false");
    }

    // Records the payload as the bridge's encoder writes it for the pages.
    bool emit(std::string_view event, nlohmann::json payload) override {
        std::string payload_json = to_json_text(payload);
        std::lock_guard lock(mutex_);
        calls_.push_back("emit " + std::string(event) + " " + payload_json);
        events_.push_back({std::string(event), std::move(payload_json)});
        return !broadcasts_fail_;
    }
    bool open_uri(const std::string& uri) override {
        std::lock_guard lock(mutex_);
        calls_.push_back("open " + uri);
        opened_.push_back(uri);
        return !broadcasts_fail_;
    }
    void request_exit(int code) override {
        std::lock_guard lock(mutex_);
        calls_.push_back("exit " + std::to_string(code));
        exit_code_ = code;
    }

private:
    template <typename T>
    T query(std::string_view label, std::string_view what, T FakeWindow::*field) {
        std::lock_guard lock(mutex_);
        queries_.push_back(std::string(what) + " " + std::string(label));
        const auto found = windows_.find(label);
        if (found == windows_.end()) return T{};
        return found->second.*field;
    }

    template <typename Change>
    bool act(std::string_view label, std::string_view what, Change change, std::string detail = {}) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::string(what) + " " + std::string(label) + detail);
        const auto found = windows_.find(label);
        if (found == windows_.end() || found->second.actions_fail) return false;
        change(found->second);
        return true;
    }

    mutable std::mutex mutex_;
    std::map<std::string, FakeWindow, std::less<>> windows_;
    std::vector<std::string> calls_;
    std::vector<std::string> queries_;
    std::vector<EmittedEvent> events_;
    std::vector<std::string> opened_;
    std::optional<int> exit_code_;
    std::vector<Monitor> monitors_;
    bool broadcasts_fail_ = false;
};

// A 1920 x 1080 monitor at the origin, scale 1.
inline const Monitor kFullHd{"m", {0, 0}, {1920, 1080}, 1.0};

// The bubble as the choreography tests start it: shown, 72 x 72, at `at` on kFullHd.
inline FakeWindow bubble_window(Position at) {
    FakeWindow bubble;
    bubble.position = at;
    bubble.size = Size{72, 72};
    bubble.monitor = std::optional<Monitor>{kFullHd};
    return bubble;
}

}  // namespace ixel::testing
