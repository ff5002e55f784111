// Menus that pages build from handles (menu.*): the operations, the window
// menu bars, the redraw after a change and what a click on a drawn item
// does. The menus' model and its rules are ixel/menu_model.hpp; the desktop
// draws them.
#include "ixel/accelerator.hpp"
#include "page_tables.hpp"

namespace ixel::builtins {
namespace {

using Kind = MenuNode::Kind;
using NodePtr = std::shared_ptr<MenuNode>;

// Keeps x and y well inside std::int32_t, so the narrowing casts in popup() lose nothing.
constexpr std::int64_t kMaxPopupOffset = 1000000;
constexpr std::string_view kMenuEvent = "ixel-menu";

// A refused change as the reply's error.
Result<void> require(const args::Arguments& arguments, const MenuCheck& check) {
    // An empty check means that the change is allowed. One that names an argument becomes an
    // invalid-argument error for that key; one that names none becomes a failure of the whole
    // operation.
    if (!check) return {};
    if (check->argument) return args::invalid(arguments, *check->argument, check->reason);
    return args::failed(arguments, check->reason);
}

// Menus and items are all MenuNode objects, so find_handle() accepts either; check_menu() then
// decides whether this node will do as a menu.
Result<NodePtr> menu_arg(PageState& page, const args::Arguments& arguments, const char* key) {
    IXEL_TRY_ASSIGN(const Handle handle, args::id(arguments, key));
    IXEL_TRY_ASSIGN(NodePtr node, find_handle<MenuNode>(arguments, page, handle, "a menu"));
    IXEL_TRY(require(arguments, check_menu(*node, key)));
    return node;
}

Result<NodePtr> item_arg(PageState& page, const args::Arguments& arguments, const char* key) {
    IXEL_TRY_ASSIGN(const Handle handle, args::id(arguments, key));
    IXEL_TRY_ASSIGN(NodePtr node, find_handle<MenuNode>(arguments, page, handle, "a menu item"));
    IXEL_TRY(require(arguments, check_item(*node, key)));
    return node;
}

// The items of an append/prepend/insert call, checked against `menu`.
Result<std::vector<NodePtr>> items_for(PageState& page, const MenuNode& menu, const args::Arguments& arguments) {
    // Only resolves and checks, and inserts nothing: one bad handle anywhere in the list fails the
    // call while the menu is still untouched.
    IXEL_TRY_ASSIGN(const std::vector<Handle> handles, args::one_or_more_ids(arguments, "items", kMaxMenuItems));
    std::vector<NodePtr> items;
    for (Handle handle : handles) {
        IXEL_TRY_ASSIGN(NodePtr item, find_handle<MenuNode>(arguments, page, handle, "a menu item"));
        IXEL_TRY(require(arguments, check_addition(menu, *item, handle)));
        items.push_back(std::move(item));
    }
    // Room is checked for the whole batch, so the items go in together or not at all.
    IXEL_TRY(require(arguments, check_room(menu, items.size())));
    return items;
}

// An optional `accelerator` argument in its canonical form; empty for null
// or absent.
Result<std::string> accelerator_arg(const args::Arguments& arguments) {
    IXEL_TRY_ASSIGN(const auto text, args::text_or_null(arguments, "accelerator"));
    // The empty string is a value here, not an error: menu.set_accelerator with null stores it and
    // so clears the accelerator.
    if (!text) return std::string();
    auto parsed = parse_accelerator(*text);
    if (!parsed) return args::invalid(arguments, "accelerator", parsed.error().message);
    return accelerator_text(*parsed);
}

// `size` itself is a valid position. For a menu of three items, at_position() passes 3 and accepts
// 0 to 3, where 3 is the end; remove_at() passes 2 and accepts 0 to 2.
Result<std::size_t> position_arg(const args::Arguments& arguments, std::size_t size) {
    IXEL_TRY_ASSIGN(const std::int64_t position,
                    args::integer(arguments, "position", 0, static_cast<std::int64_t>(size)));
    return static_cast<std::size_t>(position);
}

// Every menu the page keeps alive: those it holds handles to, its tray
// icons' menus and its window menu bars, and `added` (a menu not yet in
// the table). Each must stay within the drawing limit after a change.
Result<void> check_page_menus(BuiltinState& state, const Call& call, const PageState& page, const NodePtr& added) {
    // The same menu can be in `roots` more than once, for example through its handle and again as
    // the bar of a window.
    std::vector<NodePtr> roots{added};
    for (const auto& [handle, resource] : page.handles) {
        if (auto* node = std::get_if<NodePtr>(&resource)) roots.push_back(*node);
    }
    add_tray_menus(page, roots);
    for (const auto& [label, entry] : state.window_menus) {
        // Bars that other pages put into windows do not count against this page.
        if (entry.owner == call.page) roots.push_back(entry.menu);
    }
    return require(call.args, check_menu_sizes(roots));
}

Result<Handle> keep(BuiltinState& state, const Call& call, PageState& page, const NodePtr& node) {
    // The node has to know its own handle, because get() finds a node by its id and answers with
    // the handle stored in it. Handles start at 1, which leaves 0 to mean that a node has none.
    IXEL_TRY_ASSIGN(node->handle, add_handle(state, call, page, node));
    return node->handle;
}

// --- window menu bars --------------------------------------------------------------

void draw_bar(BuiltinState& state, const std::string& label, const WindowMenu& entry) {
    state.context.platform.set_menu_bar(label, entry.menu);
}

void remove_window_menu(BuiltinState& state, std::string_view label) {
    auto it = state.window_menus.find(label);
    // Without an entry the desktop is not called at all, so a window that never got a bar from a
    // page is left as it is.
    if (it == state.window_menus.end()) return;
    // `label` is used again after the erase, so it must not point into the key of the erased
    // entry.
    state.window_menus.erase(it);
    state.context.platform.set_menu_bar(label, nullptr);
}

void set_window_menu(BuiltinState& state, const Call& call, const std::string& label, NodePtr menu) {
    if (!menu) {
        remove_window_menu(state, label);
        return;
    }
    // The caller's page exists (its menu argument was found in it), and the
    // bar goes when that page ends.
    WindowMenu& entry = state.window_menus[label];
    // The last page to set a bar owns it. When an earlier owner ends, release_page_window_menus()
    // no longer finds its id here and leaves the new bar alone.
    entry.owner = call.page;
    entry.menu = std::move(menu);
    draw_bar(state, label, entry);
}

// --- the operations ------------------------------------------------------------------

using State = BuiltinState;
using CallRef = const Call&;

// Reads and checks every argument before keep() registers the node, so a failure on the way simply
// drops the unfinished node and uses up no handle.
CallReply create(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(PageState& page, page_of(state, call));
    IXEL_TRY_ASSIGN(const auto kind_text, args::optional_text(call.args, "kind"));
    const auto kind = menu_kind(kind_text.value_or("menu"));
    if (!kind) return args::invalid(call.args, "kind", "expected one of menu, item, check, separator, submenu");
    auto node = std::make_shared<MenuNode>();
    node->kind = *kind;
    // The owner decides where a click goes: menu_item_chosen() sends the event to this page, or
    // runs the editing command in its view.
    node->owner = call.page;
    IXEL_TRY_ASSIGN(const auto id, args::optional_text(call.args, "id"));
    IXEL_TRY_ASSIGN(const auto text, args::optional_text(call.args, "text"));
    IXEL_TRY_ASSIGN(const auto enabled, args::optional_boolean(call.args, "enabled"));
    IXEL_TRY_ASSIGN(const auto checked, args::optional_boolean(call.args, "checked"));
    node->id = id.value_or("");
    node->text = text.value_or("");
    node->enabled = enabled.value_or(true);
    node->checked = checked.value_or(false);
    IXEL_TRY_ASSIGN(node->accelerator, accelerator_arg(call.args));
    IXEL_TRY_ASSIGN(const auto icon, args::id_or_null(call.args, "icon"));
    if (icon) {
        IXEL_TRY_ASSIGN(node->icon, find_handle<Image>(call.args, page, *icon, "an image"));
    }
    if (args::given(call.args, "items")) {
        // Needs `kind`, set above, to be in place already, since the answer depends on what the
        // node is.
        if (!node->holds_items()) return args::invalid(call.args, "items", "only a menu or submenu holds items");
        IXEL_TRY_ASSIGN(node->children, items_for(page, *node, call.args));
        IXEL_TRY(check_page_menus(state, call, page, node));
    }
    IXEL_TRY_ASSIGN(const Handle handle, keep(state, call, page, node));
    return reply(handle);
}

// The default menu's entries act on the page that created it.
CallReply create_default(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(PageState& page, page_of(state, call));
    const std::vector<NodePtr> nodes = menu_nodes(default_menu(call.page));
    // Checked for all nodes at once, so that keep() does not reach the limit halfway and leave
    // part of a menu in the table. With 9990 handles held, ten more nodes fit and eleven do not.
    if (page.handles.size() + nodes.size() > kMaxHandlesPerPage) {
        return args::failed(call.args, "the page holds too many objects; release some with resources.close");
    }
    Handle menu = 0;
    for (const NodePtr& node : nodes) {
        IXEL_TRY_ASSIGN(menu, keep(state, call, page, node));  // the menu comes last
    }
    return reply(menu);
}

// Inserts the `items` argument into the `menu` argument at `at(menu)`.
template <auto at>
CallReply add_items(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(PageState& page, page_of(state, call));
    IXEL_TRY_ASSIGN(const NodePtr menu, menu_arg(page, call.args, "menu"));
    IXEL_TRY_ASSIGN(const std::size_t position, at(*menu, call.args));
    IXEL_TRY_ASSIGN(const std::vector<NodePtr> items, items_for(page, *menu, call.args));
    const auto first = static_cast<std::ptrdiff_t>(position);
    // The items go in before the size check, because check_page_menus() measures the menus as they
    // stand; a refusal is undone below.
    menu->children.insert(menu->children.begin() + first, items.begin(), items.end());
    // The page's other menus are measured as well, since this one may sit inside them as a submenu
    // and make them larger too.
    if (auto sized = check_page_menus(state, call, page, menu); !sized) {
        // The iterator is taken afresh, as the insertion may have moved the vector's storage. If
        // two items went in at position 1, this erases indexes 1 and 2 and restores the old order.
        const auto begin = menu->children.begin() + first;
        menu->children.erase(begin, begin + static_cast<std::ptrdiff_t>(items.size()));
        return std::move(sized).error();
    }
    queue_menus_redraw(state);
    return reply();
}

// The three choices of position for add_items(). They share one signature so that each can be its
// template argument, though only at_position() reads the call's arguments.
Result<std::size_t> at_end(const MenuNode& menu, const args::Arguments&) { return menu.children.size(); }
Result<std::size_t> at_start(const MenuNode&, const args::Arguments&) { return std::size_t{0}; }
Result<std::size_t> at_position(const MenuNode& menu, const args::Arguments& arguments) {
    return position_arg(arguments, menu.children.size());
}

// The `menu` argument of the caller's page.
Result<NodePtr> own_menu(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(PageState& page, page_of(state, call));
    return menu_arg(page, call.args, "menu");
}

// The `item` argument of the caller's page.
Result<NodePtr> own_item(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(PageState& page, page_of(state, call));
    return item_arg(page, call.args, "item");
}

CallReply remove(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const NodePtr menu, own_menu(state, call));
    IXEL_TRY_ASSIGN(const NodePtr item, own_item(state, call));
    // remove_item() both checks and changes; a refusal returns here, before a redraw is queued.
    IXEL_TRY(require(call.args, remove_item(*menu, *item)));
    queue_menus_redraw(state);
    return reply();
}

CallReply remove_at(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const NodePtr menu, own_menu(state, call));
    // Has to come before the position is read: on an empty menu, size() - 1 below would wrap round
    // instead of giving a usable upper bound.
    IXEL_TRY(require(call.args, check_not_empty(*menu)));
    IXEL_TRY_ASSIGN(const std::size_t at, position_arg(call.args, menu->children.size() - 1));
    // Only the menu's own reference goes. The item lives on while the page's table or another menu
    // holds it.
    menu->children.erase(menu->children.begin() + static_cast<std::ptrdiff_t>(at));
    queue_menus_redraw(state);
    return reply();
}

