#pragma once
// The client side of the desktop's GlobalShortcuts portal as plain data and
// decisions, with no D-Bus library: which call comes next, what a response or
// signal means, and the one warning for each way the bind can fail. The GIO
// part (portal_shortcut.hpp) only carries messages to and from the bus.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ixel/accelerator.hpp"

namespace ixel::gtk::portal {

inline constexpr std::string_view kBusName = "org.freedesktop.portal.Desktop";
inline constexpr std::string_view kObjectPath = "/org/freedesktop/portal/desktop";
inline constexpr std::string_view kShortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
inline constexpr std::string_view kRequestInterface = "org.freedesktop.portal.Request";
inline constexpr std::string_view kSessionInterface = "org.freedesktop.portal.Session";
inline constexpr std::string_view kRegistryInterface = "org.freedesktop.host.portal.Registry";

// The shortcut's trigger in the portal's trigger notation:
// "CTRL+SHIFT+j".
std::string preferred_trigger(const Accelerator& accelerator);

// The object path at which the portal answers a call made with `token` by
// the connection `unique_name` (":1.42" -> ".../request/1_42/<token>").
std::string request_path(std::string_view unique_name, std::string_view token);

// A shortcut as the portal reports it bound.
struct BoundShortcut {
    std::string id;
    std::string trigger_description;  // empty when the desktop gave none
};

// What a Response signal carries that the client reads.
struct ResponseResults {
    std::optional<std::string> session_handle;       // CreateSession
    std::optional<std::vector<BoundShortcut>> shortcuts;  // BindShortcuts
};

struct ShortcutBinding {
    std::string id;                 // stable across runs
    std::string description;        // what the shortcut does, for the desktop's dialog
    std::string preferred_trigger;  // the portal's trigger notation
    std::string shown_as;           // as the program writes it: "Ctrl+Shift+J"
    std::string app_id;             // the desktop file's name without ".desktop"; empty for none
};

// The next method call to make on the portal; `request` is the path at
// which its Response is expected. Register names the program to portals
// that tell programs outside a sandbox apart by their connection; its
// outcome does not matter (older portals lack the interface).
struct RegisterCall {
    std::string app_id;
};
struct CreateSessionCall {
    std::string handle_token;
    std::string session_handle_token;
    std::string request;
};
struct BindShortcutsCall {
    std::string session_handle;
    std::string handle_token;
    std::string request;
};
using NextCall = std::variant<std::monostate, RegisterCall, CreateSessionCall, BindShortcutsCall>;

// One global-shortcut session with the portal, from its creation until the
// program ends or the desktop closes it. Failures end the client with one
// warning; afterwards every input is ignored.
class ShortcutClient {
public:
    enum class Stage { idle, registering, creating_session, binding, bound, ended };

    // `unique_name`: this connection's name on the session bus; tokens are
    // made from `token_stem` (letters, digits and '_').
    ShortcutClient(std::string unique_name, ShortcutBinding shortcut, std::string token_stem);

    Stage stage() const { return stage_; }

    // The first call: Register when the shortcut has an app id, else
    // CreateSession.
    NextCall start();

    // Register was answered, with success or an error: CreateSession.
    NextCall registered();

    // The call whose Response was expected at `request` failed with a D-Bus
    // error (`error_name` as "org.freedesktop.DBus.Error.ServiceUnknown",
    // empty for a local failure).
    void call_failed(std::string_view request, std::string_view error_name, std::string_view message);

    // The request handle that the call expected at `request` returned; a
    // portal older than the handle-token rule answers at another path.
    void request_handle(std::string_view request, std::string_view handle);

    // A Response signal at `path`. Responses to other requests are ignored.
    NextCall response(std::string_view path, std::uint32_t code, const ResponseResults& results);

    // An Activated signal: true when it is a press of our bound shortcut.
    bool activated(std::string_view session_handle, std::string_view shortcut_id) const;

    // ShortcutsChanged: the new trigger description of our shortcut, if the
    // change concerns it.
    std::optional<std::string> shortcuts_changed(std::string_view session_handle,
                                                 const std::vector<BoundShortcut>& shortcuts);

    // The session's Closed signal at `session_handle`.
    void closed(std::string_view session_handle);

    // The trigger description the desktop bound ("" until bound, or none given).
    const std::string& trigger_description() const { return trigger_; }

    // The warning raised by the last input, once.
    std::optional<std::string> take_warning();

private:
    std::string next_token();
    CreateSessionCall create_session();
    void fail(std::string reason);

    std::string unique_name_;
    ShortcutBinding shortcut_;
    std::string token_stem_;
    unsigned tokens_made_ = 0;
    Stage stage_ = Stage::idle;
    std::string pending_request_;  // path of the Response awaited
    std::string session_handle_;
    std::string trigger_;
    std::optional<std::string> warning_;
};

// The text of the warning printed for a failure reason (ixel/warning.hpp adds the prefix).
std::string warning_text(std::string_view reason, std::string_view shown_as);

}  // namespace ixel::gtk::portal
