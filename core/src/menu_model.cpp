#include "ixel/menu_model.hpp"

#include <algorithm>
#include <array>
#include <set>

namespace ixel {
namespace {

using Kind = MenuNode::Kind;
using nlohmann::json;

struct KindName {
    Kind kind;
    std::string_view name;
};
constexpr std::array kKinds{
    KindName{Kind::menu, "menu"},           KindName{Kind::item, "item"},       KindName{Kind::check, "check"},
    KindName{Kind::separator, "separator"}, KindName{Kind::submenu, "submenu"},
};

MenuFault bad_argument(std::string_view argument, std::string reason) {
    return MenuFault{std::string(argument), std::move(reason)};
}

MenuFault cannot(std::string reason) { return MenuFault{std::nullopt, std::move(reason)}; }

// Whether `inner` is `outer` or lies somewhere inside it.
bool contains(const MenuNode& outer, const MenuNode* inner) {
    if (&outer == inner) return true;
    return std::any_of(outer.children.begin(), outer.children.end(),
                       [inner](const MenuNodePtr& child) { return contains(*child, inner); });
}

json handle_json(const MenuNode& node) { return node.handle ? json(node.handle) : json(nullptr); }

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

MenuCheck remove_item(MenuNode& menu, const MenuNode& item) {
    auto it = std::find_if(menu.children.begin(), menu.children.end(),
                           [&item](const MenuNodePtr& child) { return child.get() == &item; });
    if (it == menu.children.end()) return cannot("the item is not in that menu");
    menu.children.erase(it);
    return std::nullopt;
}

const MenuNode* find_menu_item(const MenuNode& menu, std::string_view id) {
    for (const MenuNodePtr& child : menu.children) {
        if (child->id == id) return child.get();
    }
    for (const MenuNodePtr& child : menu.children) {
        if (!child->holds_items()) continue;
        if (const MenuNode* found = find_menu_item(*child, id)) return found;
    }
    return nullptr;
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
