/*
 * Checks the menu tree's rules: what may be added, changed or removed, how items are found and
 * described, and how large a menu may grow. Menus are built from shared nodes, so one node can
 * hang in several places; the checks must refuse loops, count a submenu wherever it is drawn, and
 * still visit shared parts only once. A check returns nullopt when the step is allowed and a
 * MenuFault with the reason otherwise. Small builders make the trees, and most rules are tables of
 * cases.
 */
#include "ixel/menu_model.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace ixel {
namespace {

using Kind = MenuNode::Kind;
using nlohmann::json;

// Handle 0, the default, stands for a node without a handle; menu_activation reports it as null.
MenuNodePtr node(Kind kind, std::string id = "", std::uint64_t handle = 0) {
    auto made = std::make_shared<MenuNode>();
    made->kind = kind;
    made->id = std::move(id);
    made->handle = handle;
    return made;
}

// A menu with an item, a check item and a submenu that holds a separator
// and an item of the same id as the menu's own item.
struct Fixture {
    MenuNodePtr menu = node(Kind::menu, "root", 1);
    MenuNodePtr item = node(Kind::item, "open", 2);
    MenuNodePtr check = node(Kind::check, "mute", 3);
    MenuNodePtr submenu = node(Kind::submenu, "more", 4);
    MenuNodePtr separator = node(Kind::separator, "", 5);
    MenuNodePtr inner = node(Kind::item, "open", 6);
    // In no menu at first: it serves as an item to add and, having no children, as the empty menu.
    MenuNodePtr loose = node(Kind::item, "loose", 7);

