// Global shortcuts registered by pages. A page owns what it registered: it
// may unregister only those, and they go away with the page. Presses and
// releases reach the registering page as "ixel-shortcut" events.
#include <algorithm>
#include <cctype>

#include "builtins/shared.hpp"
#include "shortcut/global_shortcut.hpp"

namespace ixel::gtk {
namespace {

constexpr std::size_t kMaxShortcutsPerCall = 64;
constexpr std::string_view kShortcutEvent = "ixel-shortcut";

// The canonical form of an accelerator argument. A grab of an unmodified
// key would take that key from every application (and let a page see every
// press of it), so a page's shortcut needs Control, Alt or Super, except for
// the function keys.
std::string checked_accelerator(const std::string& text, const char* key) {
    auto parsed = parse_accelerator(text);
    if (auto* error = std::get_if<std::string>(&parsed)) throw args::BadArgument(key, *error);
    const Accelerator& accelerator = std::get<Accelerator>(parsed);
    const bool function_key = accelerator.key_label.size() >= 2 && accelerator.key_label.front() == 'F' &&
                              std::isdigit(static_cast<unsigned char>(accelerator.key_label[1]));
    if ((accelerator.modifiers & (kModControl | kModAlt | kModSuper)) == 0 && !function_key) {
        throw args::BadArgument(key, "'" + text + "' needs Control, Alt or Super (or a function key)");
    }
    return accelerator_text(accelerator);
}

std::vector<std::string> accelerators(const json& arguments) {
    const char* key = args::has(arguments, "shortcuts") ? "shortcuts" : "shortcut";
    std::vector<std::string> result;
    for (const std::string& text : args::one_or_more_texts(arguments, key, kMaxShortcutsPerCall)) {
        const std::string canonical = checked_accelerator(text, key);
        if (std::find(result.begin(), result.end(), canonical) == result.end()) result.push_back(canonical);
    }
    return result;
}

GlobalShortcuts& facility(BuiltinState& state) {
    if (!state.context.shortcuts) throw args::CallFailed("global shortcuts are not available");
    return *state.context.shortcuts;
}

CallReply is_registered(BuiltinState& state, const Call& call) {
    const std::string accelerator = checked_accelerator(args::text(call.args, "shortcut"), "shortcut");
    return reply(state.context.shortcuts && state.context.shortcuts->is_registered(accelerator));
}

CallReply register_shortcuts(BuiltinState& state, const Call& call) {
    const std::vector<std::string> wanted = accelerators(call.args);
    GlobalShortcuts& shortcuts = facility(state);
    PageState& page = page_of(state, call);
    for (const std::string& accelerator : wanted) {
        if (shortcuts.is_registered(accelerator)) throw args::CallFailed(accelerator + " is already registered");
    }
    // All or nothing: a failure takes back what this call registered.
    std::vector<std::string> done;
    for (const std::string& accelerator : wanted) {
        auto error = shortcuts.register_shortcut(
            accelerator, [weak = state.self, page_id = call.page](std::string_view name, ShortcutState pressed) {
                auto owner = weak.lock();
                if (!owner) return;
                send_to_page(
                    *owner, page_id, kShortcutEvent,
                    {{"accelerator", name}, {"state", pressed == ShortcutState::pressed ? "pressed" : "released"}});
            });
        if (error) {
            for (const std::string& registered : done) shortcuts.unregister_shortcut(registered);
            throw args::CallFailed("cannot register " + accelerator + ": " + *error);
        }
        done.push_back(accelerator);
    }
    page.shortcuts.insert(done.begin(), done.end());
    return reply(done);
}

CallReply unregister_shortcuts(BuiltinState& state, const Call& call) {
    const std::vector<std::string> wanted = accelerators(call.args);
    GlobalShortcuts& shortcuts = facility(state);
    PageState& page = page_of(state, call);
    for (const std::string& accelerator : wanted) {
        if (!page.shortcuts.contains(accelerator))
            throw args::CallFailed(accelerator + " was not registered by this page");
    }
    for (const std::string& accelerator : wanted) {
        shortcuts.unregister_shortcut(accelerator);
        page.shortcuts.erase(accelerator);
    }
    return reply();
}

constexpr OperationEntry kOperations[] = {
    {"shortcut.is_registered", is_registered},
    {"shortcut.register", register_shortcuts},
    {"shortcut.unregister", unregister_shortcuts},
};

}  // namespace

void release_page_shortcuts(BuiltinState& state, PageState& page) {
    if (!state.context.shortcuts) return;
    for (const std::string& accelerator : page.shortcuts) state.context.shortcuts->unregister_shortcut(accelerator);
    page.shortcuts.clear();
}

OperationTable shortcut_operations() { return kOperations; }

}  // namespace ixel::gtk