CallReply get(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const NodePtr menu, own_menu(state, call));
    IXEL_TRY_ASSIGN(const std::string id, args::text(call.args, "id"));
    const MenuNode* found = find_menu_item(*menu, id);
    // An item that is found but has no handle is answered with null, just like an id that is not
    // in the menu.
    return reply(found && found->handle ? json(found->handle) : json(nullptr));
}

CallReply items(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const NodePtr menu, own_menu(state, call));
    json list = json::array();
    for (const NodePtr& child : menu->children) list.push_back(describe_menu_node(*child));
    return reply(std::move(list));
}

// The `item` argument, for an operation that changes it.
Result<NodePtr> changeable_item(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(NodePtr item, own_item(state, call));
    IXEL_TRY(require(call.args, check_changeable(*item)));
    return item;
}

// The `item` argument, which must be a check item.
Result<NodePtr> check_item_arg(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(NodePtr item, own_item(state, call));
    // This is also the `item_of` of menu.set_checked, which therefore goes through
    // check_checkable() in place of check_changeable().
    IXEL_TRY(require(call.args, check_checkable(*item)));
    return item;
}

// Common end of the operations that change an item. The page gets its reply first; the drawn menus
// follow once the queued redraw runs.
CallReply changed(BuiltinState& state) {
    queue_menus_redraw(state);
    return reply();
}

