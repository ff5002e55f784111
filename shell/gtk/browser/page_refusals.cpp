#include "browser/page_refusals.hpp"

#include <array>
#include <string>
#include <string_view>

#include "ixel/browser_policy.hpp"
#include "web/user_script.hpp"

namespace ixel::gtk {
namespace {

// A request the page's script can answer by itself, and the script that
// does. Requests the engine answers promptly in every state need no row.
struct PageRefusal {
    PageRequest request;
    std::string_view script;
};

// getCurrentPosition and watchPosition call their error callback with
// PERMISSION_DENIED, in a microtask as the engine would (a hidden page's
// timers may be throttled, microtasks never are); watchPosition returns a
// watch id, and a clearWatch before the answer holds it back. The engine
// still gets the request, with callbacks that do nothing: it reads
// navigator.permissions as "prompt" for what a page never asked for, and as
// "denied" once a request was refused.
constexpr std::string_view kGeolocationRefusal = R"js(
(() => {
  const Located = globalThis.Geolocation;
  const PositionError = globalThis.GeolocationPositionError;
  if (!Located || !PositionError) return;
  const denied = () => Object.defineProperties(Object.create(PositionError.prototype), {
    code: { value: PositionError.PERMISSION_DENIED, enumerable: true },
    message: { value: "User denied Geolocation", enumerable: true },
  });
  const watching = new Set();
  let lastWatch = 0;
  const ask = Located.prototype.getCurrentPosition;
  const ignore = () => {};
  const refuse = (geolocation, success, error, watch) => {
    if (typeof success !== "function") throw new TypeError("Argument 1 ('successCallback') must be a function");
    ask.call(geolocation, ignore, ignore);
    queueMicrotask(() => {
      if (watch !== undefined && !watching.delete(watch)) return;
      if (typeof error === "function") error(denied());
    });
  };
  const clearWatch = Located.prototype.clearWatch;
  const method = (value) => ({ value, writable: true, configurable: true });
  Object.defineProperties(Located.prototype, {
    getCurrentPosition: method(function getCurrentPosition(success, error) { refuse(this, success, error); }),
    watchPosition: method(function watchPosition(success, error) {
      const id = ++lastWatch;
      watching.add(id);
      refuse(this, success, error, id);
      return id;
    }),
    clearWatch: method(function (id) { if (!watching.delete(id)) clearWatch.call(this, id); }),
  });
})();
)js";

constexpr std::array kPageRefusals{
    PageRefusal{PageRequest::geolocation, kGeolocationRefusal},
};

// One script for the refusals the rule gives every page.
const std::string& refusal_script() {
    static const std::string script = [] {
        std::string text;
        for (const PageRequest request : refused_to_every_page()) {
            for (const auto& refusal : kPageRefusals) {
                if (refusal.request == request) text += refusal.script;
            }
        }
        return text;
    }();
    return script;
}

}  // namespace

void refuse_in_page(WebKitWebView* view) {
    const std::string& text = refusal_script();
    if (text.empty()) return;
    const UserScriptPtr script(
        webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script.get());
}

}  // namespace ixel::gtk
