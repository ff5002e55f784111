#pragma once
// The host commands that the program's own pages call by name, with a JSON
// object of named arguments and one reply.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ixel/app.hpp"

namespace ixel {

// The outcome of one command call: success with a JSON reply, or a rejection
// with a text for the calling page. No command rejects a call of its own
// making; rejections are only for unknown names and bad arguments.
struct CommandReply {
    enum class Outcome { success, unknown_command, invalid_argument };

    Outcome outcome = Outcome::success;
    nlohmann::json value;  // the reply, on success
    std::string error;     // the rejection text, otherwise

    static CommandReply success(nlohmann::json value);
    // "unknown command: <name>"
    static CommandReply unknown_command(std::string_view command);
    // "invalid argument '<argument>' for command '<command>': <problem>"
    static CommandReply invalid_argument(std::string_view argument, std::string_view command,
                                         std::string_view problem);

    bool ok() const { return outcome == Outcome::success; }
};

// Runs the command named exactly `name` (case-sensitive) with `args`, a JSON
// object of which each command reads only its own keys. A missing argument or
// one of the wrong JSON type rejects the call before any step runs.
CommandReply handle_command(App& app, std::string_view name, const nlohmann::json& args);

// The names of the host commands, in a fixed order, from the same table as
// handle_command.
std::vector<std::string_view> command_names();

}  // namespace ixel