CallReply set_icon(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(PageState& page, page_of(state, call));
    IXEL_TRY_ASSIGN(const NodePtr item, changeable_item(state, call));
    IXEL_TRY_ASSIGN(const auto handle, args::id_or_null(call.args, "icon"));
    std::shared_ptr<Image> icon;
    if (handle) {
        IXEL_TRY_ASSIGN(icon, find_handle<Image>(call.args, page, *handle, "an image"));
    }
    // With a null `icon` argument the pointer is still empty, and this removes the item's icon.
    // The new image was looked up before this point, so an unknown handle leaves the old icon in
    // place. The replaced image stops counting against the page's budget once nothing else holds
    // it.
    item->icon = std::move(icon);
    return changed(state);
}

CallReply popup(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const NodePtr menu, own_menu(state, call));
    IXEL_TRY_ASSIGN(const Target target, target_window(state, call));
    IXEL_TRY_ASSIGN(const auto x, args::optional_integer(call.args, "x", -kMaxPopupOffset, kMaxPopupOffset));
    IXEL_TRY_ASSIGN(const auto y, args::optional_integer(call.args, "y", -kMaxPopupOffset, kMaxPopupOffset));
    // The error names the argument that is missing: x without y is reported for y, and y without x
    // for x.
    if (x.has_value() != y.has_value()) return args::invalid(call.args, x ? "y" : "x", "expected both x and y, or neither");
    std::optional<Position> at;
    // `at` stays empty when neither was given; testing x is enough, as both are known to be
    // present or absent together.
    if (x) at = Position{static_cast<std::int32_t>(*x), static_cast<std::int32_t>(*y)};
    if (auto shown = state.context.platform.popup_menu(target.label, menu, at); !shown) {
        return args::failed(call.args, shown.error().message);
    }
    return reply();
}

