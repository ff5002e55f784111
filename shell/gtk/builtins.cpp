/*
 * Offers a call from a page to the groups of built-in operations in turn and turns whatever they
 * throw into a failure reply. The first group that returns a reply ends the search. One
 * BuiltinState is shared by all calls made through a handler and its copies.
 */
#include "builtins.hpp"

#include <array>
#include <memory>

#include "builtins_shared.hpp"

namespace ixel::gtk {
namespace {

using Group = std::optional<BridgeReply> (*)(BuiltinState&, const Call&);

constexpr std::array<Group, 10> kGroups{
    run_window_builtin, run_app_builtin,  run_webview_builtin,   run_path_builtin,     run_image_builtin,
    run_menu_builtin,   run_tray_builtin, run_resources_builtin, run_shortcut_builtin, run_autostart_builtin,
};

BridgeReply failure(std::string text) { return BridgeReply{false, nullptr, std::move(text)}; }

std::optional<BridgeReply> run(BuiltinState& state, const Call& call) {
    // An operation checks all its arguments before it changes anything, so a
    // failure reply always means that nothing happened.
    try {
        for (Group group : kGroups) {
            if (auto answer = group(state, call)) return answer;
        }
        // No group knows the operation. This is not a failure reply, so the caller can tell the
        // two apart.
        return std::nullopt;
    } catch (const args::BadArgument& bad) {
        return failure("invalid argument '" + bad.key + "' for " + std::string(call.operation) + ": " + bad.expected);
    } catch (const args::CallFailed& failed) {
        return failure(std::string(call.operation) + ": " + failed.message);
    } catch (const std::bad_alloc&) {
        // Must stand before std::exception, its base class, which would otherwise catch it first.
        return failure(std::string(call.operation) + ": out of memory");
    } catch (const std::exception& e) {
        return failure(std::string(call.operation) + ": " + e.what());
    }
}

}  // namespace

BuiltinHandler make_builtin_handler(BuiltinContext context) {
    auto state = std::make_shared<BuiltinState>(context);
    // Lets code that has only a BuiltinState& make a weak pointer to it, as the theme watcher
    // does.
    state->self = state;
    return [state](std::string_view operation, const json& args, std::string_view caller,
                   WebKitWebView* view) -> std::optional<BridgeReply> {
        // Arguments that are not a JSON object, such as null or an array, count as an empty
        // object. It is static so that a reference to it stays valid.
        static const json kNoArguments = json::object();
        const Call call{operation, args.is_object() ? args : kNoArguments, caller, view};
        return run(*state, call);
    };
}

}  // namespace ixel::gtk
