// Menus that pages build from handles: menus, items, check items,
// separators and submenus. The page's nodes are the menu's truth; GTK menus
// are drawn from them when shown (pop-up, tray icon, window menu bar) and
// redrawn after every change. Clicks reach the owning page as "ixel-menu"
// events; the entries of the default menu run editing commands instead.
#include <gdk/gdkx.h>

#include <algorithm>
#include <array>

#include "builtins_shared.hpp"
#include "gtk_shell.hpp"

namespace ixel::gtk {

// Draws a menu with at most `budget` entries, counting them off.
GtkWidget* build_gtk_menu_budget(BuiltinState& state, const std::shared_ptr<MenuNode>& menu, int& budget);

namespace {

using Kind = MenuNode::Kind;
using NodePtr = std::shared_ptr<MenuNode>;

// Limits one call's `items` list, while kMaxChildren limits the menu after the call. A menu that
// already holds 1000 items takes no more, however short the list is.
constexpr std::size_t kMaxItemsPerCall = 1000;
constexpr std::size_t kMaxChildren = 1000;
// Entries one drawing may create: shared submenus could otherwise multiply.
constexpr int kMaxDrawnEntries = 5000;
// In logical pixels. draw_item multiplies it by the scale factor, so at scale 2 the icon is
// resampled to 32 by 32 device pixels.
constexpr int kIconSize = 16;
constexpr std::string_view kMenuEvent = "ixel-menu";
// Marks the box that content_box puts into a window, so a later call finds it again and does not
// wrap the content twice.
constexpr const char* kMenuBoxKey = "ixel-menu-box";

struct KindName {
    Kind kind;
    std::string_view name;
};
// Read in both directions: kind_name turns a kind into text and create turns text into a kind. A
// kind left out here would be described with an empty name and could not be created by a page.
constexpr std::array kKinds{
    KindName{Kind::menu, "menu"},           KindName{Kind::item, "item"},       KindName{Kind::check, "check"},
    KindName{Kind::separator, "separator"}, KindName{Kind::submenu, "submenu"},
};

std::string_view kind_name(Kind kind) {
    for (const KindName& k : kKinds) {
        if (k.kind == kind) return k.name;
    }
    return "";
}

// Accepts a handle to a menu or a submenu, since both can hold items. The handle is looked up in
// the given page only.
NodePtr menu_arg(PageState& page, const json& arguments, const char* key) {
    auto node = find_handle<MenuNode>(page, args::id(arguments, key), "a menu");
    if (!node->holds_items()) throw args::BadArgument(key, "expected a menu or submenu handle");
    return node;
}

NodePtr item_arg(PageState& page, const json& arguments, const char* key) {
    auto node = find_handle<MenuNode>(page, args::id(arguments, key), "a menu item");
    if (!node->is_item()) throw args::BadArgument(key, "expected a menu item handle, not a menu");
    return node;
}

// Whether `inner` is `outer` or lies somewhere inside it.
bool contains(const MenuNode& outer, const MenuNode* inner) {
    // Compares addresses, not ids, because several nodes may carry the same id. The recursion ends
    // because items_for refuses any insertion that would close a loop, so a menu never lies inside
    // itself.
    if (&outer == inner) return true;
    return std::any_of(outer.children.begin(), outer.children.end(),
                       [inner](const NodePtr& child) { return contains(*child, inner); });
}

// The items of an append/prepend/insert call, checked against `menu`.
std::vector<NodePtr> items_for(PageState& page, const NodePtr& menu, const json& arguments) {
    // Nothing is inserted here. A bad handle anywhere in the list throws before the menu is
    // touched, so a call adds its whole list or none of it.
    std::vector<NodePtr> items;
    for (Handle handle : args::one_or_more_ids(arguments, "items", kMaxItemsPerCall)) {
        auto item = find_handle<MenuNode>(page, handle, "a menu item");
        if (!item->is_item()) throw args::BadArgument("items", "expected menu item handles, not menus");
        // A submenu inside itself would have no end.
        if (contains(*item, menu.get())) {
            throw args::CallFailed("handle " + std::to_string(handle) + " contains the menu it would be added to");
        }
        items.push_back(std::move(item));
    }
    // Counts what is there plus what is coming: 995 children and 5 new items make 1000 and pass,
    // while 6 new items make 1001 and fail.
    if (menu->children.size() + items.size() > kMaxChildren) {
        throw args::CallFailed("a menu holds at most " + std::to_string(kMaxChildren) + " items");
    }
    return items;
}

json describe(const MenuNode& node) {
    // A handle of zero stands for "no handle" and is sent as null, so a page does not take it for
    // something it could use.
    json entry{{"handle", node.handle ? json(node.handle) : json(nullptr)},
               {"kind", kind_name(node.kind)},
               {"id", node.id},
               {"text", node.text},
               {"enabled", node.enabled}};
    // The field is left out for other kinds, so its presence also tells a page that the entry can
    // be checked.
    if (node.kind == Kind::check) entry["checked"] = node.checked;
    return entry;
}

// Looks at the direct children first and only then goes into submenus, so a near match wins over a
// deeper one. With the default menu, "copy" does not match the "edit" child, so the search enters
// that submenu and passes undo, redo, the separator and cut before it finds it. With duplicate ids
// the first one met is returned.
const MenuNode* find_by_id(const MenuNode& menu, std::string_view id) {
    for (const NodePtr& child : menu.children) {
        if (child->id == id) return child.get();
    }
    for (const NodePtr& child : menu.children) {
        if (!child->holds_items()) continue;
        if (const MenuNode* found = find_by_id(*child, id)) return found;
    }
    return nullptr;
}

// --- drawing --------------------------------------------------------------------

struct ItemLink {
    // Both links are weak, so a drawn widget keeps neither the state nor the node alive. A click
    // on a drawing that has outlived either of them does nothing.
    std::weak_ptr<BuiltinState> state;
    std::weak_ptr<MenuNode> node;
};

void on_item_activate(GtkMenuItem* widget, gpointer data) {
    auto* link = static_cast<ItemLink*>(data);
    auto state = link->state.lock();
    auto node = link->node.lock();
    if (!state || !node) return;
    if (node->kind == Kind::check) {
        // GTK has toggled the drawn item already; the node follows it and
        // every other drawing of it is redrawn.
        node->checked = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget)) != FALSE;
        // Queued and not drawn here, because a redraw destroys the old menu bar, which may hold
        // the very item whose signal is being handled.
        queue_menus_redraw(*state);
    }
    if (!node->editing_command.empty()) {
        // An entry with an editing command acts on the page that made it, even if the menu is
        // shown on another window. It sends no menu event, not even when that page is gone.
        if (PageState* owner = live_page(*state, node->owner)) {
            webkit_web_view_execute_editing_command(owner->view, node->editing_command.c_str());
        }
        return;
    }
    json payload{{"handle", node->handle ? json(node->handle) : json(nullptr)}, {"id", node->id}};
    if (node->kind == Kind::check) payload["checked"] = node->checked;
    // The event goes to the page that created the node, which need not be the page in the window
    // where it was clicked.
    send_to_page(*state, node->owner, kMenuEvent, payload);
}