// The `menu` argument, or none for null / absent.
Result<NodePtr> menu_or_null(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(PageState& page, page_of(state, call));
    IXEL_TRY_ASSIGN(const auto handle, args::id_or_null(call.args, "menu"));
    // Only null or an absent argument gives the empty pointer. A handle that was given but is
    // wrong goes on to menu_arg() and fails there, so a mistake is not taken for a request to
    // remove the bar.
    if (!handle) return NodePtr();
    return menu_arg(page, call.args, "menu");
}

CallReply set_as_window_menu(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(NodePtr menu, menu_or_null(state, call));
    // Both arguments are resolved before anything is drawn, so a failure over the window leaves
    // its present bar as it was.
    IXEL_TRY_ASSIGN(const Target target, target_window(state, call));
    set_window_menu(state, call, target.label, std::move(menu));
    return reply();
}

CallReply set_as_app_menu(BuiltinState& state, const Call& call) {
    // No application menu bar here: the menu goes into every window with a
    // title bar (widget windows without one stay as they are).
    IXEL_TRY_ASSIGN(const NodePtr menu, menu_or_null(state, call));
    // The reply lists the windows acted on, also when a null menu took their bars away.
    json labels = json::array();
    for (const std::string& label : state.context.platform.geometry().labels()) {
        const auto facts = state.context.platform.window_facts(label);
        // A window whose facts cannot be read is skipped too, and does not fail the call for the
        // others.
        if (!facts || !facts->decorated) continue;
        // Every window gets the same node, not a copy, so a later change to the menu shows in all
        // of them at the next redraw.
        set_window_menu(state, call, label, menu);
        labels.push_back(label);
    }
    return reply(std::move(labels));
}

// Roles of a global menu bar this desktop does not have: the handle is
// checked, nothing else happens.
CallReply global_menu_role(BuiltinState& state, const Call& call) {
    IXEL_TRY(own_menu(state, call));
    return reply();
}

// Sets one field of a changeable item from the argument `key`.
template <auto field, auto read, const char* key, auto item_of = changeable_item>
CallReply set_field(BuiltinState& state, const Call& call) {
    // By default the item comes from changeable_item(), which refuses nodes that must not be
    // changed; `item_of` lets an operation put its own check there.
    IXEL_TRY_ASSIGN(const NodePtr item, item_of(state, call));
    IXEL_TRY_ASSIGN((*item).*field, read(call.args, key));
    return changed(state);
}

