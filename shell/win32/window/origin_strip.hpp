#pragma once
// The strip above the panel's page on Windows: a child window across the
// top of the panel's client area with the host of the page shown (a static
// text) and a button that loads the dashboard again; hidden while the panel
// shows the dashboard. What it shows is the core's (ixel/origin_strip.hpp);
// the page view leaves it the height it takes (`height`).
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "ixel/origin_strip.hpp"
#include "ixel/result.hpp"

namespace ixel::win32 {

class OriginStripWindow {
public:
    // Made hidden in `panel`; `back` runs when the button is pressed.
    static Result<OriginStripWindow> make(HWND panel, const std::string& back_label, std::function<void()> back);

    // Shows `strip` (or hides it) and gives the panel the strip's title.
    void show(const OriginStrip& strip);
    // The height it takes at the top of the panel's client area; 0 hidden.
    int height() const;
    // Spans the panel's client area again (after a resize or a DPI change).
    void fit();

    HWND handle() const;
    HWND button() const;
    HWND label() const;

    struct State;

private:
    explicit OriginStripWindow(std::unique_ptr<State> state);
    std::shared_ptr<State> state_;
};

}  // namespace ixel::win32