GtkWidget* draw_item(BuiltinState& state, const NodePtr& node, int& budget);

void draw_children(BuiltinState& state, GtkMenuShell* shell, const MenuNode& menu, int& budget) {
    for (const NodePtr& child : menu.children) {
        // When the budget runs out, the remaining entries are left out without an error. Take ten
        // submenus of 1000 items each: the first four use 4 * 1001 = 4004 of the 5000, the fifth
        // uses 1 for itself and 995 for its items, and the other five are not drawn.
        if (budget <= 0) return;
        gtk_menu_shell_append(shell, draw_item(state, child, budget));
    }
}

GtkWidget* draw_item(BuiltinState& state, const NodePtr& node, int& budget) {
    // Counted before anything is made, so a submenu pays for itself before its children draw on
    // the same budget.
    --budget;
    // A separator returns early: it gets no label, icon or activate handler, whatever text its
    // node holds.
    if (node->kind == Kind::separator) return gtk_separator_menu_item_new();
    GtkWidget* item = node->kind == Kind::check ? gtk_check_menu_item_new() : gtk_menu_item_new();
    // Must come before the activate handler is connected below. GTK emits "activate" when this
    // call changes the state, so with the handler in place each redraw of a checked item would
    // look like a click.
    if (node->kind == Kind::check) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), node->checked);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    if (node->icon) {
        GdkPixbuf* source = node->icon->pixbuf.get();
        // Resampling to device pixels and telling cairo the same scale keeps the icon sharp at its
        // logical size on a scaled screen.
        const int scale = std::max(1, gtk_widget_get_scale_factor(item));
        auto scaled = adopt(gdk_pixbuf_scale_simple(source, kIconSize * scale, kIconSize * scale, GDK_INTERP_BILINEAR));
        // The scaling returns null when memory runs out; the item is then drawn without its icon.
        if (scaled) {
            cairo_surface_t* surface = gdk_cairo_surface_create_from_pixbuf(scaled.get(), scale, nullptr);
            gtk_box_pack_start(GTK_BOX(box), gtk_image_new_from_surface(surface), FALSE, FALSE, 0);
            // The image widget holds its own reference to the surface, so the one made here has to
            // be given back.
            cairo_surface_destroy(surface);
        }
    }
    GtkWidget* label = gtk_accel_label_new(node->text.c_str());
    // Keeps underscores as typed. With underlines on, a text such as "my_file" would lose its
    // underscore and show a mnemonic.
    gtk_label_set_use_underline(GTK_LABEL(label), FALSE);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), item);
    if (node->accelerator) {
        guint key = 0;
        GdkModifierType modifiers{};
        // Goes through GTK's text form to get the key value and modifier mask. An unparsable text
        // leaves the key at zero, and the item then shows no shortcut.
        gtk_accelerator_parse(gtk_accelerator_text(*node->accelerator).c_str(), &key, &modifiers);
        // This only displays the shortcut beside the text; it does not bind the key.
        if (key) gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, modifiers);
    }
    gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(item), box);
    gtk_widget_set_sensitive(item, node->enabled);

    if (node->kind == Kind::submenu) {
        // Passes the same budget on, so nested menus share one limit. A submenu entry gets no
        // activate handler, and opening it sends nothing to the page.
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), build_gtk_menu_budget(state, node, budget));
    } else {
        g_signal_connect_data(
            item, "activate", G_CALLBACK(on_item_activate), new ItemLink{state.self, node},
            [](gpointer data, GClosure*) { delete static_cast<ItemLink*>(data); }, GConnectFlags{});
    }
    // GTK widgets start hidden, so the item, its box, icon and label must be shown for the entry
    // to appear.
    gtk_widget_show_all(item);
    return item;
}

