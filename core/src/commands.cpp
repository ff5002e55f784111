#include "ixel/commands.hpp"

#include <algorithm>
#include <iterator>
#include <type_traits>

#include "ixel/hud_window.hpp"
#include "ixel/open_url.hpp"
#include "ixel/panel.hpp"
#include "ixel/panel_actions.hpp"
#include "ixel/state.hpp"

namespace ixel {

namespace {

// No command rejects a call of its own making: rejections are only for
// unknown names and bad arguments, with these texts.
Error unknown_command(std::string_view command) { return fail("unknown command: ", command); }

Error invalid_argument(std::string_view argument, std::string_view command, std::string_view problem) {
    return fail("invalid argument '", argument, "' for command '", command, "': ", problem);
}

// Reads one named argument of the expected JSON type, or says why not.
template <typename T>
Result<T> read_argument(const nlohmann::json& args, std::string_view command,
                                            std::string_view name) {
    constexpr bool is_bool = std::is_same_v<T, bool>;
    constexpr std::string_view expected = is_bool ? "expected a boolean" : "expected a string";
    const auto found = args.is_object() ? args.find(name) : args.end();
    if (found == args.end()) {
        return invalid_argument(name, command, std::string("missing, ") + std::string(expected));
    }
    const bool right_type = is_bool ? found->is_boolean() : found->is_string();
    if (!right_type) return invalid_argument(name, command, expected);
    return found->template get<T>();
}

// A command that takes no argument: runs `step` and replies null.
template <void (*step)(App&)>
CallReply without_argument(App& app, std::string_view, const nlohmann::json&) {
    step(app);
    return nullptr;
}

// An argument's name as a template argument.
template <std::size_t N>
struct ArgumentName {
    constexpr ArgumentName(const char (&name)[N]) { std::copy_n(name, N, text); }
    constexpr std::string_view view() const { return {text, N - 1}; }
    char text[N];
};

// A command that reads one argument `key` of type T: runs `step` with it
// and replies null, or rejects the call when the argument is missing or of
// another type.
template <typename T, auto step, ArgumentName key>
CallReply with_argument(App& app, std::string_view command, const nlohmann::json& args) {
    auto value = read_argument<T>(args, command, key.view());
    if (!value) return std::move(value).error();
    step(app, *value);
    return nullptr;
}

// One host command: its name and what it does.
struct HostCommand {
    std::string_view name;
    CallReply (*run)(App& app, std::string_view name, const nlohmann::json& args);
};

using Json = const nlohmann::json&;

constexpr HostCommand kCommands[] = {
    {"show_login", without_argument<show_login>},
    {"set_hud_cmd", with_argument<bool, set_hud, "visible">},
    {"open_external", with_argument<std::string, open_external, "url">},
    {"restore_panel", without_argument<restore_panel>},
    {"minimize_panel", without_argument<minimize_panel>},
    {"is_panel_hidden", [](App& app, std::string_view, Json) { return CallReply(is_panel_hidden(app)); }},
    {"toggle_panel_cmd", without_argument<toggle_panel>},
    {"set_ixel_state_cmd", with_argument<std::string, set_ixel_state, "state">},
    {"notify_authenticated", without_argument<report_sign_in>},
};

}  // namespace

std::vector<std::string_view> command_names() {
    std::vector<std::string_view> names;
    for (const HostCommand& command : kCommands) names.push_back(command.name);
    return names;
}

CallReply handle_command(App& app, std::string_view name, const nlohmann::json& args) {
    const auto* command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                       [name](const HostCommand& entry) { return entry.name == name; });
    if (command == std::end(kCommands)) return unknown_command(name);
    return command->run(app, name, args);
}

}  // namespace ixel