// These are named arrays because a string literal cannot be a template argument, while an array
// with static storage can.
constexpr char kText[] = "text";
constexpr char kEnabled[] = "enabled";
constexpr char kChecked[] = "checked";

// set_field() calls `read` with exactly two arguments. args::text can take a third, as from_path
// in image.cpp shows, so this wrapper gives it the form needed.
Result<std::string> read_text(const args::Arguments& arguments, const char* key) { return args::text(arguments, key); }

// Lambdas without captures convert to plain function pointers, so they can stand beside the named
// functions in a constant table.
constexpr OperationEntry kOperations[] = {
    {"menu.new", create},
    {"menu.create_default", create_default},
    {"menu.append", add_items<at_end>},
    {"menu.prepend", add_items<at_start>},
    {"menu.insert", add_items<at_position>},
    {"menu.remove", remove},
    {"menu.remove_at", remove_at},
    {"menu.get", get},
    {"menu.items", items},
    {"menu.text",
     [](State& state, CallRef call) -> CallReply {
         // Reading asks only for own_item(), without check_changeable(), so the text of an item
         // that refuses changes can still be read.
         IXEL_TRY_ASSIGN(const NodePtr item, own_item(state, call));
         return reply(item->text);
     }},
    {"menu.set_text", set_field<&MenuNode::text, read_text, kText>},
    {"menu.is_enabled",
     [](State& state, CallRef call) -> CallReply {
         IXEL_TRY_ASSIGN(const NodePtr item, own_item(state, call));
         return reply(item->enabled);
     }},
    {"menu.set_enabled", set_field<&MenuNode::enabled, args::boolean, kEnabled>},
    {"menu.is_checked",
     [](State& state, CallRef call) -> CallReply {
         IXEL_TRY_ASSIGN(const NodePtr item, check_item_arg(state, call));
         return reply(item->checked);
     }},
    {"menu.set_checked", set_field<&MenuNode::checked, args::boolean, kChecked, check_item_arg>},
    {"menu.set_accelerator",
     [](State& state, CallRef call) -> CallReply {
         // Written out because accelerator_arg() takes no key and so does not fit the `read`
         // argument of set_field().
         IXEL_TRY_ASSIGN(const NodePtr item, changeable_item(state, call));
         IXEL_TRY_ASSIGN(item->accelerator, accelerator_arg(call.args));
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

void queue_menus_redraw(BuiltinState& state) {
    // One queued task serves all changes made before it runs: ten appends in a row lead to a
    // single redraw.
    if (state.menus_redraw_queued) return;
    state.menus_redraw_queued = true;
    // The task holds only a weak pointer, since the state may be gone by the time it runs; it then
    // does nothing.
    state.context.platform.run_later([weak = state.self] {
        auto owner = weak.lock();
        if (!owner) return;
        // Cleared before drawing, so that a change made while the menus are drawn queues another
        // redraw and is not lost.
        owner->menus_redraw_queued = false;
        for (const auto& [label, entry] : owner->window_menus) draw_bar(*owner, label, entry);
        redraw_tray_menus(*owner);
    });
}

void menu_item_chosen(BuiltinState& state, const std::shared_ptr<MenuNode>& node, bool checked) {
    if (node->kind == Kind::check) {
        // The desktop has toggled the drawn item already; the node follows it
        // and every other drawing of it is redrawn.
        node->checked = checked;
        queue_menus_redraw(state);
    }
    // An item with an editing command runs it in the view of the page that owns the item, and that
    // page gets no event.
    if (!node->editing_command.empty()) {
        // The node knows its page only by id, and the page may have ended since the menu was
        // drawn; the click then has no effect.
        if (PageState* owner = live_page(state, node->owner)) {
            state.context.platform.run_editing_command(owner->view, node->editing_command);
        }
        return;
    }
    send_to_page(state, node->owner, kMenuEvent, menu_activation(*node));
}

void release_page_window_menus(BuiltinState& state, PageId page) {
    // The labels are copied first because remove_window_menu() erases from the map, which would
    // break the loop over it. The copies also stay valid after their entries are gone, as that
    // function requires.
    std::vector<std::string> labels;
    for (auto& [label, entry] : state.window_menus) {
        if (entry.owner == page) labels.push_back(label);
    }
    for (const std::string& label : labels) remove_window_menu(state, label);
}

OperationTable menu_operations() { return kOperations; }

}  // namespace ixel::builtins