// --- window menu bars --------------------------------------------------------------

// The window's content box for a menu bar above its web view; made on
// first use by moving the view into it.
GtkBox* content_box(GtkWindow* window) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    // A window without content gets no box, and draw_bar then draws no bar.
    if (!child) return nullptr;
    if (g_object_get_data(G_OBJECT(child), kMenuBoxKey)) return GTK_BOX(child);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    g_object_set_data(G_OBJECT(box), kMenuBoxKey, GINT_TO_POINTER(1));
    // The window may hold the last reference to the child. Without this extra one, taking the
    // child out could destroy the view before it is packed again.
    g_object_ref(child);
    gtk_container_remove(GTK_CONTAINER(window), child);
    // Packed at the end and expanding, so that a bar packed at the start sits above it and the
    // view takes up the remaining height.
    gtk_box_pack_end(GTK_BOX(box), child, TRUE, TRUE, 0);
    g_object_unref(child);
    gtk_container_add(GTK_CONTAINER(window), box);
    // Shows only the new box and leaves the child's own visibility as it was.
    gtk_widget_show(box);
    return GTK_BOX(box);
}

void drop_bar(WindowMenu& entry) {
    // GTK clears this field through the weak pointer when the window takes the bar down with it,
    // so a bar that is already gone needs no work.
    if (!entry.bar) return;
    GtkWidget* bar = entry.bar;
    // Unregistered first, so that destroying the bar does not write to the entry afterwards.
    g_object_remove_weak_pointer(G_OBJECT(bar), reinterpret_cast<gpointer*>(&entry.bar));
    entry.bar = nullptr;
    gtk_widget_destroy(bar);
}

