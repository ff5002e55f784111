#pragma once
// The host commands that the program's own pages call by name, with a JSON
// object of named arguments and one reply.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ixel/app.hpp"
#include "ixel/bridge_router.hpp"

namespace ixel {

// Runs the command named exactly `name` (case-sensitive) with `args`, a JSON
// object of which each command reads only its own keys. A missing argument or
// one of the wrong JSON type rejects the call before any step runs.
CallReply handle_command(App& app, std::string_view name, const nlohmann::json& args);

// The names of the host commands, in a fixed order, from the same table as
// handle_command.
std::vector<std::string_view> command_names();

}  // namespace ixel
