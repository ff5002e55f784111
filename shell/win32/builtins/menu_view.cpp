// Menus drawn from the pages' menu nodes with Win32 menus, as pop-ups and
// window menu bars: items, check items, separators and submenus, an
// accelerator's text after a tab, a disabled item greyed. A pop-up is
// tracked from the message loop after the page's call has its reply; the
// chosen item goes to the built-ins' click handler, which decides what it
// does.
#include "builtins/builtin_platform.hpp"

#include <utility>

#include "system/loop_call.hpp"
#include "system/system_text.hpp"
#include "window/window_table.hpp"

namespace ixel::win32 {
namespace {

using Kind = MenuNode::Kind;

// Entries one drawing may create: the core already refuses menus that would
// draw more, and shared submenus could otherwise multiply.
constexpr int kMaxDrawnEntries = static_cast<int>(kMaxMenuEntries);

void draw_children(HMENU target, const MenuNode& menu, DrawnMenu& drawn, int& budget);

void draw_item(HMENU target, const std::shared_ptr<MenuNode>& node, DrawnMenu& drawn, int& budget) {
    --budget;
    if (node->kind == Kind::separator) {
        AppendMenuW(target, MF_SEPARATOR, 0, nullptr);
        return;
    }
    std::string text = node->text;
    if (!node->accelerator.empty()) text += "\t" + node->accelerator;
    UINT flags = MF_STRING | (node->enabled ? MF_ENABLED : MF_GRAYED);
    if (node->kind == Kind::check && node->checked) flags |= MF_CHECKED;
    if (node->kind == Kind::submenu) {
        HMENU submenu = CreatePopupMenu();
        if (!submenu) return;
        draw_children(submenu, *node, drawn, budget);
        // The parent menu owns the submenu from here on.
        AppendMenuW(target, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), wide(text).c_str());
        return;
    }
    drawn.items.push_back(node);
    AppendMenuW(target, flags, drawn.items.size(), wide(text).c_str());
}

void draw_children(HMENU target, const MenuNode& menu, DrawnMenu& drawn, int& budget) {
    for (const auto& child : menu.children) {
        if (budget <= 0) return;
        draw_item(target, child, drawn, budget);
    }
}

DrawnMenu draw_into(HMENU root, const MenuNode& menu) {
    DrawnMenu drawn;
    drawn.menu.reset(root);
    if (!drawn.menu) return drawn;
    int budget = kMaxDrawnEntries;
    draw_children(drawn.menu.get(), menu, drawn, budget);
    return drawn;
}

}  // namespace

DrawnMenu draw_win32_menu(const MenuNode& menu) { return draw_into(CreatePopupMenu(), menu); }

DrawnMenu draw_win32_menu_bar(const MenuNode& menu) { return draw_into(CreateMenu(), menu); }

void choose_drawn_item(const DrawnMenu& drawn, UINT command, const std::shared_ptr<MenuClick>& click) {
    if (command == 0 || command > drawn.items.size() || !click || !*click) return;
    const auto node = drawn.items[command - 1].lock();
    if (!node) return;
    // A chosen check item turns over, as a drawn one would.
    (*click)(node, node->kind == Kind::check ? !node->checked : false);
}

Result<void> popup_win32_menu(WindowTable& table, std::string_view label, const std::shared_ptr<MenuNode>& menu,
                              const std::shared_ptr<MenuClick>& click, std::optional<Position> at) {
    const HWND window = table.window(label);
    if (!window || !IsWindowVisible(window)) return fail("cannot show a menu on ", label, ": it is not shown");
    POINT point{};
    if (at) {
        // Physical pixels inside the window, as the page measures them.
        point = {at->x, at->y};
        ClientToScreen(window, &point);
    } else if (!GetCursorPos(&point)) {
        return fail("there is no pointer");
    }
    auto drawn = std::make_shared<DrawnMenu>(draw_win32_menu(*menu));
    if (!drawn->menu) return fail("the menu could not be drawn: ", error_text(GetLastError()));
    // Tracking runs a loop of its own until the menu closes: after the reply.
    call_from_loop([window, point, drawn, weak_click = std::weak_ptr<MenuClick>(click)] {
        if (!IsWindow(window)) return;
        // Without the foreground the menu would not close on a click elsewhere.
        SetForegroundWindow(window);
        const UINT chosen = static_cast<UINT>(TrackPopupMenuEx(
            drawn->menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, point.x,
            point.y, window, nullptr));
        PostMessageW(window, WM_NULL, 0, 0);
        choose_drawn_item(*drawn, chosen, weak_click.lock());
    });
    return {};
}

}  // namespace ixel::win32
