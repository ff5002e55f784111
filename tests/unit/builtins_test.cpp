// The built-in operations over a fake desktop: a failure is the call's one
// reply, a page reaches only its own objects, and what a page held goes
// with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "settings.hpp"
#include "fake_builtin_platform.hpp"
#include "fake_shell.hpp"
#include "ixel/builtins/builtins.hpp"

namespace ixel {
namespace {

using nlohmann::json;
using testing::FakeBuiltinPlatform;
using testing::FakeShell;

// Registers shortcuts, failing for the accelerators in `held`.
class FakeShortcuts final : public ShortcutRegistry {
public:
    // std::less<> lets `contains` compare a std::string_view with the stored strings directly,
    // without building a std::string for each lookup.
    std::set<std::string, std::less<>> held;
    std::set<std::string, std::less<>> registered;

    // The handler is dropped, so no test here can make a shortcut fire; only the set of registered
    // accelerators is observed. A refused accelerator leaves that set as it was.
    Result<void> register_shortcut(std::string_view accelerator, ShortcutHandler) override {
        if (held.contains(accelerator)) return fail("held by another application");
        registered.emplace(accelerator);
        return {};
    }
    Result<void> unregister_shortcut(std::string_view accelerator) override {
        // `erase` returns how many entries it removed, so 0 tells that the accelerator was not
        // registered. It is given a std::string because the set's key type is one.
        if (registered.erase(std::string(accelerator)) == 0) return fail("not registered");
        return {};
    }
    bool is_registered(std::string_view accelerator) const override { return registered.contains(accelerator); }
};

// Each test gets a new fixture, so handles, the platform log and the registered shortcuts start
// afresh. The tests drive `builtins_` through `call` and `made`, then look at what the fakes
// recorded.
class BuiltinsTest : public ::testing::Test {
protected:
    BuiltinsTest() {
        // Every call made through `call` comes from the window "panel", so the fake desktop has to
        // know that window before a test starts.
        WindowFacts panel;
        panel.decorated = true;
        platform_.windows["panel"] = panel;
    }

    // The reply to `operation` from page `page` in the panel.
    CallReply call(PageId page, std::string_view operation, const json& args = json::object()) {
        // The address of a static gives each call the same non-null view; the value behind it is
        // not used here.
        static int view = 0;
        // Two layers come back: the optional tells whether the operation answered at all, and the
        // CallReply inside whether it succeeded. A missing answer is a test failure and is turned
        // into a failed reply, so callers can go on.
        auto reply = builtins_.run(operation, args, PageCaller{"panel", page, &view});
        EXPECT_TRUE(reply.has_value()) << operation;
        return reply ? std::move(*reply) : CallReply(fail("no reply"));
    }
    std::uint64_t made(PageId page, std::string_view operation, const json& args = json::object()) {
        auto reply = call(page, operation, args);
        EXPECT_TRUE(reply) << operation << ": " << (reply ? "" : reply.error().message);
        // Returns 0 after a failure, which is never a valid handle since handles start at 1, so
        // later calls cannot hit another object by accident.
        return reply ? reply->get<std::uint64_t>() : 0;
    }
    // Compares whole lines; tests that know only the start of a line search `platform_.log`
    // themselves.
    bool logged(std::string_view line) const {
        return std::find(platform_.log.begin(), platform_.log.end(), line) != platform_.log.end();
    }