void draw_bar(BuiltinState& state, const std::string& label, WindowMenu& entry) {
    // The bar is rebuilt from the nodes each time and not patched. Dropping the old one first
    // means that a window gets no second bar, and that an entry whose window is gone holds none.
    drop_bar(entry);
    GtkWindow* window = state.context.shell.window(label);
    GtkBox* box = window ? content_box(window) : nullptr;
    if (!box) return;
    GtkWidget* bar = gtk_menu_bar_new();
    int budget = kMaxDrawnEntries;
    draw_children(state, GTK_MENU_SHELL(bar), *entry.menu, budget);
    gtk_box_pack_start(box, bar, FALSE, FALSE, 0);
    gtk_widget_show_all(bar);
    entry.bar = bar;
    // The window may be destroyed with the bar in it.
    g_object_add_weak_pointer(G_OBJECT(bar), reinterpret_cast<gpointer*>(&entry.bar));
}

void remove_window_menu(BuiltinState& state, std::string_view label) {
    auto it = state.window_menus.find(label);
    if (it == state.window_menus.end()) return;
    // Has to come before the erase: the live bar holds the address of a field in this entry, and
    // GTK would later write through it into freed memory.
    drop_bar(it->second);
    state.window_menus.erase(it);
}

void set_window_menu(BuiltinState& state, const Call& call, const std::string& label, NodePtr menu) {
    // A null menu takes the bar away, whichever page put it there.
    if (!menu) {
        remove_window_menu(state, label);
        return;
    }
    page_of(state, call);  // the bar goes when the page ends
    // Finds the present entry or makes an empty one. A page that sets a menu on a window that has
    // one replaces both menu and owner, so the bar then lasts as long as the newer page.
    WindowMenu& entry = state.window_menus[label];
    entry.owner = call.page;
    entry.menu = std::move(menu);
    draw_bar(state, label, entry);
}

// --- pop-up ----------------------------------------------------------------------

void popup(BuiltinState& state, const Call& call, const NodePtr& menu) {
    std::string label;
    GtkWindow* window = target_window(state, call, &label);
    const auto x = args::optional_integer(call.args, "x", -1000000, 1000000);
    const auto y = args::optional_integer(call.args, "y", -1000000, 1000000);
    // The error names the missing coordinate: with only x given, it is reported against "y".
    if (x.has_value() != y.has_value()) throw args::BadArgument(x ? "y" : "x", "expected both x and y, or neither");
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    // A menu can only be placed against a window that is on screen, so a hidden one is refused
    // before any widget is made.
    if (!gdk_window || !gtk_widget_get_mapped(GTK_WIDGET(window))) {
        throw args::CallFailed("cannot show a menu on " + label + ": it is not shown");
    }
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk_window));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) throw args::CallFailed("there is no pointer");
    // An anchor of one pixel. The menu's top left corner is laid on its top left corner, so the
    // menu opens at that point.
    GdkRectangle at{0, 0, 1, 1};
    if (x) {
        // Physical pixels inside the window, as the page measures them.
        const int scale = state.context.shell.scale_of(label);
        // Turns physical into logical pixels by whole division: at scale 2, both 300 and 301
        // become 150.
        at.x = static_cast<int>(*x / scale);
        at.y = static_cast<int>(*y / scale);
    } else {
        gdk_window_get_device_position(gdk_window, pointer, &at.x, &at.y, nullptr);
    }
    // The request comes from a page, not from an input event: the menu's
    // grab needs an event to name the pointer and the time.
    GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
    // gdk_event_free gives up a reference to the event's window, so the event must own one;
    // otherwise the shell's window would lose a reference with each pop-up.
    trigger->button.window = GDK_WINDOW(g_object_ref(gdk_window));
    // Asks the X server for its current time, because a grab with an outdated time may be refused.
    // This needs an X11 window.
    trigger->button.time = gdk_x11_get_server_time(gdk_window);
    trigger->button.button = 1;
    gdk_event_set_device(trigger, pointer);
    GtkWidget* widget = build_gtk_menu(state, menu);
    // Takes over the floating reference. It is given back exactly once, either in the idle
    // callback after the menu closes or in the failure branch below.
    g_object_ref_sink(widget);
    gtk_menu_attach_to_widget(GTK_MENU(widget), GTK_WIDGET(window), nullptr);
    // Items are activated after the menu deactivates: destroy it later.
    const gulong on_deactivate = g_signal_connect(widget, "deactivate", G_CALLBACK(+[](GtkMenuShell* shell, gpointer) {
                                                      g_idle_add(
                                                          [](gpointer data) -> gboolean {
                                                              gtk_widget_destroy(GTK_WIDGET(data));
                                                              // Gives back the reference taken when the menu was
                                                              // built, which has kept the widget valid until this
                                                              // callback.
                                                              g_object_unref(data);
                                                              return G_SOURCE_REMOVE;
                                                          },
                                                          shell);
                                                  }),
                                                  nullptr);
    // Reports no result of its own, which is why the visibility is tested afterwards to see
    // whether the menu came up.
    gtk_menu_popup_at_rect(GTK_MENU(widget), gdk_window, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
    gdk_event_free(trigger);
    if (!gtk_widget_get_visible(widget)) {
        // No pointer grab, so no menu and no deactivate to come.
        g_signal_handler_disconnect(widget, on_deactivate);
        // Destroyed at once, as no idle callback will do it. The handler is already disconnected,
        // so the reference cannot be dropped a second time.
        gtk_widget_destroy(widget);
        g_object_unref(widget);
        throw args::CallFailed("the menu could not be shown (another application holds the pointer)");
    }
}

