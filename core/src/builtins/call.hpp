#pragma once
// One built-in operation call as the group files answer it, and the tables
// in which each group lists the operations it answers; registry.cpp builds
// the one lookup map from these tables.
#include <span>
#include <string_view>

#include "ixel/bridge_ids.hpp"
#include "ixel/bridge_router.hpp"
#include "ixel/builtin_args.hpp"
#include "ixel/builtins/platform.hpp"

namespace ixel::builtins {

using nlohmann::json;

// One built-in operation call, after the access decision.
struct Call {
    std::string_view operation;
    args::Arguments args;     // names the operation in its failure texts
    std::string_view caller;  // label of the caller's window
    PageId page;              // the calling page, as the bridge numbers it
    ViewRef view;             // the view that shows it
};

inline CallReply reply(json value = nullptr) { return value; }

struct BuiltinState;  // page_tables.hpp

using OperationFunction = CallReply (*)(BuiltinState& state, const Call& call);

struct OperationEntry {
    std::string_view id;
    OperationFunction run;
};

using OperationTable = std::span<const OperationEntry>;

OperationTable app_operations();
OperationTable autostart_operations();
OperationTable image_operations();
OperationTable menu_operations();
OperationTable path_operations();
OperationTable resources_operations();
OperationTable shortcut_operations();
OperationTable tray_operations();
OperationTable webview_operations();
OperationTable window_operations();

}  // namespace ixel::builtins
