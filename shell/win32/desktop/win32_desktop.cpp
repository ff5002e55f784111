#include "desktop/win32_desktop.hpp"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "builtins/builtin_platform.hpp"
#include "desktop/panel_top.hpp"
#include "desktop/run_at_log_in.hpp"
#include "desktop/running_copy.hpp"
#include "desktop/unseen_watch.hpp"
#include "desktop/user_data_folder.hpp"
#include "desktop/window_page.hpp"
#include "ixel/after_set_up.hpp"
#include "ixel/builtins/builtins.hpp"
#include "ixel/engine_setting.hpp"
#include "ixel/origin_strip.hpp"
#include "ixel/settings.hpp"
#include "ixel/warning.hpp"
#include "page/page_view.hpp"
#include "shortcut/hot_key.hpp"
#include "system/com_apartment.hpp"
#include "system/message_window.hpp"
#include "system/system_text.hpp"
#include "tray/tray_icon.hpp"
#include "webview2/environment.hpp"
#include "webview2/runtime_probe.hpp"
#include "window/still_window.hpp"
#include "window/window_table.hpp"

namespace ixel::win32 {
namespace {

using Environment = webview2::ComRef<webview2::ICoreWebView2Environment>;

// The hot key's registration id on the desktop's message window.
constexpr int kShowHotKey = 1;

// How long start-up waits for the runtime to create the environment: a
// runtime that never completes it ends start-up with a report, not a hang.
constexpr std::chrono::seconds kEnvironmentWait{30};

// Starts the environment's creation and runs the message loop until the
// runtime has completed it or kEnvironmentWait has passed; the runtime's DLL
// stays loaded in `runtime`.
Result<Environment> create_environment_now(const WebView2Runtime& found, const EnvironmentSetup& setup,
                                           LoadedRuntime& runtime) {
    // Shared with the runtime's handler, which may still come after the wait.
    auto outcome = std::make_shared<std::optional<Result<Environment>>>();
    auto loaded = create_environment(found, setup, [outcome](Result<Environment> made) { *outcome = std::move(made); });
    if (!loaded) return std::move(loaded).error();
    runtime = std::move(*loaded);
    const auto deadline = std::chrono::steady_clock::now() + kEnvironmentWait;
    MSG message{};
    while (!*outcome) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return fail("the WebView2 runtime did not create the web engine's environment within ",
                        std::to_string(kEnvironmentWait.count()), " s");
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left.count()), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        while (!*outcome && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                return fail("the web engine's environment was not created: the message loop ended");
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    Result<Environment>& made = **outcome;
    if (!made) return fail("cannot create the web engine's environment: ", made.error().message);
    return std::move(*made);
}

}  // namespace

struct Win32Desktop::Parts {
    Parts(const HostInputs& in, MessageWindow window, BrowserPolicy rule)
        : inputs(in),
          messages(std::move(window)),
          policy(std::move(rule)),
          bridge(in.access),
          table(messages),
          autostart(in.settings.product_name, own_command()) {}

    // First in, last out: every COM object below is made and released inside
    // the thread's apartment.
    ComApartment apartment;
    HostInputs inputs;
    HostCallbacks callbacks;
    MessageWindow messages;
    // The runtime's DLL outlives every reference the engine gave.
    LoadedRuntime runtime;
    Environment environment;
    BrowserPolicy policy;
    PageBridge bridge;
    WindowTable table;
    // Draws the see-through windows' pages when the system can.
    std::optional<Compositor> compositor;
    // The built-in operations keep per-page state that the pages' ends
    // clear: they outlive the page views.
    std::unique_ptr<Win32BuiltinPlatform> builtin_platform;
    std::unique_ptr<Builtins> builtins;
    // The panel's origin strip and the facts of its navigations; it goes
    // after the page views, before the windows.
    std::unique_ptr<PanelTop> panel_top;
    // Each window's page view, by label; they go before their windows.
    std::map<std::string, std::unique_ptr<PageView>, std::less<>> pages;
    // The windows whose page is hidden while unseen, by label.
    std::map<std::string, std::unique_ptr<UnseenWatch>, std::less<>> unseen;
    RunAtLogIn autostart;
    std::optional<ActivationWindow> activation;
    std::optional<HotKeyRegistration> hot_key;
    std::optional<TrayIcon> tray;
    std::function<void()> once_running;
    // Requests through the application id wait for the set-up step (a start
    // by the launcher brings its action along).
    AfterSetUp after_set_up;