// --- creating ----------------------------------------------------------------------

NodePtr new_node(const Call& call, Kind kind) {
    auto node = std::make_shared<MenuNode>();
    node->kind = kind;
    // The owner decides which page receives the clicks and editing commands, and it stays the same
    // when the node is put into another menu.
    node->owner = call.page;
    return node;
}

// Stores the handle in the node as well, so that click events, menu.get and menu.items can name it
// to the page.
Handle keep(BuiltinState& state, PageState& page, const NodePtr& node) {
    node->handle = add_handle(state, page, node);
    return node->handle;
}

// An optional `accelerator` argument; null or absent for none.
std::optional<Accelerator> accelerator_arg(const json& arguments) {
    auto text = args::text_or_null(arguments, "accelerator");
    if (!text) return std::nullopt;
    auto parsed = parse_accelerator(*text);
    // The parser returns either an accelerator or an error text, and the text is passed on to the
    // page as the reason.
    if (auto* error = std::get_if<std::string>(&parsed)) throw args::BadArgument("accelerator", *error);
    return std::get<Accelerator>(std::move(parsed));
}

// Every argument is read and checked before the node is kept, so a bad one leaves no handle
// behind. Without arguments the result is an enabled, empty menu.
Handle create(BuiltinState& state, const Call& call) {
    PageState& page = page_of(state, call);
    const std::string kind_text = args::optional_text(call.args, "kind").value_or("menu");
    const KindName* kind = nullptr;
    for (const KindName& k : kKinds) {
        if (k.name == kind_text) kind = &k;
    }
    if (!kind) throw args::BadArgument("kind", "expected one of menu, item, check, separator, submenu");
    auto node = new_node(call, kind->kind);
    node->id = args::optional_text(call.args, "id").value_or("");
    node->text = args::optional_text(call.args, "text").value_or("");
    node->enabled = args::optional_boolean(call.args, "enabled").value_or(true);
    node->checked = args::optional_boolean(call.args, "checked").value_or(false);
    node->accelerator = accelerator_arg(call.args);
    if (auto icon = args::id_or_null(call.args, "icon")) node->icon = find_handle<Image>(page, *icon, "an image");
    // The key has to be tested first, because reading a missing key from a const JSON object is
    // not allowed. Null counts as absent.
    if (args::has(call.args, "items") && !call.args["items"].is_null()) {
        if (!node->holds_items()) throw args::BadArgument("items", "only a menu or submenu holds items");
        // The new node has no handle yet, so the items cannot refer to it and no loop can start
        // here.
        node->children = items_for(page, node, call.args);
    }
    return keep(state, page, node);
}

