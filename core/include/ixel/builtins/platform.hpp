#pragma once
// What the built-in operations need of a desktop beyond the Shell: the few
// things only a desktop can answer (monitors, inner geometry, the pointer,
// drags, menu bars and pop-ups, image decoding, tray items, web view tools,
// the theme). The core decides everything else (ixel/builtins/builtins.hpp);
// a backend implements these with its toolkit. Main thread only; nothing
// here throws.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ixel/bridge_ids.hpp"
#include "ixel/geometry.hpp"
#include "ixel/menu_model.hpp"
#include "ixel/paths.hpp"
#include "ixel/result.hpp"
#include "ixel/window_geometry.hpp"
#include "nlohmann/json.hpp"

namespace ixel {

// An image that a page created: 8-bit RGBA, straight alpha, rows packed.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width x height x 4 bytes
};

// The largest image the built-ins hold; larger ones are refused as soon as
// their size is known.
struct ImageLimits {
    std::size_t max_side = 0;
    std::size_t max_pixels = 0;

    bool hold(std::int64_t width, std::int64_t height) const {
        return width >= 1 && height >= 1 && static_cast<std::uint64_t>(width) <= max_side &&
               static_cast<std::uint64_t>(height) <= max_side &&
               static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= max_pixels;
    }
};

struct DecodedImage {
    enum class Outcome { decoded, too_large, not_an_image };
    Outcome outcome = Outcome::not_an_image;
    Image image;  // when decoded
};

// What the backend reads of one window beyond the Shell.
struct WindowFacts {
    std::string title;
    bool fullscreen = false;
    bool focused = false;  // has the toplevel focus
    bool decorated = false;
    bool closable = false;
    bool enabled = false;  // takes input
    // Whether it is kept above others; nullopt until the window manager has
    // mapped it.
    std::optional<bool> always_on_top;
};

// One tray icon of a page, beside the program's own.
class TrayItem {
public:
    virtual ~TrayItem() = default;
    // Shows `icon`, written as the PNG file `name` in `folder` (tray hosts
    // load icons by name from a folder); the file shown before goes.
    virtual Result<void> show_icon(const Image& icon, const std::string& folder, const std::string& name) = 0;
    // Shows the desktop's icon for a program, and removes the file shown.
    virtual void show_fallback_icon() = 0;
    virtual void set_tooltip(const std::string& tooltip) = 0;
    virtual void set_title(const std::string& title) = 0;
    virtual void set_visible(bool visible) = 0;
    // Draws `menu` (null: an empty one, which a tray host needs) again.
    virtual void set_menu(const std::shared_ptr<MenuNode>& menu) = 0;
};

// A drawn menu item that the user chose, with its check state as drawn now.
using MenuClick = std::function<void(const std::shared_ptr<MenuNode>& node, bool checked)>;

class BuiltinPlatform {
public:
    virtual ~BuiltinPlatform() = default;

    // --- windows, by label ---
    // Their labels and geometry, the monitors and the pointer.
    virtual WindowGeometry& geometry() = 0;
    // nullopt for an unknown label.
    virtual std::optional<WindowFacts> window_facts(std::string_view label) = 0;
    virtual void set_maximized(std::string_view label, bool maximized) = 0;
    // As the window manager's close button: the program's window event
    // handler may cancel it.
    virtual void close(std::string_view label) = 0;

    // --- web views ---
    virtual bool has_web_view(std::string_view label) = 0;
    virtual void show_devtools(std::string_view label, bool shown) = 0;
    virtual void run_editing_command(ViewRef view, const std::string& command) = 0;

    // --- menus ---
    // Where the clicks on every drawn menu go; set once.
    virtual void on_menu_click(MenuClick click) = 0;
    // Puts `menu`'s items as a menu bar above the window's view in place of
    // the bar before; null only removes that one.
    virtual void set_menu_bar(std::string_view label, const std::shared_ptr<MenuNode>& menu) = 0;
    // Shows `menu` as a pop-up on the shown window, at `at` (physical pixels
    // inside the window) or at the pointer; the failure says why not.
    virtual Result<void> popup_menu(std::string_view label, const std::shared_ptr<MenuNode>& menu,
                                    std::optional<Position> at) = 0;

    // --- images and files ---
    // PNG, JPEG, GIF (first frame) ...
    virtual DecodedImage decode_image(std::span<const std::uint8_t> bytes, ImageLimits limits) = 0;
    // The contents of a regular file of at most `max_bytes`; nullopt for
    // anything else (a device or a FIFO would stall the program).
    virtual std::optional<std::string> read_regular_file(const std::string& path, std::size_t max_bytes) = 0;

    // --- tray icons ---
    // A new tray item, hidden until set_visible; null when the desktop has no
    // way to make one.
    virtual std::unique_ptr<TrayItem> create_tray_item(const std::string& id) = 0;
    // The program's own folder for icon files.
    virtual std::string own_icon_folder() = 0;
    // Whether `path` can hold icon files: created when missing; the
    // program's own folder is made private, another one must not be
    // writable by others.
    virtual bool usable_icon_folder(const std::string& path) = 0;

    // --- the application ---
    // "light" or "dark".
    virtual std::string theme() = 0;
    // Calls `changed` whenever the desktop's theme setting may have changed.
    virtual void watch_theme(std::function<void()> changed) = 0;
    // The web engine's and the toolkit's versions.
    virtual std::string engine_version() = 0;
    // How the program was installed: "deb" or "plain build".
    virtual std::string bundle_type() = 0;
    // The account's folders as this system reports them.
    virtual paths::NativeFolders path_environment() = 0;
    virtual std::string current_directory() = 0;

    // --- the pages ---
    // An event for one page only; dropped once the page has ended.
    virtual void emit_to_page(PageId page, std::string_view event, const nlohmann::json& payload) = 0;
    // Runs `step` once the main loop is idle (after the current call's reply).
    virtual void run_later(std::function<void()> step) = 0;
};

// Start at log-in, where the desktop has it.
class StartAtLogin {
public:
    virtual ~StartAtLogin() = default;
    virtual std::optional<bool> is_enabled() const = 0;  // nullopt when it cannot be read
    virtual Result<void> enable() const = 0;
    virtual Result<void> disable() const = 0;
};

enum class ShortcutState { pressed, released };
using ShortcutHandler = std::function<void(std::string_view accelerator, ShortcutState state)>;

// Global shortcuts, where the desktop has them: accelerators such as
// "Control+Shift+J" (ixel/accelerator.hpp).
class ShortcutRegistry {
public:
    virtual ~ShortcutRegistry() = default;
    // Fails when the accelerator is invalid or another client holds the keys.
    virtual Result<void> register_shortcut(std::string_view accelerator, ShortcutHandler handler) = 0;
    // Fails when the accelerator is invalid or not registered.
    virtual Result<void> unregister_shortcut(std::string_view accelerator) = 0;
    virtual bool is_registered(std::string_view accelerator) const = 0;
};

}  // namespace ixel
