#pragma once
// The panel as the assistant's browser: what a page may have of the engine
// that shows it. One rule decides every question: the dashboard's own pages
// (the origin test that grants the dashboard its access rules), in the
// panel's top frame, get what a browser gives an installed web app; every
// other page (a page the panel navigated to, a pop-up, the program's own
// pages) gets a prompt refusal. Nothing is ever left unanswered. When a
// failed load is tried again is ixel/load_retry.hpp; the browser keys and
// the zoom are ixel/browser_keys.hpp.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ixel/access.hpp"

namespace ixel {

// What a page asks of its browser.
enum class PageRequest {
    microphone,
    camera,
    screen_capture,
    device_labels,  // enumerateDevices with the devices' names
    notifications,
    geolocation,
    pointer_lock,
    clipboard_read,
    media_key_system,
    storage_access,
    media_plugins,
    other,  // whatever else the engine asks about
};

enum class BrowserAnswer { grant, refuse };

// One kind of request: the name under which navigator.permissions knows it
// (empty when it has none) and the dashboard's answer. Every other page is
// refused everything.
struct RequestRule {
    PageRequest request;
    std::string_view permission_name;
    BrowserAnswer dashboard;
};

inline constexpr std::array kRequestRules{
    RequestRule{PageRequest::microphone, "microphone", BrowserAnswer::grant},
    RequestRule{PageRequest::device_labels, "", BrowserAnswer::grant},
    RequestRule{PageRequest::notifications, "notifications", BrowserAnswer::grant},
    RequestRule{PageRequest::camera, "camera", BrowserAnswer::refuse},
    RequestRule{PageRequest::screen_capture, "display-capture", BrowserAnswer::refuse},
    RequestRule{PageRequest::geolocation, "geolocation", BrowserAnswer::refuse},
    RequestRule{PageRequest::pointer_lock, "pointer-lock", BrowserAnswer::refuse},
    RequestRule{PageRequest::clipboard_read, "clipboard-read", BrowserAnswer::refuse},
    RequestRule{PageRequest::media_key_system, "", BrowserAnswer::refuse},
    RequestRule{PageRequest::storage_access, "storage-access", BrowserAnswer::refuse},
    RequestRule{PageRequest::media_plugins, "", BrowserAnswer::refuse},
    RequestRule{PageRequest::other, "", BrowserAnswer::refuse},
};

// The origins whose pages count as the dashboard: the remote grants of the
// access rules.
struct BrowserPolicy {
    std::vector<AccessGrant> dashboard_grants;
};

// The dashboard's origins of a build with that dashboard URL, the development
// servers only where it admits them (admits_development_origins).
// std::nullopt when `dashboard_url` is not an http or https URL.
std::optional<BrowserPolicy> make_browser_policy(std::string_view dashboard_url,
                                                 bool development_origins_asked = false);

// Who asks: the window that holds the view and the URL of the view's top
// frame (the engine's requests carry no origin of their own).
struct Asker {
    std::string_view window_label;
    std::string_view top_frame_url;
};

// Whether the asker is the dashboard: the panel's top frame on one of the
// dashboard's origins.
bool is_dashboard(const BrowserPolicy& policy, const Asker& asker);

// The answer to a request.
BrowserAnswer answer(const BrowserPolicy& policy, const Asker& asker, PageRequest request);

// The answer to the engine's permission-state query for `permission_name`
// asked by a frame of `query_origin` ("scheme://host[:port]") in the
// asker's view: what a request would get, and a refusal for a frame of
// another origin than the top frame's and for names the table lacks.
BrowserAnswer answer_query(const BrowserPolicy& policy, const Asker& asker, std::string_view permission_name,
                           std::string_view query_origin);

// The requests refused to every page, the dashboard included. The engine
// holds some requests of a hidden page until it is shown; the browser answers
// these in the page itself so that none waits.
std::vector<PageRequest> refused_to_every_page();

// Whether window.open opens a pop-up: only the dashboard, only during a user
// gesture (browsers block the others).
BrowserAnswer answer_popup(const BrowserPolicy& policy, const Asker& asker, bool user_gesture);

// --- the panel's top page --------------------------------------------------

// How a navigation of the panel's top frame came about, as far as the engine
// tells. The engine does not name the frame that started it, but the request
// it shows the program carries that frame's URL or origin as its Referer,
// even when the frame's page asks for no referrer.
struct TopNavigation {
    std::string_view current_url;    // the page the top frame shows now; empty before the first
    std::string_view referrer;       // the request's Referer; empty when it carries none
    bool user_gesture = false;       // a click or key press in the frame that started it
    bool revisit = false;            // a reload or a step through the history
    bool by_program = false;         // the program's own load (start-up, recovery, "Back to Ixel")
};

// Whether the top frame may go: the program's own loads, any navigation made
// during a user gesture, a reload or a step through the history (pages it
// showed already), and one started by a frame of the current top page's own
// origin. A frame of another origin is refused, so that a framed page
// cannot take the panel over. A navigation that names no source cannot be
// told apart from one by a framed page: it is refused while the panel shows
// the dashboard, and goes elsewhere, where the page's host is shown.
BrowserAnswer answer_top_navigation(const BrowserPolicy& policy, const TopNavigation& navigation);

// How a download came about. The engine names neither the frame that
// started it nor a gesture: the request's Referer names the frame, and a
// blob: URL the origin that made it; the gesture is the one of the
// navigation request that turned into the download.
struct DownloadStart {
    std::string_view url;
    std::string_view referrer;  // empty when the request carries none
    bool user_gesture = false;
};

// The frame that started a download, as far as the request names it: the
// origin inside a blob: URL, else the Referer; empty when neither names one.
std::string download_source(const DownloadStart& download);

// Whether a download may go: one made during a user gesture, or one that a
// frame on the dashboard's origins started. Without a gesture a frame of
// another origin, or one that names none (a data: URL), is refused.
BrowserAnswer answer_download(const BrowserPolicy& policy, const DownloadStart& download);

// The text that names a page's origin to the user: its host (with the port
// when not the scheme's default), marked as not secure for http; for a blob:
// URL the host of the origin inside it, which made it; the URL's scheme for
// pages that have no host ("about:", "data:"...).
std::string origin_label(std::string_view url);

// Two names of a window joined ("first — second"), either alone when the
// other is empty: the panel's "Ixel — host".
std::string window_title(std::string_view first, std::string_view second);

// A pop-up's title: the host of the page it shows first, then the page's
// title without control or direction characters ("host — title"), so that
// no title can put another host where the user reads the pop-up's.
std::string popup_title(std::string_view url, std::string_view page_title);

// The origins given notification permission before any page runs, so that
// Notification.permission reads as a request would be answered.
std::vector<std::string> notification_origins(const BrowserPolicy& policy);

}  // namespace ixel
