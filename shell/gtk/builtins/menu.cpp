// Menus that pages build from handles (menu.*): the operations and the
// window menu bars. The menus' model and its rules are the core's
// (ixel/menu_model.hpp); drawing and pop-ups are in menu_view.cpp.
#include "builtins/shared.hpp"
#include "window/gtk_shell.hpp"

namespace ixel::gtk {
namespace {

using Kind = MenuNode::Kind;
using NodePtr = std::shared_ptr<MenuNode>;

// Bound on a pop-up's x and y in either direction; negative offsets are accepted.
constexpr std::int64_t kMaxPopupOffset = 1000000;

// A refused change as the reply's error.
void require(const MenuCheck& check) {
    // A check that tests false means no objection. Otherwise the rule's reason is thrown, tied to
    // an argument when the check names one, so callers simply carry on after require.
    if (!check) return;
    if (check->argument) throw args::BadArgument(*check->argument, check->reason);
    throw args::CallFailed(check->reason);
}

// Menus and items are both MenuNode objects, so finding the handle is not enough: check_menu then
// decides whether this node can serve as a menu. `key` lets the error name the argument at fault.
NodePtr menu_arg(PageState& page, const json& arguments, const char* key) {
    auto node = find_handle<MenuNode>(page, args::id(arguments, key), "a menu");
    require(check_menu(*node, key));
    return node;
}

// The counterpart of menu_arg for nodes used as items, with check_item as the second test.
NodePtr item_arg(PageState& page, const json& arguments, const char* key) {
    auto node = find_handle<MenuNode>(page, args::id(arguments, key), "a menu item");
    require(check_item(*node, key));
    return node;
}

// The items of an append/prepend/insert call, checked against `menu`.
std::vector<NodePtr> items_for(PageState& page, const MenuNode& menu, const json& arguments) {
    // Collects and checks the whole list before the caller inserts any of it, so one bad handle
    // leaves the menu unchanged.
    std::vector<NodePtr> items;
    for (Handle handle : args::one_or_more_ids(arguments, "items", kMaxMenuItems)) {
        auto item = find_handle<MenuNode>(page, handle, "a menu item");
        require(check_addition(menu, *item, handle));
        items.push_back(std::move(item));
    }
    // Each item was checked by itself above; this asks whether the menu has room for all of them
    // together.
    require(check_room(menu, items.size()));
    return items;
}

// An optional `accelerator` argument in its canonical form; empty for null
// or absent.
std::string accelerator_arg(const json& arguments) {
    auto text = args::text_or_null(arguments, "accelerator");
    if (!text) return "";
    auto parsed = parse_accelerator(*text);
    // The parser returns either an accelerator or a string, and the string is the reason it
    // refused the text.
    if (auto* error = std::get_if<std::string>(&parsed)) throw args::BadArgument("accelerator", *error);
    return accelerator_text(std::get<Accelerator>(parsed));
}

// Both ends of the range are allowed, so the caller picks the meaning of `size`. With three
// children, insert passes 3 and accepts 0 to 3, the last being the end; remove_at passes 2 and
// accepts 0 to 2.
std::size_t position_arg(const json& arguments, std::size_t size) {
    return static_cast<std::size_t>(args::integer(arguments, "position", 0, static_cast<std::int64_t>(size)));
}

// The node remembers its handle so that a later menu.get can return it. A node that never passed
// through here has none, and get answers null for it.
Handle keep(BuiltinState& state, PageState& page, const NodePtr& node) {
    node->handle = add_handle(state, page, node);
    return node->handle;
}

// --- window menu bars --------------------------------------------------------------

void draw_bar(BuiltinState& state, const std::string& label, const WindowMenu& entry) {
    GtkWidget* bar = build_gtk_menu_bar(state, *entry.menu);
    // A new widget has only a floating reference. Sinking it gives this function a real one, so
    // the bar stays valid throughout set_menu_bar; the unref afterwards leaves it to the window.
    g_object_ref_sink(bar);
    state.context.shell.set_menu_bar(label, bar);
    g_object_unref(bar);
}

// Does nothing for a window without an entry. `label` must not be a view of the map's own key: the
// erase destroys that key, and the label is still used afterwards.
void remove_window_menu(BuiltinState& state, std::string_view label) {
    auto it = state.window_menus.find(label);
    if (it == state.window_menus.end()) return;
    state.window_menus.erase(it);
    state.context.shell.set_menu_bar(label, nullptr);
}

void set_window_menu(BuiltinState& state, const Call& call, const std::string& label, NodePtr menu) {
    if (!menu) {
        remove_window_menu(state, label);
        return;
    }
    page_of(state, call);  // the bar goes when the page ends
    // Creates the entry or reuses the one the window has. When replacing, the calling page becomes
    // the owner, so the bar now goes when that page ends, not when the earlier one does.
    WindowMenu& entry = state.window_menus[label];
    entry.owner = call.page;
    entry.menu = std::move(menu);
    draw_bar(state, label, entry);
}

// --- the operations ------------------------------------------------------------------

using State = BuiltinState;
using CallRef = const Call&;

// Builds a node of any kind from optional arguments: without any, it is an enabled, unchecked menu
// with empty id and text.
Handle create(BuiltinState& state, const Call& call) {
    PageState& page = page_of(state, call);
    const auto kind = menu_kind(args::optional_text(call.args, "kind").value_or("menu"));
    if (!kind) throw args::BadArgument("kind", "expected one of menu, item, check, separator, submenu");
    auto node = std::make_shared<MenuNode>();
    node->kind = *kind;
    node->owner = call.page;
    node->id = args::optional_text(call.args, "id").value_or("");
    node->text = args::optional_text(call.args, "text").value_or("");
    node->enabled = args::optional_boolean(call.args, "enabled").value_or(true);
    node->checked = args::optional_boolean(call.args, "checked").value_or(false);
    node->accelerator = accelerator_arg(call.args);
    if (auto icon = args::id_or_null(call.args, "icon")) node->icon = find_handle<Image>(page, *icon, "an image");
    // An explicit null counts as no items, so it is accepted even for kinds that cannot hold any.
    if (args::has(call.args, "items") && !call.args["items"].is_null()) {
        if (!node->holds_items()) throw args::BadArgument("items", "only a menu or submenu holds items");
        node->children = items_for(page, *node, call.args);
    }
    // Registered last: a bad argument throws before this point and leaves no handle behind.
    return keep(state, page, node);
}

// The default menu's entries act on the page that created it.
Handle create_default(BuiltinState& state, const Call& call) {
    PageState& page = page_of(state, call);
    const std::vector<NodePtr> nodes = menu_nodes(default_menu(call.page));
    // Room for all the nodes is checked before the first is registered, so the page gets the whole
    // default menu or nothing. Filling the limit exactly is allowed.
    if (page.handles.size() + nodes.size() > kMaxHandlesPerPage) {
        throw args::CallFailed("the page holds too many objects; release some with resources.close");
    }
    Handle menu = 0;
    for (const NodePtr& node : nodes) menu = keep(state, page, node);  // the menu comes last
    return menu;
}

// Inserts the `items` argument into the `menu` argument at `at(menu)`.
template <typename Position>
CallReply add_items(BuiltinState& state, const Call& call, Position at) {
    PageState& page = page_of(state, call);
    auto menu = menu_arg(page, call.args, "menu");
    // The position comes from the current children, and nothing changes them before the insert, so
    // it still fits there. The new items keep the order of the argument.
    const std::size_t position = at(*menu, call.args);
    auto items = items_for(page, *menu, call.args);
    menu->children.insert(menu->children.begin() + static_cast<std::ptrdiff_t>(position), items.begin(), items.end());
    queue_menus_redraw(state);
    return reply();
}

CallReply remove(BuiltinState& state, const Call& call) {
    PageState& page = page_of(state, call);
    auto menu = menu_arg(page, call.args, "menu");
    auto item = item_arg(page, call.args, "item");
    // Throws if the item cannot be removed, so a redraw is queued only after a real change.
    require(remove_item(*menu, *item));
    queue_menus_redraw(state);
    return reply();
}

CallReply remove_at(BuiltinState& state, const Call& call) {
    auto menu = menu_arg(page_of(state, call), call.args, "menu");
    // Must come before the position is read: with no children, size() - 1 would wrap round to the
    // largest std::size_t and any position would seem valid.
    require(check_not_empty(*menu));
    const std::size_t at = position_arg(call.args, menu->children.size() - 1);
    // Drops only the menu's own reference. The page's handles are not touched, so an item that has
    // one can still be used through it.
    menu->children.erase(menu->children.begin() + static_cast<std::ptrdiff_t>(at));
    queue_menus_redraw(state);
    return reply();
}

CallReply get(BuiltinState& state, const Call& call) {
    auto menu = menu_arg(page_of(state, call), call.args, "menu");
    const MenuNode* found = find_menu_item(*menu, args::text(call.args, "id"));
    // Null stands for two cases: no item has this id, or the item found was never given a handle
    // the page could use.
    return reply(found && found->handle ? json(found->handle) : json(nullptr));
}

CallReply items(BuiltinState& state, const Call& call) {
    auto menu = menu_arg(page_of(state, call), call.args, "menu");
    // One description for each direct child, in menu order; an empty menu gives an empty array.
    json list = json::array();
    for (const NodePtr& child : menu->children) list.push_back(describe_menu_node(*child));
    return reply(std::move(list));
}

// The `item` argument, for an operation that changes it.
NodePtr changeable_item(BuiltinState& state, const Call& call) {
    auto item = item_arg(page_of(state, call), call.args, "item");
    require(check_changeable(*item));
    return item;
}

// The `item` argument, which must be a check item.
NodePtr check_item_arg(BuiltinState& state, const Call& call) {
    auto item = item_arg(page_of(state, call), call.args, "item");
    require(check_checkable(*item));
    return item;
}

// The shared ending of the setters. They change only the node; widgets already on screen were
// drawn from its earlier state and need a redraw to show the new one.
CallReply changed(BuiltinState& state) {
    queue_menus_redraw(state);
    return reply();
}

CallReply set_icon(BuiltinState& state, const Call& call) {
    PageState& page = page_of(state, call);
    auto item = changeable_item(state, call);
    std::shared_ptr<Image> icon;
    // Null or absent leaves `icon` empty, which clears the item's icon. The handle is resolved
    // before the item is touched, so a bad one keeps the old icon.
    if (auto handle = args::id_or_null(call.args, "icon")) icon = find_handle<Image>(page, *handle, "an image");
    item->icon = std::move(icon);
    return changed(state);
}

CallReply popup(BuiltinState& state, const Call& call) {
    auto menu = menu_arg(page_of(state, call), call.args, "menu");
    std::string label;
    // Called for the label it fills in, which tells popup_menu where to show the menu.
    target_window(state, call, &label);
    const auto x = args::optional_integer(call.args, "x", -kMaxPopupOffset, kMaxPopupOffset);
    const auto y = args::optional_integer(call.args, "y", -kMaxPopupOffset, kMaxPopupOffset);
    // The error names the missing coordinate: x = 10 without y complains about "y". After this,
    // testing x alone is enough to know that both are there.
    if (x.has_value() != y.has_value()) throw args::BadArgument(x ? "y" : "x", "expected both x and y, or neither");
    std::optional<std::pair<std::int64_t, std::int64_t>> at;
    // When neither was given `at` stays empty, which means no fixed position.
    if (x) at.emplace(*x, *y);
    popup_menu(state, menu, label, at);
    return reply();
}

// The `menu` argument, or none for null / absent.
NodePtr menu_or_null(BuiltinState& state, const Call& call) {
    PageState& page = page_of(state, call);
    // Only tests for presence; menu_arg then reads the same argument again and applies the menu
    // checks.
    if (!args::id_or_null(call.args, "menu")) return nullptr;
    return menu_arg(page, call.args, "menu");
}

CallReply set_as_window_menu(BuiltinState& state, const Call& call) {
    NodePtr menu = menu_or_null(state, call);
    std::string label;
    target_window(state, call, &label);
    // A null menu takes the window's bar away instead of setting one.
    set_window_menu(state, call, label, std::move(menu));
    return reply();
}

CallReply set_as_app_menu(BuiltinState& state, const Call& call) {
    // No application menu bar here: the menu goes into every window with a
    // title bar (widget windows without one stay as they are).
    NodePtr menu = menu_or_null(state, call);
    json labels = json::array();
    for (const std::string& label : state.context.shell.labels()) {
        GtkWindow* window = state.context.shell.window(label);
        if (!window || !gtk_window_get_decorated(window)) continue;
        // The menu is copied, not moved, because the next window needs it too: all the bars are
        // drawn from the same nodes, so one change to an item concerns every window. A null menu
        // removes the bars.
        set_window_menu(state, call, label, menu);
        labels.push_back(label);
    }
    // The reply lists the windows that were handled; skipped ones are left out.
    return reply(std::move(labels));
}

// Roles of a global menu bar this desktop does not have: the handle is
// checked, nothing else happens.
CallReply global_menu_role(BuiltinState& state, const Call& call) {
    // Called only for its checks, which throw on a bad handle; the node itself is not needed.
    menu_arg(page_of(state, call), call.args, "menu");
    return reply();
}

// Functions that return a plain value, such as create, are wrapped in a lambda that turns it into
// a reply; those that return a CallReply already are listed directly.
constexpr OperationEntry kOperations[] = {
    {"menu.new", [](State& state, CallRef call) { return reply(create(state, call)); }},
    {"menu.create_default", [](State& state, CallRef call) { return reply(create_default(state, call)); }},
    {"menu.append",
     [](State& state, CallRef call) {
         // Inserting at the current child count puts the items after the last child.
         return add_items(state, call, [](const MenuNode& menu, const json&) { return menu.children.size(); });
     }},
    {"menu.prepend",
     [](State& state, CallRef call) {
         return add_items(state, call, [](const MenuNode&, const json&) { return std::size_t{0}; });
     }},
    {"menu.insert",
     [](State& state, CallRef call) {
         // The position is limited by the menu's current size, so inserting at the end is valid
         // and works like an append.
         return add_items(state, call, [](const MenuNode& menu, const json& arguments) {
             return position_arg(arguments, menu.children.size());
         });
     }},
    {"menu.remove", remove},
    {"menu.remove_at", remove_at},
    {"menu.get", get},
    {"menu.items", items},
    {"menu.text",
     [](State& state, CallRef call) { return reply(item_arg(page_of(state, call), call.args, "item")->text); }},
    {"menu.set_text",
     [](State& state, CallRef call) {
         auto item = changeable_item(state, call);
         // The text is read after the item has passed its checks and before anything changes, so a
         // bad argument leaves the old text in place.
         item->text = args::text(call.args, "text");
         return changed(state);
     }},
    {"menu.is_enabled",
     [](State& state, CallRef call) { return reply(item_arg(page_of(state, call), call.args, "item")->enabled); }},
    {"menu.set_enabled",
     [](State& state, CallRef call) {
         auto item = changeable_item(state, call);
         item->enabled = args::boolean(call.args, "enabled");
         return changed(state);
     }},
    {"menu.is_checked", [](State& state, CallRef call) { return reply(check_item_arg(state, call)->checked); }},
    {"menu.set_checked",
     [](State& state, CallRef call) {
         auto item = check_item_arg(state, call);
         item->checked = args::boolean(call.args, "checked");
         return changed(state);
     }},
    {"menu.set_accelerator",
     [](State& state, CallRef call) {
         auto item = changeable_item(state, call);
         // Null or absent yields an empty string, which removes the accelerator. Text that does
         // not parse throws before the assignment, and the old one stays.
         item->accelerator = accelerator_arg(call.args);
         return changed(state);
     }},
    {"menu.set_icon", set_icon},
    {"menu.popup", popup},
    {"menu.set_as_app_menu", set_as_app_menu},
    {"menu.set_as_window_menu", set_as_window_menu},
    {"menu.set_as_windows_menu", global_menu_role},
    {"menu.set_as_help_menu", global_menu_role},
};

}  // namespace

// Builds every bar anew from its nodes instead of updating widgets. draw_bar leaves the map of
// window menus alone, so looping over it here is fine.
void redraw_window_menus(BuiltinState& state) {
    for (const auto& [label, entry] : state.window_menus) draw_bar(state, label, entry);
}

void release_page_window_menus(BuiltinState& state, PageId page) {
    // The labels are copied first because remove_window_menu erases from the map, which would
    // invalidate the loop's iterator and destroy the key that the label refers to.
    std::vector<std::string> labels;
    for (auto& [label, entry] : state.window_menus) {
        // Goes by the page that set the bar last, so a window whose menu another page has since
        // replaced keeps it.
        if (entry.owner == page) labels.push_back(label);
    }
    for (const std::string& label : labels) remove_window_menu(state, label);
}

OperationTable menu_operations() { return kOperations; }

}  // namespace ixel::gtk
