#pragma once
// The shape of the compiled-in application and window settings. The one
// record of this build is made by the build configuration (app/settings.hpp);
// nothing is read at run time.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ixel {

inline constexpr std::string_view kBubble = "bubble";
inline constexpr std::string_view kPanel = "panel";
inline constexpr std::string_view kHud = "hud";
// The program's own windows, each with a settings record: those its pages
// are granted the built-in operations in.
inline constexpr std::array kProgramWindows{kPanel, kBubble, kHud};
// The windows the dashboard opens with window.open: no settings record of
// their own and no rights over the host, whatever they load.
inline constexpr std::string_view kPopup = "popup";

struct LogicalPoint {
    double x = 0;
    double y = 0;
};

struct LogicalSize {
    double width = 0;
    double height = 0;
};

// Where a window's page comes from.
struct PageSource {
    enum class Kind { local, remote };
    Kind kind = Kind::local;
    // A path below the page folder for local pages ("bubble.html"), a URL otherwise.
    std::string_view location;
};

// A still picture of a page's first frame: straight-alpha RGBA, row-major,
// the window's size at scale factor 1 and twice that at 2. A window that has
// one shows it from its first map until its page has painted.
struct FirstFrame {
    std::span<const std::uint8_t> scale_1;
    std::span<const std::uint8_t> scale_2;
};

struct WindowSettings {
    std::string_view label;
    PageSource page;
    std::string_view title;
    LogicalSize size;
    std::optional<LogicalPoint> position;
    std::optional<LogicalSize> min_size;
    bool created_at_start = true;
    bool visible = true;
    bool decorations = true;
    bool transparent = false;
    bool shadow = true;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool resizable = true;
    bool minimizable = true;
    bool maximizable = true;
    bool closable = true;
    bool focus = true;
    std::optional<FirstFrame> first_frame;
};

struct SemanticVersion {
    unsigned major = 0, minor = 0, patch = 0;
};

inline constexpr std::size_t kWindowIconSide = 32;
inline constexpr std::size_t kWindowIconBytes = kWindowIconSide * kWindowIconSide * 4;

// The compiled-in application settings. The identity fields come from the
// build (app/identity.cmake), which also gives them to the packaging.
struct AppSettings {
    std::string_view product_name;  // window and tray names, the start-at-log-in entry
    std::string_view version;       // pages' app.version
    SemanticVersion semantic_version;
    std::string_view identifier;    // the desktop's application id (portal, desktop entry)
    std::string_view package_name;  // the process and engine names, the icon folder
    // No effect on this platform: the Debian package's summary, from the same build value.
    std::string_view package_description;
    // No effect on this platform: the package's vendor and the AppStream developer.
    std::string_view company_name;
    std::array<WindowSettings, 3> windows;
    // 32 x 32 straight-alpha RGBA, row-major, 4,096 bytes.
    std::span<const std::uint8_t, kWindowIconBytes> window_icon;
    // No effect on this platform: the icons of other systems' packages (the
    // Linux package installs app/icons/hicolor, rendered from the same artwork).
    std::array<std::string_view, 5> icon_set;
    // No effect at run time: the page folder that the build embeds, and the
    // development server that a development build of the pages would use.
    std::string_view frontend_dir;
    std::string_view dev_server;
    std::string_view dashboard_url;
    // Whether the build asked for the loopback development servers' pages to
    // count as the dashboard's (ixel/access.hpp: admits_development_origins).
    bool development_origins = false;
    bool host_bridge = true;
};

// The settings of the window with that label, if the table has one.
const WindowSettings* find_window_settings(const AppSettings& settings, std::string_view label);

}  // namespace ixel