// The default menu: an Edit submenu with the standard editing entries, which
// act on the page that created the menu.
Handle create_default(BuiltinState& state, const Call& call) {
    // A row without a command becomes a separator, and a null accelerator means no shortcut.
    struct Entry {
        const char* id;
        const char* text;
        const char* accelerator;
        const char* command;
    };
    static constexpr Entry kEdit[] = {
        {"undo", "Undo", "Control+Z", WEBKIT_EDITING_COMMAND_UNDO},
        {"redo", "Redo", "Control+Shift+Z", WEBKIT_EDITING_COMMAND_REDO},
        {"", "", nullptr, nullptr},
        {"cut", "Cut", "Control+X", WEBKIT_EDITING_COMMAND_CUT},
        {"copy", "Copy", "Control+C", WEBKIT_EDITING_COMMAND_COPY},
        {"paste", "Paste", "Control+V", WEBKIT_EDITING_COMMAND_PASTE},
        {"select-all", "Select All", "Control+A", WEBKIT_EDITING_COMMAND_SELECT_ALL},
    };
    PageState& page = page_of(state, call);
    // One handle for each of the seven rows, plus one for the menu and one for its Edit submenu,
    // which makes nine.
    const std::size_t needed = std::size(kEdit) + 2;
    // Checked for the whole set in advance. Otherwise the limit could be hit halfway and leave the
    // page with handles to a partly built menu.
    if (page.handles.size() + needed > kMaxHandlesPerPage) {
        throw args::CallFailed("the page holds too many objects; release some with resources.close");
    }
    auto menu = new_node(call, Kind::menu);
    auto edit = new_node(call, Kind::submenu);
    edit->id = "edit";
    edit->text = "Edit";
    for (const Entry& entry : kEdit) {
        auto item = new_node(call, entry.command ? Kind::item : Kind::separator);
        item->id = entry.id;
        item->text = entry.text;
        // std::get throws if the text did not parse, so accelerators added to the table must be
        // valid for parse_accelerator.
        if (entry.accelerator) item->accelerator = std::get<Accelerator>(parse_accelerator(entry.accelerator));
        if (entry.command) item->editing_command = entry.command;
        // Separators get a handle too, so the page can find any entry through menu.items and
        // remove it.
        keep(state, page, item);
        edit->children.push_back(std::move(item));
    }
    keep(state, page, edit);
    // The submenu is moved away here, so it has to be given its handle on the line before.
    menu->children.push_back(std::move(edit));
    return keep(state, page, menu);
}

// The limit itself is a valid position. menu.insert passes the number of children, which allows
// adding at the end, while remove_at passes one less.
std::size_t position_arg(const json& arguments, std::size_t size) {
    return static_cast<std::size_t>(args::integer(arguments, "position", 0, static_cast<std::int64_t>(size)));
}

// --- the operations ------------------------------------------------------------------

using State = BuiltinState;
using CallRef = const Call&;

// Inserts the `items` argument into the `menu` argument at `at(menu)`.
template <typename Position>
BridgeReply add_items(BuiltinState& state, const Call& call, Position at) {
    PageState& page = page_of(state, call);
    auto menu = menu_arg(page, call.args, "menu");
    const std::size_t position = at(*menu, call.args);
    auto items = items_for(page, menu, call.args);
    // The new items stay in the order given, also when prepending: x and y put into a, b at
    // position 1 give a, x, y, b.
    menu->children.insert(menu->children.begin() + static_cast<std::ptrdiff_t>(position), items.begin(), items.end());
    queue_menus_redraw(state);
    return reply();
}