    Fixture() {
        submenu->children = {separator, inner};
        menu->children = {item, check, submenu};
    }
};

// Names the argument at fault; cannot, below, is for refusals that come from the state of the menu
// or item and blame no argument.
MenuFault bad(const char* argument, const char* reason) { return MenuFault{argument, reason}; }
MenuFault cannot(const char* reason) { return MenuFault{std::nullopt, reason}; }

TEST(MenuModel, RulesRefuseWhatCannotBeDone) {
    struct Case {
        const char* what;
        std::function<MenuCheck(Fixture&)> check;
        MenuCheck expected;
    };
    // For the room cases, the fixture's menu already holds 3 items: adding 997 more makes exactly
    // 1000 and is allowed, adding 998 makes 1001 and is refused.
    const std::vector<Case> cases{
        {"a menu holds items", [](Fixture& f) { return check_menu(*f.menu, "menu"); }, std::nullopt},
        {"so does a submenu", [](Fixture& f) { return check_menu(*f.submenu, "menu"); }, std::nullopt},
        {"an item holds none", [](Fixture& f) { return check_menu(*f.item, "menu"); },
         bad("menu", "expected a menu or submenu handle")},
        {"a submenu is an item", [](Fixture& f) { return check_item(*f.submenu, "item"); }, std::nullopt},
        {"a menu is not", [](Fixture& f) { return check_item(*f.menu, "item"); },
         bad("item", "expected a menu item handle, not a menu")},
        {"an item may be added", [](Fixture& f) { return check_addition(*f.menu, *f.loose, 7); }, std::nullopt},
        {"an item may appear twice", [](Fixture& f) { return check_addition(*f.menu, *f.inner, 6); }, std::nullopt},
        {"a menu may not be added", [](Fixture& f) { return check_addition(*f.submenu, *f.menu, 1); },
         bad("items", "expected menu item handles, not menus")},
        {"a submenu not into itself", [](Fixture& f) { return check_addition(*f.submenu, *f.submenu, 4); },
         cannot("handle 4 contains the menu it would be added to")},
        {"nor into a menu inside it",
         [](Fixture& f) {
             // The new submenu hangs inside f.submenu, so adding f.submenu to it would close a
             // loop through two levels. Nodes own their children by shared pointers, so such a
             // loop would never be freed.
             auto deeper = node(Kind::submenu);
             f.submenu->children.push_back(deeper);
             return check_addition(*deeper, *f.submenu, 4);
         },
         cannot("handle 4 contains the menu it would be added to")},
        {"room up to the limit", [](Fixture& f) { return check_room(*f.menu, kMaxMenuItems - 3); }, std::nullopt},
        {"none beyond it", [](Fixture& f) { return check_room(*f.menu, kMaxMenuItems - 2); },
         cannot("a menu holds at most 1000 items")},
        {"an item's text may change", [](Fixture& f) { return check_changeable(*f.item); }, std::nullopt},
        {"a separator's may not", [](Fixture& f) { return check_changeable(*f.separator); },
         cannot("a separator has no text, state, accelerator or icon")},
        {"a check item is checked", [](Fixture& f) { return check_checkable(*f.check); }, std::nullopt},
        {"a plain item is not", [](Fixture& f) { return check_checkable(*f.item); },
         cannot("the item is not a check item")},
        {"a menu with items", [](Fixture& f) { return check_not_empty(*f.menu); }, std::nullopt},
        {"an empty one", [](Fixture& f) { return check_not_empty(*f.loose); }, cannot("the menu is empty")},
        {"an item of the menu goes", [](Fixture& f) { return remove_item(*f.menu, *f.check); }, std::nullopt},
        {"one inside a submenu is not the menu's own", [](Fixture& f) { return remove_item(*f.menu, *f.inner); },
         cannot("the item is not in that menu")},
    };
    for (const Case& c : cases) {
        // A new tree for each case, because some cases remove or add nodes.
        Fixture fixture;
        EXPECT_EQ(c.check(fixture), c.expected) << c.what;
    }
}

TEST(MenuModel, RemovingTakesOnlyThatItem) {
    Fixture f;
    ASSERT_EQ(remove_item(*f.menu, *f.check), std::nullopt);
    // Compares pointers, so the very same nodes must remain, in their old order.
    EXPECT_EQ(f.menu->children, (std::vector<MenuNodePtr>{f.item, f.submenu}));
}

TEST(MenuModel, FindsTheMenusOwnItemsBeforeThoseOfSubmenus) {
    Fixture f;
    // Both the item and the one inside the submenu have the id "open"; the menu's own wins.
    EXPECT_EQ(find_menu_item(*f.menu, "open"), f.item.get());
    EXPECT_EQ(find_menu_item(*f.submenu, "open"), f.inner.get());
    // An empty id is matched like any other, so it finds the separator, the only node without an
    // id.
    EXPECT_EQ(find_menu_item(*f.menu, ""), f.separator.get());
    EXPECT_EQ(find_menu_item(*f.menu, "root"), nullptr) << "the menu itself is not one of its items";
    EXPECT_EQ(find_menu_item(*f.menu, "nothing"), nullptr);
}

TEST(MenuModel, DescribesNodesAndActivations) {
    Fixture f;
    f.check->checked = true;
    f.check->text = "Mute";
    f.item->enabled = false;
    f.inner->handle = 0;  // released by the page
    // The "checked" key is there only for check items; the plain item below has none. Key order
    // does not matter when JSON objects are compared.
    EXPECT_EQ(describe_menu_node(*f.check), json({{"handle", 3},
                                                  {"kind", "check"},
                                                  {"id", "mute"},
                                                  {"text", "Mute"},
                                                  {"enabled", true},
                                                  {"checked", true}}));
    EXPECT_EQ(describe_menu_node(*f.item),
              json({{"handle", 2}, {"kind", "item"}, {"id", "open"}, {"text", ""}, {"enabled", false}}));
    EXPECT_EQ(menu_activation(*f.check), json({{"handle", 3}, {"id", "mute"}, {"checked", true}}));
    EXPECT_EQ(menu_activation(*f.inner), json({{"handle", nullptr}, {"id", "open"}}));
}

TEST(MenuModel, KindsHaveOneNameEach) {
    for (Kind kind : {Kind::menu, Kind::item, Kind::check, Kind::separator, Kind::submenu}) {
        // The name and its reading must be inverses for each kind, so a new kind needs an entry in
        // both directions and in this list.
        EXPECT_EQ(menu_kind(menu_kind_name(kind)), kind);
    }
    EXPECT_EQ(menu_kind("Menu"), std::nullopt);
    EXPECT_EQ(menu_kind(""), std::nullopt);
}

TEST(MenuModel, TheDefaultMenuIsAnEditSubmenuOfEditingCommands) {
    const MenuNodePtr menu = default_menu(42);
    ASSERT_EQ(menu->kind, Kind::menu);
    // Must stop the test on failure, since the next lines read the first child.
    ASSERT_EQ(menu->children.size(), 1u);
    const MenuNode& edit = *menu->children[0];
    EXPECT_EQ(edit.kind, Kind::submenu);
    EXPECT_EQ(edit.text, "Edit");
    std::vector<std::string> entries;
    for (const MenuNodePtr& item : edit.children) {
        // Joins four fields so that one comparison covers the whole menu; the separator, with all
        // four empty, becomes "|||".
        entries.push_back(item->id + "|" + item->text + "|" + item->accelerator + "|" + item->editing_command);
    }
    EXPECT_EQ(entries,
              (std::vector<std::string>{"undo|Undo|Control+Z|Undo", "redo|Redo|Control+Shift+Z|Redo", "|||",
                                        "cut|Cut|Control+X|Cut", "copy|Copy|Control+C|Copy",
                                        "paste|Paste|Control+V|Paste", "select-all|Select All|Control+A|SelectAll"}));
    EXPECT_EQ(edit.children[2]->kind, Kind::separator);

    // Handles go to the nodes inside a menu first, each node once.
    const std::vector<MenuNodePtr> nodes = menu_nodes(menu);
    // Seven entries, then the Edit submenu at index 7 and the menu itself at index 8.
    ASSERT_EQ(nodes.size(), 9u);
    EXPECT_EQ(nodes[0]->id, "undo");
    EXPECT_EQ(nodes[7].get(), &edit);
    EXPECT_EQ(nodes[8], menu);
    // The number given to default_menu must reach the nested nodes too, not just the top one.
    for (const MenuNodePtr& each : nodes) EXPECT_EQ(each->owner, 42u);
}

TEST(MenuModel, ASharedItemIsListedOnce) {
    Fixture f;
    f.menu->children.push_back(f.inner);  // also inside the submenu
    // The menu, its three children and the two nodes in the submenu make 6; the second link to the
    // inner item adds nothing.
    EXPECT_EQ(menu_nodes(f.menu).size(), 6u);
}

// A submenu with `count` plain items.
MenuNodePtr filled(std::size_t count) {
    auto menu = node(Kind::submenu);
    for (std::size_t i = 0; i < count; ++i) menu->children.push_back(node(Kind::item));
    return menu;
}

// A submenu that holds `inner` `times` times.
MenuNodePtr sharing(const MenuNodePtr& inner, std::size_t times) {
    // Makes one new node with many links to the same child, so the tree stays small in memory
    // while what it would draw multiplies.
    auto menu = node(Kind::submenu);
    menu->children.assign(times, inner);
    return menu;
}

// The root itself is not counted: a root with exactly 5000 items passes. In the case where a later
// root is too large, 1000 places of a submenu with 9 items draw 1000 x 10 = 10000 entries, and the
// small root before it must not hide that.
TEST(MenuModel, AMenuDrawsAtMostTheEntryLimitCountingASubmenuAtEachPlace) {
    struct Case {
        const char* what;
        std::function<std::vector<MenuNodePtr>()> roots;
        MenuCheck expected;
    };
    const MenuCheck too_many = cannot("a menu would draw more than 5000 entries (a submenu counts at every place it appears)");
    const std::vector<Case> cases{
        {"entries up to the limit", [] { return std::vector{filled(kMaxMenuEntries)}; }, std::nullopt},
        {"one more", [] { return std::vector{filled(kMaxMenuEntries + 1)}; }, too_many},
        // 2 x (the submenu and its 2499 items) = 5000; with 2500 items, 5002.
        {"a shared submenu at each place", [] { return std::vector{sharing(filled(2499), 2)}; }, std::nullopt},
        {"a shared submenu beyond", [] { return std::vector{sharing(filled(2500), 2)}; }, too_many},
        {"any root beyond", [] { return std::vector{filled(3), sharing(filled(9), 1000)}; }, too_many},
        {"roots in bounds sharing nodes",
         [] {
             // The limit holds for each root alone. Two of them draw 2 x 2001 = 4002 entries and
             // the third 2000; added up they would pass 5000, yet all are allowed.
             const auto shared = filled(2000);
             return std::vector{sharing(shared, 2), sharing(shared, 2), shared};
         },
         std::nullopt},
        {"more than the walk's steps",
         [] {
             std::vector<MenuNodePtr> roots;
             // The loop runs for i from 0 to 200, giving 201 roots with 1000 items each. Each root
             // is well below the entry limit, but their 201000 links together exceed the 200000
             // steps of the walk.
             for (std::size_t i = 0; i * 1000 <= kMaxMenuWalkSteps; ++i) roots.push_back(filled(1000));
             return roots;
         },
         cannot("the page's menus are too large to check (more than 200000 nodes and links)")},
    };
    for (const Case& c : cases) {
        const std::vector<MenuNodePtr> roots = c.roots();
        EXPECT_EQ(check_menu_sizes(roots), c.expected) << c.what;
    }
}

// Four levels, each holding the one below a thousand times: a handful of
// nodes that a walk following every link would visit 10^12 times. Each walk
// looks into a shared submenu once, so every check answers at once.
TEST(MenuModel, WalksLookIntoASharedSubmenuOnce) {
    // The bottom level, which the three levels above share; together they are only 1004 nodes.
    const MenuNodePtr s0 = filled(1000);
    const MenuNodePtr s3 = sharing(sharing(sharing(s0, 1000), 1000), 1000);
    const MenuNodePtr outside = node(Kind::submenu);
    const MenuNodePtr roots[] = {s3};

    const auto start = std::chrono::steady_clock::now();
    // A refusal could stop early, but to allow this the walk must have looked through everything
    // under s3.
    EXPECT_EQ(check_addition(*outside, *s3, 9), std::nullopt);
    // s0 lies at the bottom of s3, so this would close a loop. The 9 in the message is the number
    // passed in, as s3 has no handle of its own.
    EXPECT_EQ(check_addition(*s0, *s3, 9), cannot("handle 9 contains the menu it would be added to"));
    EXPECT_EQ(find_menu_item(*s3, "nothing"), nullptr);
    // Either size fault will do here; what matters is that the menu is refused quickly.
    EXPECT_NE(check_menu_sizes(roots), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

}  // namespace
}  // namespace ixel