    FakeShell shell_;
    FakeBuiltinPlatform platform_;
    FakeShortcuts shortcuts_;
    // Must stay the last member: it is built from the three fakes above, and members are destroyed
    // in reverse order, so it goes before the objects it was given.
    Builtins builtins_ = make_builtins(BuiltinContext{shell_, platform_, &shortcuts_, nullptr, app_settings()});
};

TEST_F(BuiltinsTest, FailuresAreTheReplyTextAndNameTheOperation) {
    struct Case {
        std::string_view operation;
        json args;
        std::string_view reply;
    };
    const Case cases[] = {
        {"menu.new", {{"kind", "wheel"}},
         "invalid argument 'kind' for menu.new: expected one of menu, item, check, separator, submenu"},
        {"menu.items", {{"menu", 0}}, "invalid argument 'menu' for menu.items: expected a handle (an integer from 1 to 2^53 - 1)"},
        {"menu.items", {{"menu", 77}}, "menu.items: unknown handle 77 (released, or not created by this page)"},
        {"window.title", {{"label", "nowhere"}}, "window.title: window not found: nowhere"},
        {"autostart.enable", json::object(), "autostart.enable: start at log-in is not available"},
        {"menu.popup", {{"menu", 1}}, "menu.popup: there is no pointer"},
    };
    // Gives the menu.popup case a real menu, so that its failure comes from the missing pointer
    // and not from an unknown handle.
    made(1, "menu.new");  // handle 1, a menu
    for (const Case& c : cases) {
        const CallReply reply = call(1, c.operation, c.args);
        ASSERT_FALSE(reply) << c.operation;
        EXPECT_EQ(reply.error().message, c.reply);
    }
    // An unknown operation gives no reply at all rather than a failure. It goes to `run` directly
    // because `call` would count the missing reply as a test failure.
    EXPECT_FALSE(builtins_.run("window.unknown", json::object(), PageCaller{"panel", 1, nullptr}).has_value());
}

TEST_F(BuiltinsTest, APageReachesOnlyItsOwnHandles) {
    const auto menu = made(1, "menu.new");
    const auto item = made(1, "menu.new", {{"kind", "item"}, {"text", "Open"}});
    // Page 2 uses handles that exist but belong to page 1. The text is the one for a released
    // handle, so the reply does not tell page 2 that another page holds it.
    const CallReply foreign = call(2, "menu.append", {{"menu", menu}, {"items", item}});
    ASSERT_FALSE(foreign);
    EXPECT_EQ(foreign.error().message,
              "menu.append: unknown handle " + std::to_string(menu) + " (released, or not created by this page)");
    EXPECT_TRUE(call(1, "menu.append", {{"menu", menu}, {"items", item}}));
    const auto tray = made(1, "tray.new");
    // A handle of the page's own but of the wrong kind gets a different text, which shows that
    // ownership and kind are told apart.
    const CallReply wrong_kind = call(1, "menu.append", {{"menu", tray}, {"items", item}});
    ASSERT_FALSE(wrong_kind);
    EXPECT_EQ(wrong_kind.error().message, "menu.append: handle " + std::to_string(tray) + " is not a menu");
}

TEST_F(BuiltinsTest, AnEndedPageTakesItsTrayMenuBarAndShortcutsAlong) {
    const auto menu = made(1, "menu.new");
    made(1, "tray.new", {{"menu", menu}});
    ASSERT_TRUE(call(1, "menu.set_as_window_menu", {{"menu", menu}}));
    ASSERT_TRUE(call(1, "shortcut.register", {{"shortcut", "Control+Alt+K"}}));
    EXPECT_TRUE(logged("menu bar panel"));
    ASSERT_EQ(shortcuts_.registered.size(), 1u);

    // Ends the page without any release call from it, so everything checked below is undone by
    // `page_ended` alone.
    builtins_.page_ended(1);
    EXPECT_TRUE(logged("no menu bar panel"));
    // Only the start of the line is compared; what follows it is left open.
    EXPECT_TRUE(std::any_of(platform_.log.begin(), platform_.log.end(),
                            [](const std::string& line) { return line.starts_with("tray gone "); }));
    EXPECT_TRUE(shortcuts_.registered.empty());
    EXPECT_FALSE(call(1, "menu.items", {{"menu", menu}}));  // a new page with the same id holds nothing
}

// A tray's icon folder is taken as absolute in the way the running system
// writes paths, so a Windows folder is not refused for lacking a "/".
TEST_F(BuiltinsTest, ATrayIconFolderIsAbsoluteInTheSystemsOwnStyle) {
    const auto tray = made(1, "tray.new");
#if defined(_WIN32)
    const std::string absolute = "C:\\Users\\me\\AppData\\Local\\com.velmor.ixel.desktop\\icons";
    const std::string relative = "icons\\tray";
#else
    // The folder also lies inside the program's cache folder, because an absolute path elsewhere
    // is refused too, with another text.
    const std::string absolute = "/home/me/.cache/com.velmor.ixel.desktop/icons";
    const std::string relative = "icons/tray";
#endif
    EXPECT_TRUE(call(1, "tray.set_temp_dir_path", {{"tray", tray}, {"path", absolute}}));
    const CallReply refused = call(1, "tray.set_temp_dir_path", {{"tray", tray}, {"path", relative}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "invalid argument 'path' for tray.set_temp_dir_path: expected an absolute path");
}

TEST_F(BuiltinsTest, ShortcutRegistrationIsAllOrNothing) {
    shortcuts_.held.insert("Control+Alt+L");
    // Control+Alt+K is free and would register on its own. The empty set checked below shows that
    // it is not left behind when the other accelerator of the same call fails.
    const CallReply refused = call(1, "shortcut.register", {{"shortcuts", {"Control+Alt+K", "Control+Alt+L"}}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "shortcut.register: cannot register Control+Alt+L: held by another application");
    EXPECT_TRUE(shortcuts_.registered.empty());
    // A plain letter is refused as an invalid argument, before any question of who holds it, since
    // it would take that key from everything the user types.
    const CallReply unmodified = call(1, "shortcut.register", {{"shortcut", "K"}});
    ASSERT_FALSE(unmodified);
    EXPECT_EQ(unmodified.error().message,
              "invalid argument 'shortcut' for shortcut.register: 'K' needs Control, Alt or Super (or a function key)");
}

TEST_F(BuiltinsTest, MenuClicksReachTheOwnerAndRedrawOnceIdle) {
    const auto menu = made(1, "menu.new");
    const auto check = made(1, "menu.new", {{"kind", "check"}, {"id", "mute"}});
    ASSERT_TRUE(call(1, "menu.append", {{"menu", menu}, {"items", check}}));
    made(1, "tray.new", {{"menu", menu}});
    // Drawing waits in the platform's queue, so `click` and `last_drawn` can be relied on only
    // after this. They are asserted because the lines below dereference them.
    platform_.run_queued();
    ASSERT_TRUE(platform_.click);
    ASSERT_TRUE(platform_.last_drawn && platform_.last_drawn->children.size() == 1);
    // Drops the lines from setting up, so that the counts below cover the clicks alone.
    platform_.log.clear();

    // The desktop drew the item checked: the node follows, the page hears
    // of the click, and every drawing is redrawn once the loop is idle.
    platform_.click(platform_.last_drawn->children[0], true);
    EXPECT_EQ(*call(1, "menu.is_checked", {{"item", check}}), true);
    // Exactly one line: the event has reached the page, while the redraw still waits in the queue.
    ASSERT_EQ(platform_.log.size(), 1u);
    EXPECT_TRUE(platform_.log[0].starts_with("page 1 ixel-menu ")) << platform_.log[0];
    // The second click comes before the queue runs, so its redraw joins the one already waiting.
    platform_.click(platform_.last_drawn->children[0], false);
    platform_.run_queued();
    EXPECT_EQ(std::count_if(platform_.log.begin(), platform_.log.end(),
                            [](const std::string& line) { return line.starts_with("tray menu "); }),
              1);  // two changes, one redraw

    // Once the page has ended, a click on a drawing still shown does nothing.
    builtins_.page_ended(1);
    platform_.log.clear();
    // A node built by hand stands in for a drawing that outlived its page; its owner is the page
    // that has just ended.
    const auto orphan = std::make_shared<MenuNode>();
    orphan->owner = 1;
    platform_.click(orphan, false);
    EXPECT_TRUE(platform_.log.empty());
}

TEST_F(BuiltinsTest, WindowCloseRepliesBeforeTheWindowCloses) {
    // The reply is already here while the close is still queued; closing at once could take away
    // the page before it gets its answer.
    ASSERT_TRUE(call(1, "window.close"));
    EXPECT_FALSE(logged("close panel"));
    platform_.run_queued();
    EXPECT_TRUE(logged("close panel"));
}

// A page's icon files go only into the program's own runtime or cache
// folder; anywhere else is refused before any folder is made.
TEST_F(BuiltinsTest, TrayIconFoldersStayInTheProgramsOwnFolders) {
    const auto tray = made(1, "tray.new");
    struct Case {
        std::string path;
        bool taken;
    };
#if defined(_WIN32)
    const std::string within = "C:\\Users\\me\\AppData\\Local\\com.velmor.ixel.desktop";
    // "-other" shares the text of the allowed folder but not the folder itself, so a bare prefix
    // comparison would wrongly take it. The ".." case starts inside and leads out, and a parent of
    // the allowed folder is refused as well.
    const std::vector<Case> cases{
        {within, true},
        {within + "\\tray\\icons", true},
        {within + "-other", false},
        {within + "\\..\\Microsoft\\Windows", false},
        {"C:\\Users\\me\\AppData\\Local", false},
        {"C:\\Users\\me\\Desktop", false},
        {"C:\\Windows\\Temp", false},
    };
#else
    const std::string within = "/home/me/.cache/com.velmor.ixel.desktop";
    // Both the runtime and the cache folder are allowed, with a trailing slash too. "-other" has
    // the right prefix but is a different folder; the ".." path leads to
    // /home/me/.config/autostart; and the parents /run/user/1000 and /home/me/.cache are refused.
    const std::vector<Case> cases{
        {"/run/user/1000/ixel-desktop/tray-icons", true},
        {"/run/user/1000/ixel-desktop/page", true},
        {within, true},
        {within + "/tray/icons/", true},
        {within + "-other", false},
        {within + "/../../.config/autostart", false},
        {"/run/user/1000", false},
        {"/home/me/.cache", false},
        {"/home/me/icons", false},
        {"/etc", false},
    };
#endif
    for (const Case& c : cases) {
        // Forgets folders recorded by earlier accepted cases, otherwise the check for an empty
        // list would fail on those.
        platform_.icon_folders.clear();
        const CallReply reply = call(1, "tray.set_temp_dir_path", {{"tray", tray}, {"path", c.path}});
        EXPECT_EQ(static_cast<bool>(reply), c.taken) << c.path;
        if (c.taken) continue;
        EXPECT_TRUE(platform_.icon_folders.empty()) << c.path << ": nothing is made there";
        EXPECT_TRUE(reply.error().message.starts_with(
            "invalid argument 'path' for tray.set_temp_dir_path: icon files stay in the program's own folders"))
            << reply.error().message;
        // The same folder is refused when it is given on creation, so tray.new is no way round the
        // check.
        EXPECT_FALSE(call(1, "tray.new", {{"temp_dir_path", c.path}})) << c.path;
    }
}

// A submenu shared by many menus is drawn at each place; a change that
// would make any menu the page keeps draw more than the limit is refused
// and leaves the menu as it was, also when only a tray icon holds that menu.
TEST_F(BuiltinsTest, AMenuChangeThatWouldDrawTooManyEntriesIsRefused) {
    const auto shared = made(1, "menu.new", {{"kind", "submenu"}});
    // The submenu is still empty, so this menu draws 800 entries and is accepted.
    const auto top = made(1, "menu.new", {{"items", std::vector<std::uint64_t>(800, shared)}});
    made(1, "tray.new", {{"menu", top}});
    // From here on only the tray icon keeps the menu alive. The limit must still find it, although
    // the page has no handle to it any more.
    ASSERT_TRUE(call(1, "resources.close", {{"handle", top}}));
    std::vector<std::uint64_t> items;
    for (int i = 0; i < 6; ++i) items.push_back(made(1, "menu.new", {{"kind", "item"}}));

    // 800 places x (the submenu and 6 items) = 5600 entries.
    const CallReply refused = call(1, "menu.append", {{"menu", shared}, {"items", items}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message,
              "menu.append: a menu would draw more than 5000 entries (a submenu counts at every place it appears)");
    // The refused append added none of the six items, not even the ones that would have fitted.
    EXPECT_EQ(*call(1, "menu.items", {{"menu", shared}}), json::array());

    items.pop_back();  // 800 x 6 = 4800
    EXPECT_TRUE(call(1, "menu.append", {{"menu", shared}, {"items", items}}));
    // The submenu now counts 6 at each place, so 900 places make 5400 entries. The limit holds for
    // a new menu as it does for a change to an old one.
    EXPECT_FALSE(call(1, "menu.new", {{"items", std::vector<std::uint64_t>(900, shared)}}));
}

// Releasing an image's handle frees its share of the page's budget only
// once nothing shows it any more.
TEST_F(BuiltinsTest, AnImageCountsAgainstItsPageWhileAMenuItemOrTrayIconHoldsIt) {
    constexpr int kSide = 4096;  // 64 MiB of pixels: four fill the page's 256 MiB
    // The decoder's result is set in advance, so the few bytes passed below stand for a full-size
    // image: 4096 x 4096 pixels at 4 bytes each make 67108864 bytes.
    platform_.decoded = {DecodedImage::Outcome::decoded,
                         Image{kSide, kSide, std::vector<std::uint8_t>(std::size_t{kSide} * kSide * 4)}};
    const json bytes{{"bytes", "AAAA"}};
    const auto on_item = made(1, "image.from_bytes", bytes);
    const auto on_tray = made(1, "image.from_bytes", bytes);
    made(1, "image.from_bytes", bytes);
    made(1, "image.from_bytes", bytes);
    // The fifth image would bring the total to 320 MiB.
    const CallReply full = call(1, "image.from_bytes", bytes);
    ASSERT_FALSE(full);
    EXPECT_TRUE(full.error().message.starts_with("image.from_bytes: the page's images would exceed 256 MiB"))
        << full.error().message;

    const auto item = made(1, "menu.new", {{"kind", "item"}, {"icon", on_item}});
    const auto tray = made(1, "tray.new", {{"icon", on_tray}});
    // Closing the handles takes away the page's names for the two images, but the item and the
    // tray icon still hold the pixels, so all 256 MiB stay counted.
    ASSERT_TRUE(call(1, "resources.close", {{"handle", on_item}}));
    ASSERT_TRUE(call(1, "resources.close", {{"handle", on_tray}}));
    EXPECT_FALSE(call(1, "image.from_bytes", bytes)) << "both are still shown";

    // A null icon drops the last hold on the first image and frees 64 MiB. That is room for
    // exactly one more, which is why the second attempt below fails again.
    ASSERT_TRUE(call(1, "menu.set_icon", {{"item", item}, {"icon", nullptr}}));
    EXPECT_TRUE(call(1, "image.from_bytes", bytes));
    EXPECT_FALSE(call(1, "image.from_bytes", bytes));
    // Releasing the tray icon lets go of its image in turn, which makes room for another one.
    ASSERT_TRUE(call(1, "resources.close", {{"handle", tray}}));
    EXPECT_TRUE(call(1, "image.from_bytes", bytes));
}

// A page may not take the keys every application answers itself, and holds
// a bounded number of global shortcuts.
TEST_F(BuiltinsTest, PageShortcutsLeaveTheDesktopsOwnKeysAndAreBounded) {
    // The spellings vary on purpose: letter case and names such as Ctrl, Control and CmdOrCtrl
    // must not matter to the check.
    for (const char* key : {"Ctrl+C", "control+v", "Control+X", "CmdOrCtrl+Z", "Ctrl+A", "Ctrl+Shift+Z", "Ctrl+Y",
                            "Ctrl+Shift+C", "Ctrl+Insert", "Alt+Tab", "Alt+F4"}) {
        const CallReply refused = call(1, "shortcut.register", {{"shortcut", key}});
        ASSERT_FALSE(refused) << key;
        // Only the end is compared, because the text before it depends on the key.
        EXPECT_TRUE(refused.error().message.ends_with(" belongs to every application of the desktop"))
            << refused.error().message;
    }
    EXPECT_TRUE(shortcuts_.registered.empty());
    // Adding Alt makes it a different shortcut from the reserved Ctrl+C, so the page may have it.
    EXPECT_TRUE(call(1, "shortcut.register", {{"shortcut", "Control+Alt+C"}}));

    // 24 + 24 + 15 = 63 shortcuts, which with Control+Alt+C reach the bound of 64 exactly; a call
    // that lands on the bound is still accepted.
    std::vector<std::string> many;
    for (int i = 1; i <= 24; ++i) many.push_back("Control+Alt+F" + std::to_string(i));
    for (int i = 1; i <= 24; ++i) many.push_back("Control+Super+F" + std::to_string(i));
    for (int i = 1; i <= 15; ++i) many.push_back("Alt+Super+F" + std::to_string(i));
    ASSERT_TRUE(call(1, "shortcut.register", {{"shortcuts", many}}));  // 64 with Control+Alt+C
    const CallReply over = call(1, "shortcut.register", {{"shortcut", "Alt+Super+F16"}});
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message, "shortcut.register: a page holds at most 64 global shortcuts; unregister some first");
    EXPECT_TRUE(call(2, "shortcut.register", {{"shortcut", "Alt+Super+F16"}})) << "the bound is each page's";
    // Unregistering one makes room for one. The next call asks for F17 because page 2 now holds
    // F16.
    ASSERT_TRUE(call(1, "shortcut.unregister", {{"shortcut", "Control+Alt+C"}}));
    EXPECT_TRUE(call(1, "shortcut.register", {{"shortcut", "Alt+Super+F17"}}));
}

}  // namespace
}  // namespace ixel
