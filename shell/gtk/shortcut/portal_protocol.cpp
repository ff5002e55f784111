/*
 * Steps one shortcut through the portal's handshake as a state machine, handing back the next call
 * for the caller to send. start() leads to Register or straight to CreateSession, registered() to
 * CreateSession, and successful responses to BindShortcuts and then the bound stage.
 * pending_request_ ties an answer to the call under way, session_handle_ ties later signals to the
 * session, and input that fits neither is dropped. Failures go through fail(), which keeps a
 * warning until take_warning() collects it, so the caller has to ask after an input.
 */
#include "shortcut/portal_protocol.hpp"

#include <algorithm>
#include <utility>

namespace ixel::gtk::portal {
namespace {

struct TriggerModifier {
    AcceleratorModifier flag;
    std::string_view name;
};

// In the order the portal's trigger notation writes modifiers.
constexpr TriggerModifier kTriggerModifiers[] = {
    {kModControl, "CTRL"},
    {kModAlt, "ALT"},
    {kModShift, "SHIFT"},
    {kModSuper, "LOGO"},
};

// What a failed call means, by its D-Bus error name; a name ending in '.'
// stands for every error below it.
struct CallError {
    std::string_view name;
    std::string_view reason;
};

constexpr std::string_view kNoPortal = "no desktop portal (org.freedesktop.portal.Desktop) is on the session bus";
constexpr std::string_view kNoInterface = "the desktop portal has no GlobalShortcuts interface";

constexpr CallError kCallErrors[] = {
    {"org.freedesktop.DBus.Error.ServiceUnknown", kNoPortal},
    {"org.freedesktop.DBus.Error.NameHasNoOwner", kNoPortal},
    {"org.freedesktop.DBus.Error.Spawn.", kNoPortal},
    {"org.freedesktop.DBus.Error.UnknownMethod", kNoInterface},
    {"org.freedesktop.DBus.Error.UnknownInterface", kNoInterface},
    {"org.freedesktop.DBus.Error.UnknownObject", kNoInterface},
};

// An error outside the table, or an empty name from a local failure, gives nullopt, and
// call_failed() then quotes the message instead.
std::optional<std::string_view> reason_of_error(std::string_view error_name) {
    for (const CallError& error : kCallErrors) {
        // "org.freedesktop.DBus.Error.Spawn.ChildExited" matches the entry ending in "Spawn." by
        // prefix; entries without the final dot must match whole. back() needs every table name to
        // be non-empty.
        const bool prefix = error.name.back() == '.';
        if (prefix ? error_name.starts_with(error.name) : error_name == error.name) return error.reason;
    }
    return std::nullopt;
}

// Response codes of org.freedesktop.portal.Request.
constexpr std::uint32_t kResponseSuccess = 0;
constexpr std::uint32_t kResponseCancelled = 1;

}  // namespace

std::string preferred_trigger(const Accelerator& accelerator) {
    std::string trigger;
    for (const TriggerModifier& modifier : kTriggerModifiers) {
        if (accelerator.modifiers & modifier.flag) trigger += std::string(modifier.name) + "+";
    }
    return trigger + accelerator.keysym;
}

std::string request_path(std::string_view unique_name, std::string_view token) {
    std::string sender(unique_name.starts_with(':') ? unique_name.substr(1) : unique_name);
    // Elements of a D-Bus object path may hold only letters, digits and '_', so the dots of the
    // unique name cannot stay.
    std::replace(sender.begin(), sender.end(), '.', '_');
    return std::string(kObjectPath) + "/request/" + sender + "/" + std::string(token);
}

// Names only what works on every desktop: the portal's warning often comes on
// a desktop that shows no tray icons (GNOME without its AppIndicator
// extension), where pointing at the tray menu would send the user nowhere.
std::string warning_text(std::string_view reason, std::string_view shown_as) {
    // The reason gets its full stop in this text, so callers pass reasons without one.
    const std::string keys(shown_as);
    return keys + " is not bound through the desktop's GlobalShortcuts portal: " +
           std::string(reason) + ". " + keys +
           " still works through the X11 key grab, which in a Wayland session sees the keys only while an X11 "
           "window has the keyboard focus; the bubble and the launcher's actions still show and hide the panel.";
}

ShortcutClient::ShortcutClient(std::string unique_name, ShortcutBinding shortcut, std::string token_stem)
    : unique_name_(std::move(unique_name)), shortcut_(std::move(shortcut)), token_stem_(std::move(token_stem)) {}

// The counter goes up before use and is never reset, so a stem "t" gives "t_1", then "t_2", and no
// token repeats within a client.
std::string ShortcutClient::next_token() { return token_stem_ + "_" + std::to_string(++tokens_made_); }

void ShortcutClient::fail(std::string reason) {
    stage_ = Stage::ended;
    // With no path awaited, late responses and call errors no longer match. session_handle_ keeps
    // its value, so the signal methods have to check the stage as well.
    pending_request_.clear();
    warning_ = warning_text(reason, shortcut_.shown_as);
}

// The exchange leaves the member empty; moving from the optional would leave it engaged and the
// warning would be reported again.
std::optional<std::string> ShortcutClient::take_warning() { return std::exchange(warning_, std::nullopt); }

NextCall ShortcutClient::start() {
    if (stage_ != Stage::idle) return std::monostate{};
    if (shortcut_.app_id.empty()) return create_session();
    stage_ = Stage::registering;
    return RegisterCall{shortcut_.app_id};
}

NextCall ShortcutClient::registered() {
    if (stage_ != Stage::registering) return std::monostate{};
    return create_session();
}

CreateSessionCall ShortcutClient::create_session() {
    // Braced initialisers run left to right: in a new client the request gets token 1 and the
    // session token 2, which leaves 3 for BindShortcuts.
    CreateSessionCall call{next_token(), next_token(), {}};
    // The path is worked out before the call is sent, so a Response that arrives ahead of the
    // method's own reply is still recognised.
    call.request = pending_request_ = request_path(unique_name_, call.handle_token);
    stage_ = Stage::creating_session;
    return call;
}

void ShortcutClient::call_failed(std::string_view request, std::string_view error_name, std::string_view message) {
    if (pending_request_.empty() || request != pending_request_) return;
    if (auto reason = reason_of_error(error_name)) return fail(std::string(*reason));
    // A path is awaited only while creating the session or binding, so any other stage here means
    // BindShortcuts.
    const std::string method = stage_ == Stage::creating_session ? "CreateSession" : "BindShortcuts";
    fail("the portal's " + method + " call failed (" + std::string(message) + ")");
}

void ShortcutClient::request_handle(std::string_view request, std::string_view handle) {
    // From here on response() and call_failed() compare with the new path, and the predicted one
    // no longer matches.
    if (!pending_request_.empty() && request == pending_request_) pending_request_ = std::string(handle);
}

NextCall ShortcutClient::response(std::string_view path, std::uint32_t code, const ResponseResults& results) {
    if (pending_request_.empty() || path != pending_request_) return std::monostate{};
    // Cleared first so that a repeated Response is ignored; the step to BindShortcuts below sets
    // the next path.
    pending_request_.clear();
    // Handled ahead of the stages because a cancelled dialog ends the client with the same reason
    // in both.
    if (code == kResponseCancelled) {
        fail("the user cancelled the desktop's shortcut dialog");
        return std::monostate{};
    }

    if (stage_ == Stage::creating_session) {
        if (code != kResponseSuccess) {
            fail("the desktop refused the shortcut session (response " + std::to_string(code) + ")");
        } else if (!results.session_handle || results.session_handle->empty()) {
            fail("the portal created a session without naming it");
        } else {
            session_handle_ = *results.session_handle;
            stage_ = Stage::binding;
            BindShortcutsCall call{session_handle_, next_token(), {}};
            call.request = pending_request_ = request_path(unique_name_, call.handle_token);
            return call;
        }
        return std::monostate{};
    }

    // Binding.
    if (code != kResponseSuccess) {
        fail("the desktop refused to bind the shortcut (response " + std::to_string(code) + ")");
        return std::monostate{};
    }
    // value_or returns a copy, which this reference keeps alive to the end of the function, so the
    // iterator found in it stays valid. A missing list counts as an empty one and fails below.
    const auto& bound = results.shortcuts.value_or(std::vector<BoundShortcut>{});
    const auto ours = std::find_if(bound.begin(), bound.end(), [&](const BoundShortcut& s) { return s.id == shortcut_.id; });
    if (ours == bound.end()) {
        fail("the desktop bound no keys to the shortcut");
        return std::monostate{};
    }
    stage_ = Stage::bound;
    trigger_ = ours->trigger_description;
    return std::monostate{};
}

bool ShortcutClient::activated(std::string_view session_handle, std::string_view shortcut_id) const {
    return stage_ == Stage::bound && session_handle == session_handle_ && shortcut_id == shortcut_.id;
}

std::optional<std::string> ShortcutClient::shortcuts_changed(std::string_view session_handle,
                                                             const std::vector<BoundShortcut>& shortcuts) {
    if (stage_ != Stage::bound || session_handle != session_handle_) return std::nullopt;
    for (const BoundShortcut& shortcut : shortcuts) {
        if (shortcut.id != shortcut_.id) continue;
        trigger_ = shortcut.trigger_description;
        // An empty description is still returned as a value; nullopt is kept for changes that do
        // not name our shortcut.
        return trigger_;
    }
    return std::nullopt;
}

void ShortcutClient::closed(std::string_view session_handle) {
    if (session_handle_.empty() || session_handle != session_handle_) return;
    // After a failure the old handle still matches, so this check keeps a late Closed signal from
    // raising a second warning.
    if (stage_ != Stage::binding && stage_ != Stage::bound) return;
    fail("the desktop closed the shortcut session");
}

}  // namespace ixel::gtk::portal
