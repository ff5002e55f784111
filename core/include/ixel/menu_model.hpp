#pragma once
// Menus that pages build: menus, items, check items, separators and
// submenus, and the rules for changing them. The nodes are the menu's truth;
// the shell draws them wherever a menu is shown (pop-up, tray icon, window
// menu bar) and redraws after every change, so one node may appear in
// several places. No toolkit here: the shell resolves handles and arguments
// and asks these rules whether a change may be made.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ixel/bridge_ids.hpp"

namespace ixel {

// An image that the shell keeps for a page; opaque here. An item's icon
// keeps its image alive after the page released the image's handle.
struct Image;

struct MenuNode {
    enum class Kind { menu, item, check, separator, submenu };

    Kind kind = Kind::item;
    std::string id;  // chosen by the page, reported with activations
    std::string text;
    bool enabled = true;
    bool checked = false;     // check items
    std::string accelerator;  // canonical text ("Control+Z"), empty for none
    std::shared_ptr<Image> icon;
    std::vector<std::shared_ptr<MenuNode>> children;  // menu and submenu
    // A standard editing entry of the default menu: the editing command, as
    // the web engine names it ("Cut", "Copy" ...), that it runs on the
    // owner's page instead of reporting the activation.
    std::string editing_command;

    PageId owner = 0;          // the page that created it
    std::uint64_t handle = 0;  // the page's handle for it; 0 once released

    bool holds_items() const { return kind == Kind::menu || kind == Kind::submenu; }
    bool is_item() const { return kind != Kind::menu; }
};

using MenuNodePtr = std::shared_ptr<MenuNode>;

// At most this many items in one menu, and in one call that adds items.
inline constexpr std::size_t kMaxMenuItems = 1000;
// At most this many entries drawn for one menu: its items and those of its
// submenus, a submenu that appears in several places counted at each of
// them, as the desktop has to draw it there. Sharing submenus would
// otherwise let a few thousand nodes draw as billions of entries.
inline constexpr std::size_t kMaxMenuEntries = 5000;
// At most this many steps (a node, or one link to an item) in one check of
// a page's menus; each node is looked at once however often it is shared.
inline constexpr std::size_t kMaxMenuWalkSteps = 200000;

// "menu", "item", "check", "separator", "submenu".
std::string_view menu_kind_name(MenuNode::Kind kind);
std::optional<MenuNode::Kind> menu_kind(std::string_view name);

// Why a menu change is refused: the argument at fault, or none when the
// arguments are well formed but the change cannot be made; and the reason.
struct MenuFault {
    std::optional<std::string> argument;
    std::string reason;
    friend bool operator==(const MenuFault&, const MenuFault&) = default;
};
using MenuCheck = std::optional<MenuFault>;

// The node given for `argument` must hold items (a menu or a submenu) ...
MenuCheck check_menu(const MenuNode& node, std::string_view argument);
// ... or be an item (anything but a menu).
MenuCheck check_item(const MenuNode& node, std::string_view argument);
// An item (handle `handle`) may go into `menu`: an item, not a menu, and not
// one that contains the menu (a submenu inside itself would have no end).
MenuCheck check_addition(const MenuNode& menu, const MenuNode& item, std::uint64_t handle);
// `menu` has room for `count` more items.
MenuCheck check_room(const MenuNode& menu, std::size_t count);
// The item's text, state, accelerator and icon may change: not a separator.
MenuCheck check_changeable(const MenuNode& item);
// The item has a checked state: a check item.
MenuCheck check_checkable(const MenuNode& item);
// The menu has an item to remove.
MenuCheck check_not_empty(const MenuNode& menu);

// Removes `item` from the menu's own items (not from submenus).
MenuCheck remove_item(MenuNode& menu, const MenuNode& item);

// Every menu below `roots` (the roots included) draws at most kMaxMenuEntries
// entries, and the check takes at most kMaxMenuWalkSteps steps: each node is
// counted once, with what it draws kept for the other places it appears.
MenuCheck check_menu_sizes(std::span<const MenuNodePtr> roots);

// The first item with that id: the menu's own items first, then inside its
// submenus, depth first. A submenu met again is not searched again.
const MenuNode* find_menu_item(const MenuNode& menu, std::string_view id);

// What menu.items reports of one node:
// {handle (null once released), kind, id, text, enabled, checked (check items)}.
nlohmann::json describe_menu_node(const MenuNode& node);

// The payload of the event that reports the node's activation to its page:
// {handle, id, checked (check items)}.
nlohmann::json menu_activation(const MenuNode& node);

// The default menu: one "Edit" submenu (id "edit") with Undo, Redo, a
// separator, Cut, Copy, Paste and Select All, which run those editing
// commands. Every node belongs to `owner`; none has a handle yet.
MenuNodePtr default_menu(PageId owner);

// Every node of the menu and below it, each once, the nodes inside a menu
// before the menu itself: the order in which a page's handles are given out.
std::vector<MenuNodePtr> menu_nodes(const MenuNodePtr& menu);

}  // namespace ixel
