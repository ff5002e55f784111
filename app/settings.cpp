// The compiled-in settings of this build: identity, the three windows and
// where their pages come from. The identity comes from app/identity.cmake
// and the project's version, the dashboard URL from the build's
// IXEL_DASHBOARD_URL setting and whether the development servers count as the
// dashboard's from IXEL_DEVELOPMENT_ORIGINS.
#include "settings.hpp"

#include "ixel/placement.hpp"
#include "embedded_pictures.hpp"

#if !defined(IXEL_DASHBOARD_URL) || !defined(IXEL_DEVELOPMENT_ORIGINS)
#error "IXEL_DASHBOARD_URL and IXEL_DEVELOPMENT_ORIGINS must be set by the build"
#endif

namespace ixel {
namespace {

// The bubble and the HUD: small undecorated see-through windows over all
// others that never take the focus or show in the taskbar, each showing one
// of the program's own pages.
constexpr WindowSettings overlay_window(std::string_view label, std::string_view page, LogicalSize size) {
    return {
        .label = label,
        .page = {PageSource::Kind::local, page},
        .title = IXEL_PRODUCT_NAME,
        .size = size,
        .position = std::nullopt,
        .min_size = std::nullopt,
        .created_at_start = true,
        .visible = false,
        .decorations = false,
        .transparent = true,
        .shadow = false,
        .always_on_top = true,
        .skip_taskbar = true,
        .resizable = false,
        .minimizable = true,
        .maximizable = true,
        .closable = true,
        .focus = false,
        .first_frame = std::nullopt,
    };
}

// The bubble is the one window shown at start, at its own place.
constexpr WindowSettings bubble_window() {
    WindowSettings window = overlay_window(kBubble, "bubble.html", {72, 72});
    window.position = LogicalPoint{1180, 620};
    window.visible = true;
    return window;
}

constexpr WindowSettings kPanelWindow{
    .label = kPanel,
    .page = {PageSource::Kind::remote, IXEL_DASHBOARD_URL},
    .title = IXEL_PRODUCT_NAME,
    .size = {kPanelWidth, kPanelHeight},
    .position = std::nullopt,
    .min_size = LogicalSize{360, 480},
    .created_at_start = true,
    .visible = false,
    .decorations = true,
    .transparent = false,
    .shadow = true,
    .always_on_top = true,
    .skip_taskbar = false,
    .resizable = true,
    .minimizable = false,
    .maximizable = true,
    .closable = true,
    .focus = true,
    .first_frame = std::nullopt,
};

constexpr WindowSettings kHudWindow = overlay_window(kHud, "hud.html", {kHudWidth, kHudHeight});

WindowSettings with_first_frame(WindowSettings window, FirstFrame still) {
    window.first_frame = still;
    return window;
}

}  // namespace

const AppSettings& app_settings() {
    static const AppSettings settings{
        .product_name = IXEL_PRODUCT_NAME,
        .version = IXEL_VERSION,
        .semantic_version = {IXEL_VERSION_MAJOR, IXEL_VERSION_MINOR, IXEL_VERSION_PATCH},
        .identifier = IXEL_APP_ID,
        .package_name = IXEL_PACKAGE_NAME,
        .package_description = IXEL_PACKAGE_DESCRIPTION,
        .company_name = IXEL_COMPANY_NAME,
        .windows = {with_first_frame(bubble_window(), bubble_first_frame()), kPanelWindow, kHudWindow},
        .window_icon = window_icon_rgba(),
        .icon_set = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                     "icons/icon.ico"},
        .frontend_dir = "../public",
        .dev_server = "http://127.0.0.1:3000/",
        .dashboard_url = IXEL_DASHBOARD_URL,
        .development_origins = IXEL_DEVELOPMENT_ORIGINS,
        .host_bridge = true,
    };
    return settings;
}

}  // namespace ixel