BridgeReply remove(BuiltinState& state, const Call& call) {
    PageState& page = page_of(state, call);
    auto menu = menu_arg(page, call.args, "menu");
    auto item = item_arg(page, call.args, "item");
    // Compares node pointers and removes the first place where the item occurs. Only the link
    // goes: the page's handle still holds the node, so it can be added again.
    auto it = std::find(menu->children.begin(), menu->children.end(), item);
    if (it == menu->children.end()) throw args::CallFailed("the item is not in that menu");
    menu->children.erase(it);
    queue_menus_redraw(state);
    return reply();
}

BridgeReply remove_at(BuiltinState& state, const Call& call) {
    auto menu = menu_arg(page_of(state, call), call.args, "menu");
    // Guards the subtraction below, as the size is unsigned and 0 - 1 would wrap to a huge limit.
    if (menu->children.empty()) throw args::CallFailed("the menu is empty");
    const std::size_t at = position_arg(call.args, menu->children.size() - 1);
    menu->children.erase(menu->children.begin() + static_cast<std::ptrdiff_t>(at));
    queue_menus_redraw(state);
    return reply();
}

BridgeReply get(BuiltinState& state, const Call& call) {
    auto menu = menu_arg(page_of(state, call), call.args, "menu");
    const MenuNode* found = find_by_id(*menu, args::text(call.args, "id"));
    // Null covers two cases, no entry with that id and an entry without a handle.
    return reply(found && found->handle ? json(found->handle) : json(nullptr));
}

BridgeReply items(BuiltinState& state, const Call& call) {
    auto menu = menu_arg(page_of(state, call), call.args, "menu");
    json list = json::array();
    // Lists the direct children only; for the contents of a submenu, a page calls again with that
    // submenu's handle.
    for (const NodePtr& child : menu->children) list.push_back(describe(*child));
    return reply(std::move(list));
}

// The `item` argument, for an operation that changes it.
NodePtr changeable_item(BuiltinState& state, const Call& call) {
    auto item = item_arg(page_of(state, call), call.args, "item");
    if (item->kind == Kind::separator) throw args::CallFailed("a separator has no text, state, accelerator or icon");
    return item;
}

// The `item` argument, which must be a check item.
NodePtr check_item(BuiltinState& state, const Call& call) {
    auto item = item_arg(page_of(state, call), call.args, "item");
    if (item->kind != Kind::check) throw args::CallFailed("the item is not a check item");
    return item;
}

// Common ending for operations that alter a node. The reply goes out before the redraw, which
// waits for the main loop to be idle.
BridgeReply changed(BuiltinState& state) {
    queue_menus_redraw(state);
    return reply();
}

BridgeReply set_icon(BuiltinState& state, const Call& call) {
    PageState& page = page_of(state, call);
    auto item = changeable_item(state, call);
    std::shared_ptr<Image> icon;
    // The new icon is found before the old one is replaced, so a bad handle leaves the item as it
    // was. Null or absent removes the icon.
    if (auto handle = args::id_or_null(call.args, "icon")) icon = find_handle<Image>(page, *handle, "an image");
    item->icon = std::move(icon);
    return changed(state);
}

// The `menu` argument, or none for null / absent.
NodePtr menu_or_null(BuiltinState& state, const Call& call) {
    PageState& page = page_of(state, call);
    if (!args::id_or_null(call.args, "menu")) return nullptr;
    return menu_arg(page, call.args, "menu");
}

BridgeReply set_as_window_menu(BuiltinState& state, const Call& call) {
    NodePtr menu = menu_or_null(state, call);
    std::string label;
    target_window(state, call, &label);
    set_window_menu(state, call, label, std::move(menu));
    return reply();
}

BridgeReply set_as_app_menu(BuiltinState& state, const Call& call) {
    // No application menu bar here: the menu goes into every window with a
    // title bar (widget windows without one stay as they are).
    NodePtr menu = menu_or_null(state, call);
    json labels = json::array();
    for (const std::string& label : state.context.shell.labels()) {
        GtkWindow* window = state.context.shell.window(label);
        if (!window || !gtk_window_get_decorated(window)) continue;
        // The windows share one node tree, so a later change to the menu shows in each of them.
        // With no menu, this call removes the bars instead.
        set_window_menu(state, call, label, menu);
        // The reply names the windows that were treated, so the page can tell which ones were
        // passed over.
        labels.push_back(label);
    }
    return reply(std::move(labels));
}

