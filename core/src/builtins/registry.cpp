/*
 * Gathers the operation tables of all groups into one lookup map and gives the host two callbacks
 * that share one BuiltinState. The first finds the handler by operation name and runs it, turning
 * standard exceptions into error replies; the second releases what an ended page held.
 */
#include <array>
#include <map>
#include <memory>

#include "ixel/builtins/builtins.hpp"
#include "page_tables.hpp"

namespace ixel {
namespace {

using namespace builtins;

// Holds functions, not tables. Both the lookup map and the id list walk this array, so a group
// added here reaches both.
constexpr std::array kGroups{
    app_operations,       autostart_operations, image_operations, menu_operations,    path_operations,
    resources_operations, shortcut_operations,  tray_operations,  webview_operations, window_operations,
};

// Every identifier that the built-ins answer, with its handler.
const std::map<std::string_view, OperationFunction>& registry() {
    // Built once, on the first lookup. With a duplicate id, emplace keeps the entry of the earlier
    // group.
    static const auto handlers = [] {
        std::map<std::string_view, OperationFunction> map;
        for (auto group : kGroups) {
            for (const OperationEntry& entry : group()) map.emplace(entry.id, entry.run);
        }
        return map;
    }();
    return handlers;
}

CallReply failure(std::string text) { return Error{std::move(text)}; }

std::optional<CallReply> run(BuiltinState& state, const Call& call) {
    // An operation checks all its arguments before it changes anything, so a
    // failure reply always means that nothing happened. Its failure is the
    // reply's text as it stands.
    try {
        const auto handler = registry().find(call.operation);
        // No value means that no built-in has this name, which differs from an error reply.
        if (handler == registry().end()) return std::nullopt;
        return handler->second(state, call);
    } catch (const std::bad_alloc&) {
        // Must precede the std::exception handler, which would otherwise catch bad_alloc too.
        return failure(std::string(call.operation) + ": out of memory");
    } catch (const std::exception& e) {
        return failure(std::string(call.operation) + ": " + e.what());
    }
}

}  // namespace

std::vector<std::string_view> builtin_operation_ids() {
    std::vector<std::string_view> ids;
    for (auto group : kGroups) {
        for (const OperationEntry& entry : group()) ids.push_back(entry.id);
    }
    return ids;
}

Builtins make_builtins(BuiltinContext context) {
    auto state = std::make_shared<BuiltinState>(context);
    // Lets handlers create callbacks, such as those for shortcuts, that don't keep the state
    // alive.
    state->self = state;
    context.platform.on_menu_click(
        [weak = std::weak_ptr<BuiltinState>(state)](const std::shared_ptr<MenuNode>& node, bool checked) {
            // Once the state is gone, the lock fails and a late click is ignored.
            if (auto owner = weak.lock()) menu_item_chosen(*owner, node, checked);
        });
    auto run_operation = [state](std::string_view operation, const json& args,
                                 const PageCaller& caller) -> std::optional<CallReply> {
        static const json kNoArguments = json::object();
        // Arguments that aren't an object, such as null or [1], count as an empty object.
        return run(*state, Call{operation, args::Arguments{args.is_object() ? args : kNoArguments, operation},
                                caller.window_label, caller.page, caller.view});
    };
    auto page_ended = [state](PageId page) { release_page(*state, page); };
    return Builtins{std::move(run_operation), std::move(page_ended)};
}

}  // namespace ixel
