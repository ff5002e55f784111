// Global shortcuts registered by pages. A page owns what it registered: it
// may unregister only those, and they go away with the page. Presses and
// releases reach the registering page as "ixel-shortcut" events.
#include <algorithm>
#include <cctype>

#include "page_tables.hpp"
#include "ixel/accelerator.hpp"

namespace ixel::builtins {
namespace {

constexpr std::size_t kMaxShortcutsPerCall = kMaxShortcutsPerPage;
constexpr std::string_view kShortcutEvent = "ixel-shortcut";

// The keys every application of the desktop answers itself (editing, find
// and save, switching and closing windows), in canonical form. A page that
// grabbed one would take it from them and see every press of it in every
// application, typed passwords' copy and paste included.
constexpr std::string_view kDesktopKeys[] = {
    "Control+A",        "Control+C",        "Control+V",      "Control+X",        "Control+Z",
    "Control+Y",        "Control+Shift+Z",  "Control+Shift+C", "Control+Shift+V", "Control+Insert",
    "Control+Backspace", "Control+Delete",  "Control+F",      "Control+S",        "Alt+Tab",
    "Alt+Shift+Tab",    "Alt+F4",
};

// The canonical form of an accelerator argument. A grab of an unmodified
// key would take that key from every application (and let a page see every
// press of it), so a page's shortcut needs Control, Alt or Super, except for
// the function keys.
Result<std::string> checked_accelerator(const args::Arguments& arguments, const std::string& text, const char* key) {
    auto parsed = parse_accelerator(text);
    if (!parsed) return args::invalid(arguments, key, parsed.error().message);
    const Accelerator& accelerator = *parsed;
    const bool function_key = accelerator.key_label.size() >= 2 && accelerator.key_label.front() == 'F' &&
                              std::isdigit(static_cast<unsigned char>(accelerator.key_label[1]));
    if ((accelerator.modifiers & (kModControl | kModAlt | kModSuper)) == 0 && !function_key) {
        return args::invalid(arguments, key, "'" + text + "' needs Control, Alt or Super (or a function key)");
    }
    std::string canonical = accelerator_text(accelerator);
    if (std::find(std::begin(kDesktopKeys), std::end(kDesktopKeys), canonical) != std::end(kDesktopKeys)) {
        return args::invalid(arguments, key, canonical + " belongs to every application of the desktop");
    }
    return canonical;
}

Result<std::vector<std::string>> accelerators(const args::Arguments& arguments) {
    const char* key = args::has(arguments, "shortcuts") ? "shortcuts" : "shortcut";
    IXEL_TRY_ASSIGN(const std::vector<std::string> texts, args::one_or_more_texts(arguments, key, kMaxShortcutsPerCall));
    std::vector<std::string> result;
    for (const std::string& text : texts) {
        IXEL_TRY_ASSIGN(const std::string canonical, checked_accelerator(arguments, text, key));
        if (std::find(result.begin(), result.end(), canonical) == result.end()) result.push_back(canonical);
    }
    return result;
}

Result<std::reference_wrapper<ShortcutRegistry>> facility(BuiltinState& state, const Call& call) {
    if (!state.context.shortcuts) return args::failed(call.args, "global shortcuts are not available");
    return std::ref(*state.context.shortcuts);
}

CallReply is_registered(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const std::string text, args::text(call.args, "shortcut"));
    IXEL_TRY_ASSIGN(const std::string accelerator, checked_accelerator(call.args, text, "shortcut"));
    return reply(state.context.shortcuts && state.context.shortcuts->is_registered(accelerator));
}

CallReply register_shortcuts(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const std::vector<std::string> wanted, accelerators(call.args));
    IXEL_TRY_ASSIGN(ShortcutRegistry& shortcuts, facility(state, call));
    IXEL_TRY_ASSIGN(PageState& page, page_of(state, call));
    for (const std::string& accelerator : wanted) {
        if (shortcuts.is_registered(accelerator)) return args::failed(call.args, accelerator + " is already registered");
    }
    if (page.shortcuts.size() + wanted.size() > kMaxShortcutsPerPage) {
        return args::failed(call.args, "a page holds at most " + std::to_string(kMaxShortcutsPerPage) +
                                           " global shortcuts; unregister some first");
    }
    // All or nothing: a failure takes back what this call registered.
    std::vector<std::string> done;
    for (const std::string& accelerator : wanted) {
        auto registered = shortcuts.register_shortcut(
            accelerator, [weak = state.self, page_id = call.page](std::string_view name, ShortcutState pressed) {
                auto owner = weak.lock();
                if (!owner) return;
                send_to_page(
                    *owner, page_id, kShortcutEvent,
                    {{"accelerator", name}, {"state", pressed == ShortcutState::pressed ? "pressed" : "released"}});
            });
        if (!registered) {
            // Each was registered by this call just now, so taking it back succeeds.
            for (const std::string& taken_back : done) (void)shortcuts.unregister_shortcut(taken_back);
            return args::failed(call.args, "cannot register " + accelerator + ": " + registered.error().message);
        }
        done.push_back(accelerator);
    }
    page.shortcuts.insert(done.begin(), done.end());
    return reply(done);
}

CallReply unregister_shortcuts(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const std::vector<std::string> wanted, accelerators(call.args));
    IXEL_TRY_ASSIGN(ShortcutRegistry& shortcuts, facility(state, call));
    IXEL_TRY_ASSIGN(PageState& page, page_of(state, call));
    for (const std::string& accelerator : wanted) {
        if (!page.shortcuts.contains(accelerator))
            return args::failed(call.args, accelerator + " was not registered by this page");
    }
    // The page registered each of them (checked above), so each is registered.
    for (const std::string& accelerator : wanted) {
        (void)shortcuts.unregister_shortcut(accelerator);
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
    // Registered by the page, so each is registered: nothing can fail.
    for (const std::string& accelerator : page.shortcuts) {
        (void)state.context.shortcuts->unregister_shortcut(accelerator);
    }
    page.shortcuts.clear();
}

OperationTable shortcut_operations() { return kOperations; }

}  // namespace ixel::builtins