    // Exit clean-up, in order: the icon leaves the tray, the keys are free
    // again, the pages close (their engine processes end), then the windows.
    void close_all() {
        tray.reset();
        hot_key.reset();
        unseen.clear();
        pages.clear();
        panel_top.reset();
        table.destroy_windows();
    }
};

Result<std::unique_ptr<Win32Desktop>> Win32Desktop::start(const HostInputs& inputs) {
    const AppSettings& settings = inputs.settings;
    become_per_monitor_dpi_aware();
    const auto found = find_webview2_runtime(system_runtime_probe());
    if (!found) return found.error();
    auto folder = user_data_folder(settings.package_name);
    if (!folder) return std::move(folder).error();
    auto messages = MessageWindow::open();
    if (!messages) return std::move(messages).error();

    auto policy = make_browser_policy(settings.dashboard_url, settings.development_origins);
    if (!policy) return fail("the dashboard URL is not an http or https URL: ", settings.dashboard_url);

    auto parts = std::make_unique<Parts>(inputs, std::move(*messages), std::move(*policy));
    Parts& p = *parts;
    if (!p.apartment.joined()) {
        return fail("cannot set up COM for the web engine on this thread (CoInitializeEx: ",
                    error_text(static_cast<DWORD>(p.apartment.result())), ")");
    }
    // Later launches find this copy from now on, also while the engine
    // starts; what they ask waits for the set-up step.
    auto activation = ActivationWindow::open(settings.identifier, [&p](CopyAction action) {
        p.after_set_up.run_or_wait([&p, action] { answer_copy_request(p.callbacks, action); });
    });
    if (activation) {
        p.activation = std::move(*activation);
    } else {
        warn(activation.error().message);
    }

    auto environment = create_environment_now(
        *found, EnvironmentSetup{std::move(*folder), wide(kEngineValue)}, p.runtime);
    if (!environment) return std::move(environment).error();
    p.environment = std::move(*environment);
    p.compositor = see_through_compositor(*p.environment);
    if (p.compositor) p.table.compose_see_through_windows();

    // The application's handlers are looked up at each call: they are set
    // once the application exists, after this.
    p.table.set_window_event_handler([&p](std::string_view label, WindowEvent event) {
        if (event == WindowEvent::resized) {
            if (label == kPanel && p.panel_top) p.panel_top->fit();
            if (const auto page = p.pages.find(label); page != p.pages.end()) page->second->fit_to_parent();
        }
        return p.callbacks.on_window_event && p.callbacks.on_window_event(label, event);
    });
    // Events reach the pages that listen and the host's listeners alike.
    p.table.set_emitter(
        [&p](std::string_view event, const nlohmann::json& payload) { p.bridge.broadcast(event, payload); });
    // Pages' host commands go to the application, their built-in
    // operations to the core's built-ins. Pages' global shortcuts have no
    // registry on Windows (the show shortcut's hot key is the program's own).
    p.builtin_platform = std::make_unique<Win32BuiltinPlatform>(BuiltinPlatformParts{
        .table = p.table,
        .bridge = p.bridge,
        .web_view = [&p](std::string_view label) -> webview2::ICoreWebView2* {
            const auto page = p.pages.find(label);
            return page == p.pages.end() ? nullptr : page->second->web_view();
        },
        .has_page_view = [&p](std::string_view label) { return p.pages.contains(label); },
        .engine_version = engine_version_of(*p.environment),
    });
    p.builtins = std::make_unique<Builtins>(
        make_builtins(BuiltinContext{p.table, *p.builtin_platform, nullptr, &p.autostart, settings}));
    p.bridge.set_handlers(BridgeHandlers{
        .commands = [&p](std::string_view name, const nlohmann::json& args) -> CallReply {
            if (!p.callbacks.on_command) return fail("unknown command: ", name);
            return p.callbacks.on_command(name, args);
        },
        .builtins = p.builtins->run,
        .page_ended = p.builtins->page_ended,
    });
    // Every window hears of a display change; the application keeps the
    // bubble and what is shown beside it where a monitor shows them.
    p.table.set_display_change_handler([&p] {
        if (p.callbacks.on_window_event) p.callbacks.on_window_event(kBubble, WindowEvent::monitors_changed);
    });
    // At log-off the program ends as the tray's quit ends it, all closed
    // before Windows may end the process.
    p.table.set_session_end_handler([&p] {
        p.table.request_exit(0);
        p.close_all();
    });
    p.table.set_message_listener([&p](std::string_view label, UINT message, WPARAM wparam, LPARAM lparam) {
        if (const auto watch = p.unseen.find(label); watch != p.unseen.end()) {
            watch->second->hear(message, wparam, lparam);
        }
    });
    p.messages.on_hot_key([&p](int id) {
        if (id == kShowHotKey && p.callbacks.on_show_shortcut) p.callbacks.on_show_shortcut();
    });
    return std::unique_ptr<Win32Desktop>(new Win32Desktop(std::move(parts)));
}

Win32Desktop::Win32Desktop(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

Win32Desktop::~Win32Desktop() = default;

Shell& Win32Desktop::shell() { return parts_->table; }

void Win32Desktop::set_callbacks(HostCallbacks callbacks) { parts_->callbacks = std::move(callbacks); }

Result<void> Win32Desktop::create_windows() {
    Parts& p = *parts_;
    for (const WindowSettings& window : p.inputs.settings.windows) {
        if (!window.created_at_start) continue;
        auto created = p.table.create_window(window);
        if (!created) return std::move(created).error();
        PageServices services{*p.environment, p.inputs.assets, p.bridge, p.policy,
                              [&p](const std::string& url) { p.table.open_uri(url); },
                              p.compositor ? &*p.compositor : nullptr};
        if (window.label == kPanel) {
            auto top = PanelTop::make(*created, PanelTopSetup{
                                                    .policy = p.policy,
                                                    .dashboard_url = std::string(p.inputs.settings.dashboard_url),
                                                    .back_label = back_label(p.inputs.settings.product_name),
                                                    .view = [&p]() -> PageView* {
                                                        const auto page = p.pages.find(kPanel);
                                                        return page == p.pages.end() ? nullptr : page->second.get();
                                                    },
                                                });
            if (!top) return std::move(top).error();
            p.panel_top = std::move(*top);
        }
        PanelTop* top = window.label == kPanel ? p.panel_top.get() : nullptr;
        p.pages[std::string(window.label)] = attach_page(window, *created, services, top);
    }
    return {};
}

void Win32Desktop::listen(std::string_view event, std::function<void(const nlohmann::json& payload)> listener) {
    parts_->bridge.add_host_listener(
        event, [listener = std::move(listener)](std::string_view, const nlohmann::json& payload) { listener(payload); });
}

Result<void> Win32Desktop::enable_autostart() {
    if (parts_->autostart.is_enabled() == true) return {};
    return parts_->autostart.enable();
}

Result<void> Win32Desktop::bind_show_shortcut(const ShowShortcut& shortcut) {
    auto registered = HotKeyRegistration::register_keys(parts_->messages.handle(), kShowHotKey, shortcut.accelerator);
    if (!registered) return std::move(registered).error();
    parts_->hot_key.emplace(std::move(*registered));
    return {};
}

void Win32Desktop::hide_page_while_unseen(std::string_view label) {
    Parts& p = *parts_;
    const HWND window = p.table.window(label);
    if (window == nullptr) return;
    // The page is told through the engine's controller: hidden, it gets the
    // "hidden" visibility state and the engine throttles it.
    p.unseen[std::string(label)] =
        std::make_unique<UnseenWatch>(window, [&p, page_label = std::string(label)](bool seen) {
            if (const auto page = p.pages.find(page_label); page != p.pages.end()) page->second->set_visible(seen);
        });
}

Result<void> Win32Desktop::show_tray(std::string_view tooltip, std::span<const TrayMenuItem> items,
                                     std::string no_host_notice) {
    Parts& p = *parts_;
    auto shown = TrayIcon::show(
        TrayIconInputs{tooltip, items, p.inputs.icon_rgba, p.inputs.icon_side, std::move(no_host_notice)},
        [&p](std::string_view id) {
            if (p.callbacks.on_tray_item) p.callbacks.on_tray_item(id);
        });
    if (!shown) return std::move(shown).error();
    p.tray.emplace(std::move(*shown));
    return {};
}

int Win32Desktop::run(std::function<void()> once_running) {
    Parts& p = *parts_;
    p.once_running = std::move(once_running);
    p.messages.post([&p] {
        p.once_running();
        p.after_set_up.set_up_done();
    });
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    p.close_all();
    return p.table.exit_code();
}

}  // namespace ixel::win32

namespace ixel {

Result<std::unique_ptr<Desktop>> start_desktop(const HostInputs& inputs) {
    auto desktop = win32::Win32Desktop::start(inputs);
    if (!desktop) return std::move(desktop).error();
    return std::unique_ptr<Desktop>(std::move(*desktop));
}

}  // namespace ixel
