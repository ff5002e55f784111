#include "ixel/commands.hpp"

#include <type_traits>
#include <variant>

#include "ixel/hud_window.hpp"
#include "ixel/open_url.hpp"
#include "ixel/panel.hpp"
#include "ixel/panel_actions.hpp"
#include "ixel/state.hpp"

namespace ixel {

CommandReply CommandReply::success(nlohmann::json value) {
    CommandReply reply;
    reply.value = std::move(value);
    return reply;
}

CommandReply CommandReply::unknown_command(std::string_view command) {
    CommandReply reply;
    reply.outcome = Outcome::unknown_command;
    reply.error = "unknown command: " + std::string(command);
    return reply;
}

CommandReply CommandReply::invalid_argument(std::string_view argument, std::string_view command,
                                            std::string_view problem) {
    CommandReply reply;
    reply.outcome = Outcome::invalid_argument;
    reply.error = "invalid argument '" + std::string(argument) + "' for command '" +
                  std::string(command) + "': " + std::string(problem);
    return reply;
}

namespace {

// Reads one named argument of the expected JSON type, or says why not.
template <typename T>
std::variant<T, CommandReply> read_argument(const nlohmann::json& args, std::string_view command,
                                            std::string_view name) {
    constexpr bool is_bool = std::is_same_v<T, bool>;
    constexpr std::string_view expected = is_bool ? "expected a boolean" : "expected a string";
    const auto found = args.is_object() ? args.find(name) : args.end();
    if (found == args.end()) {
        return CommandReply::invalid_argument(name, command,
                                              std::string("missing, ") + std::string(expected));
    }
    const bool right_type = is_bool ? found->is_boolean() : found->is_string();
    if (!right_type) return CommandReply::invalid_argument(name, command, expected);
    return found->template get<T>();
}

}  // namespace

CommandReply handle_command(App& app, std::string_view name, const nlohmann::json& args) {
    if (name == "show_login") {
        show_login(app);
    } else if (name == "set_hud_cmd") {
        auto visible = read_argument<bool>(args, name, "visible");
        if (auto* rejected = std::get_if<CommandReply>(&visible)) return std::move(*rejected);
        set_hud(app, std::get<bool>(visible));
    } else if (name == "open_external") {
        auto url = read_argument<std::string>(args, name, "url");
        if (auto* rejected = std::get_if<CommandReply>(&url)) return std::move(*rejected);
        open_external(app, std::get<std::string>(url));
    } else if (name == "restore_panel") {
        restore_panel(app);
    } else if (name == "minimize_panel") {
        minimize_panel(app);
    } else if (name == "is_panel_hidden") {
        return CommandReply::success(is_panel_hidden(app));
    } else if (name == "toggle_panel_cmd") {
        toggle_panel(app);
    } else if (name == "set_ixel_state_cmd") {
        auto state = read_argument<std::string>(args, name, "state");
        if (auto* rejected = std::get_if<CommandReply>(&state)) return std::move(*rejected);
        set_ixel_state(app, std::get<std::string>(state));
    } else if (name == "notify_authenticated") {
        report_sign_in(app);
    } else {
        return CommandReply::unknown_command(name);
    }
    return CommandReply::success(nullptr);
}

}  // namespace ixel
