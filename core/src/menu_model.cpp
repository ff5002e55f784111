/*
 * Works on menus as graphs of shared nodes: it builds the default menu, vets changes, and
 * measures, searches and describes menus. A submenu can hang under several parents, so the walks
 * remember the nodes they have met. The checks return a fault or nothing and leave the menu as it
 * is, so they can run before the children are touched. Freedom from cycles rests on
 * check_addition, while check_menu_sizes bounds what a set of menus would draw.
 */
#include "ixel/menu_model.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <unordered_map>

namespace ixel {
namespace {

using Kind = MenuNode::Kind;
using nlohmann::json;

struct KindName {
    Kind kind;
    std::string_view name;
};
// Both directions of the name mapping read this table: a kind left out of it would get an empty
// name and could not be looked up.
constexpr std::array kKinds{
    KindName{Kind::menu, "menu"},           KindName{Kind::item, "item"},       KindName{Kind::check, "check"},
    KindName{Kind::separator, "separator"}, KindName{Kind::submenu, "submenu"},
};

MenuFault bad_argument(std::string_view argument, std::string reason) {
    return MenuFault{std::string(argument), std::move(reason)};
}

MenuFault cannot(std::string reason) { return MenuFault{std::nullopt, std::move(reason)}; }

// Whether `inner` is `outer` or lies somewhere inside it; a submenu that
// appears in several places is looked into once.
bool contains(const MenuNode& outer, const MenuNode* inner) {
    std::set<const MenuNode*> seen{&outer};
    std::vector<const MenuNode*> todo{&outer};
    while (!todo.empty()) {
        const MenuNode* node = todo.back();
        todo.pop_back();
        if (node == inner) return true;
        for (const MenuNodePtr& child : node->children) {
            // Nodes are marked when pushed, not when popped, so a submenu with two parents cannot
            // enter the list twice.
            if (seen.insert(child.get()).second) todo.push_back(child.get());
        }
    }
    return false;
}

// The direct children are compared before any submenu is entered, so a match at this level wins
// over a deeper one. The `searched` set is shared by the whole recursion: a submenu that failed to
// hold the id once is not searched again at its next place.
const MenuNode* find_in(const MenuNode& menu, std::string_view id, std::set<const MenuNode*>& searched) {
    for (const MenuNodePtr& child : menu.children) {
        if (child->id == id) return child.get();
    }
    for (const MenuNodePtr& child : menu.children) {
        if (!child->holds_items() || !searched.insert(child.get()).second) continue;
        if (const MenuNode* found = find_in(*child, id, searched)) return found;
    }
    return nullptr;
}

// What a menu past the entry limit counts as: counting stops there.
constexpr std::size_t kOver = kMaxMenuEntries + 1;

// A zero handle is written as JSON null, not as the number 0.
json handle_json(const MenuNode& node) { return node.handle ? json(node.handle) : json(nullptr); }

// Appends children before their parent and each node once, so the starting node comes last.
void collect(const MenuNodePtr& node, std::set<const MenuNode*>& seen, std::vector<MenuNodePtr>& out) {
    if (!seen.insert(node.get()).second) return;
    for (const MenuNodePtr& child : node->children) collect(child, seen, out);
    out.push_back(node);
}

}  // namespace

std::string_view menu_kind_name(Kind kind) {
    for (const KindName& k : kKinds) {
        if (k.kind == kind) return k.name;
    }
    return "";
}

std::optional<Kind> menu_kind(std::string_view name) {
    for (const KindName& k : kKinds) {
        if (k.name == name) return k.kind;
    }
    return std::nullopt;
}

MenuCheck check_menu(const MenuNode& node, std::string_view argument) {
    if (!node.holds_items()) return bad_argument(argument, "expected a menu or submenu handle");
    return std::nullopt;
}

MenuCheck check_item(const MenuNode& node, std::string_view argument) {
    if (!node.is_item()) return bad_argument(argument, "expected a menu item handle, not a menu");
    return std::nullopt;
}

MenuCheck check_addition(const MenuNode& menu, const MenuNode& item, std::uint64_t handle) {
    if (!item.is_item()) return bad_argument("items", "expected menu item handles, not menus");
    // Adding an item that holds the menu, or is the menu itself, would close a cycle; the size
    // check relies on there being none.
    if (contains(item, &menu)) {
        return cannot("handle " + std::to_string(handle) + " contains the menu it would be added to");
    }
    return std::nullopt;
}

MenuCheck check_room(const MenuNode& menu, std::size_t count) {
    if (menu.children.size() + count > kMaxMenuItems) {
        return cannot("a menu holds at most " + std::to_string(kMaxMenuItems) + " items");
    }
    return std::nullopt;
}

MenuCheck check_changeable(const MenuNode& item) {
    if (item.kind == Kind::separator) return cannot("a separator has no text, state, accelerator or icon");
    return std::nullopt;
}

MenuCheck check_checkable(const MenuNode& item) {
    if (item.kind != Kind::check) return cannot("the item is not a check item");
    return std::nullopt;
}

MenuCheck check_not_empty(const MenuNode& menu) {
    if (menu.children.empty()) return cannot("the menu is empty");
    return std::nullopt;
}

// Matches by address, not by id, and erases only the first place when the menu holds the item more
// than once. The erase drops one share of ownership, so `item` may no longer exist afterwards if
// nothing else holds it.
MenuCheck remove_item(MenuNode& menu, const MenuNode& item) {
    auto it = std::find_if(menu.children.begin(), menu.children.end(),
                           [&item](const MenuNodePtr& child) { return child.get() == &item; });
    if (it == menu.children.end()) return cannot("the item is not in that menu");
    menu.children.erase(it);
    return std::nullopt;
}

// Counts depth first with its own stack, so deep nesting does not use up the call stack. For
// example, a submenu of three items draws 3 entries; a menu holding that submenu twice draws 8,
// since each place adds the submenu's own entry and its three items.
MenuCheck check_menu_sizes(std::span<const MenuNodePtr> roots) {
    // What each node looked at draws below it, at most kOver. A node is
    // entered with kOver, so one met again on its own path (which the
    // addition rule never lets happen) counts as too large.
    std::unordered_map<const MenuNode*, std::size_t> drawn;
    struct Frame {
        const MenuNode* node;
        std::size_t next = 0;   // the next child to count
        std::size_t total = 0;  // what the children counted so far draw
    };
    // The 1 is the child's own entry. Clamping at kOver keeps the sum from overflowing when shared
    // submenus double the count at each level.
    const auto add = [](std::size_t total, std::size_t below) { return std::min(kOver, total + 1 + below); };
    // Runs on across all roots, so the limit bounds the work of the whole call and not of one
    // menu.
    std::size_t steps = 0;
    for (const MenuNodePtr& root : roots) {
        // Skips empty roots and those already measured as part of an earlier root.
        if (!root || !drawn.try_emplace(root.get(), kOver).second) continue;
        std::vector<Frame> stack{{root.get()}};
        while (!stack.empty()) {
            if (++steps > kMaxMenuWalkSteps) {
                return cannot("the page's menus are too large to check (more than " +
                              std::to_string(kMaxMenuWalkSteps) + " nodes and links)");
            }
            Frame& frame = stack.back();
            if (frame.next < frame.node->children.size()) {
                // `next` is advanced before the push below, which may move the stack's storage and
                // leave `frame` dangling; nothing reads `frame` after that push.
                const MenuNode* child = frame.node->children[frame.next++].get();
                const auto [known, fresh] = drawn.try_emplace(child, kOver);
                if (fresh) {
                    stack.push_back({child});
                } else {
                    // A child measured earlier adds its stored count without a second walk; a
                    // fresh one is added when its own frame finishes.
                    frame.total = add(frame.total, known->second);
                }
                continue;
            }
            // Copied out because pop_back ends the life of the frame.
            const std::size_t total = frame.total;
            // Replaces the kOver placeholder with the real count, ready for other parents.
            drawn[frame.node] = total;
            stack.pop_back();
            if (total > kMaxMenuEntries) {
                return cannot("a menu would draw more than " + std::to_string(kMaxMenuEntries) +
                              " entries (a submenu counts at every place it appears)");
            }
            if (!stack.empty()) stack.back().total = add(stack.back().total, total);
        }
    }
    return std::nullopt;
}

// Looks only below `menu`: its own id is not compared. The returned pointer owns nothing, so the
// menu must outlive its use.
const MenuNode* find_menu_item(const MenuNode& menu, std::string_view id) {
    std::set<const MenuNode*> searched{&menu};
    return find_in(menu, id, searched);
}

json describe_menu_node(const MenuNode& node) {
    json entry{{"handle", handle_json(node)},
               {"kind", menu_kind_name(node.kind)},
               {"id", node.id},
               {"text", node.text},
               {"enabled", node.enabled}};
    if (node.kind == Kind::check) entry["checked"] = node.checked;
    return entry;
}

json menu_activation(const MenuNode& node) {
    json payload{{"handle", handle_json(node)}, {"id", node.id}};
    if (node.kind == Kind::check) payload["checked"] = node.checked;
    return payload;
}

// Builds fresh nodes on each call, all stamped with `owner`: a root menu holding one Edit submenu.
MenuNodePtr default_menu(PageId owner) {
    struct Entry {
        const char* id;
        const char* text;
        const char* accelerator;
        const char* command;  // none: a separator
    };
    static constexpr Entry kEdit[] = {
        {"undo", "Undo", "Control+Z", "Undo"},
        {"redo", "Redo", "Control+Shift+Z", "Redo"},
        {"", "", "", nullptr},
        {"cut", "Cut", "Control+X", "Cut"},
        {"copy", "Copy", "Control+C", "Copy"},
        {"paste", "Paste", "Control+V", "Paste"},
        {"select-all", "Select All", "Control+A", "SelectAll"},
    };
    auto node = [owner](Kind kind, std::string id, std::string text) {
        auto made = std::make_shared<MenuNode>();
        made->kind = kind;
        made->id = std::move(id);
        made->text = std::move(text);
        made->owner = owner;
        return made;
    };
    auto edit = node(Kind::submenu, "edit", "Edit");
    for (const Entry& entry : kEdit) {
        // The command alone decides the kind, so the row with a null command becomes a separator
        // and gets no editing command.
        auto item = node(entry.command ? Kind::item : Kind::separator, entry.id, entry.text);
        item->accelerator = entry.accelerator;
        if (entry.command) item->editing_command = entry.command;
        edit->children.push_back(std::move(item));
    }
    auto menu = node(Kind::menu, "", "");
    menu->children.push_back(std::move(edit));
    return menu;
}

std::vector<MenuNodePtr> menu_nodes(const MenuNodePtr& menu) {
    std::set<const MenuNode*> seen;
    std::vector<MenuNodePtr> nodes;
    collect(menu, seen, nodes);
    return nodes;
}

}  // namespace ixel