// Roles of a global menu bar this desktop does not have: the handle is
// checked, nothing else happens.
BridgeReply global_menu_role(BuiltinState& state, const Call& call) {
    menu_arg(page_of(state, call), call.args, "menu");
    return reply();
}

constexpr OperationEntry kOperations[] = {
    {"menu.new", [](State& state, CallRef call) { return reply(create(state, call)); }},
    {"menu.create_default", [](State& state, CallRef call) { return reply(create_default(state, call)); }},
    {"menu.append",
     [](State& state, CallRef call) {
         return add_items(state, call, [](const MenuNode& menu, const json&) { return menu.children.size(); });
     }},
    {"menu.prepend",
     [](State& state, CallRef call) {
         return add_items(state, call, [](const MenuNode&, const json&) { return std::size_t{0}; });
     }},
    {"menu.insert",
     [](State& state, CallRef call) {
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
    {"menu.is_checked", [](State& state, CallRef call) { return reply(check_item(state, call)->checked); }},
    {"menu.set_checked",
     [](State& state, CallRef call) {
         auto item = check_item(state, call);
         // Changes the node without sending a click event: the redraw sets the mark before it
         // connects the handler.
         item->checked = args::boolean(call.args, "checked");
         return changed(state);
     }},
    {"menu.set_accelerator",
     [](State& state, CallRef call) {
         auto item = changeable_item(state, call);
         item->accelerator = accelerator_arg(call.args);
         return changed(state);
     }},
    {"menu.set_icon", set_icon},
    {"menu.popup",
     [](State& state, CallRef call) {
         popup(state, call, menu_arg(page_of(state, call), call.args, "menu"));
         return reply();
     }},
    {"menu.set_as_app_menu", set_as_app_menu},
    {"menu.set_as_window_menu", set_as_window_menu},
    {"menu.set_as_windows_menu", global_menu_role},
    {"menu.set_as_help_menu", global_menu_role},
};

}  // namespace

// The returned menu is floating, so the caller must attach it or take the reference, as popup
// does.
GtkWidget* build_gtk_menu_budget(BuiltinState& state, const std::shared_ptr<MenuNode>& menu, int& budget) {
    GtkWidget* widget = gtk_menu_new();
    draw_children(state, GTK_MENU_SHELL(widget), *menu, budget);
    return widget;
}

GtkWidget* build_gtk_menu(BuiltinState& state, const std::shared_ptr<MenuNode>& menu) {
    // Each drawing starts with a full budget, so one large menu does not shorten the next.
    int budget = kMaxDrawnEntries;
    return build_gtk_menu_budget(state, menu, budget);
}

void queue_menus_redraw(BuiltinState& state) {
    // Joins changes into one redraw: fifty set_text calls before the loop is idle draw the bars
    // once.
    if (state.menus_redraw_queued) return;
    state.menus_redraw_queued = true;
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            auto state = static_cast<std::weak_ptr<BuiltinState>*>(data)->lock();
            if (!state) return G_SOURCE_REMOVE;
            // Cleared before drawing, so a change made while the menus are drawn queues another
            // pass and is not lost.
            state->menus_redraw_queued = false;
            // Drawing replaces the bar inside an entry but neither adds nor removes entries, so
            // the loop over the map stays valid.
            for (auto& [label, entry] : state->window_menus) draw_bar(*state, label, entry);
            redraw_tray_menus(*state);
            return G_SOURCE_REMOVE;
        },
        new std::weak_ptr<BuiltinState>(state.self),
        [](gpointer data) { delete static_cast<std::weak_ptr<BuiltinState>*>(data); });
}

void release_page_window_menus(BuiltinState& state, PageId page) {
    // Labels are copied out first, because remove_window_menu erases from the map and would
    // invalidate the iterator of a loop still running over it.
    std::vector<std::string> labels;
    for (auto& [label, entry] : state.window_menus) {
        if (entry.owner == page) labels.push_back(label);
    }
    for (const std::string& label : labels) remove_window_menu(state, label);
}

OperationTable menu_operations() { return kOperations; }

}  // namespace ixel::gtk
