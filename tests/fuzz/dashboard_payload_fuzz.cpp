// Feeds arbitrary bytes as the payload of every dashboard event, against the
// recording fake shell. The two decoders must agree with each other and with
// a re-encoding of what they return; each listener must either perform its
// one action with exactly the decoded value or do nothing, and only
// openable web addresses may reach the opener.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "../unit/fake_shell.hpp"
#include "ixel/dashboard_events.hpp"
#include "ixel/open_url.hpp"
#include "ixel/settings.hpp"
#include "ixel/state.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

std::string_view trim_json_space(std::string_view text) {
    constexpr std::string_view space = " \t\r\n";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// The program's three windows as the listeners expect them.
struct Host {
    ixel::testing::FakeShell shell;
    ixel::App app{shell};

    Host() {
        ixel::testing::FakeWindow bubble;
        bubble.position = ixel::Position{1800, 900};
        bubble.monitor = std::optional<ixel::Monitor>{ixel::Monitor{"m", {0, 0}, {1920, 1080}, 1.0}};
        shell.add(ixel::kBubble, bubble);
        shell.add(ixel::kPanel, ixel::testing::FakeWindow{.visible = false});
        shell.add(ixel::kHud, ixel::testing::FakeWindow{.visible = false});
    }
};

// What one listener does with `payload` on a fresh host.
std::vector<std::string> calls_for(const ixel::DashboardListener& listener, std::string_view payload) {
    Host host;
    listener.handle(host.app, payload);
    check(!host.shell.exit_code());
    return host.shell.calls();
}

void check_decoders(std::string_view payload, const std::optional<std::string>& text,
                    const std::optional<bool>& flag) {
    check(!(text && flag));
    if (flag) check(trim_json_space(payload) == (*flag ? "true" : "false"));
    if (text) {
        // A decoded string is valid UTF-8 (the strict encoder would throw
        // otherwise) and reads back the same in both output forms.
        for (const bool ascii : {false, true}) {
            const std::string encoded = nlohmann::json(*text).dump(-1, ' ', ascii);
            check(ixel::decode_string_payload(encoded) == text);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view payload(reinterpret_cast<const char*>(data), size);
    const auto text = ixel::decode_string_payload(payload);
    const auto flag = ixel::decode_bool_payload(payload);
    check_decoders(payload, text, flag);

    for (const auto& listener : ixel::dashboard_listeners()) {
        const auto calls = calls_for(listener, payload);
        if (listener.event == ixel::kOpenExternalEvent) {
            const bool opens = text && ixel::is_openable_web_url(*text);
            check(calls == (opens ? std::vector<std::string>{"open " + *text} : std::vector<std::string>{}));
        } else if (listener.event == ixel::kSetStateEvent) {
            check(calls.size() == (text ? 1u : 0u));
            if (text) {
                Host host;
                listener.handle(host.app, payload);
                const auto events = host.shell.events();
                check(events.size() == 1 && events[0].name == ixel::kStateEvent);
                check(ixel::decode_string_payload(events[0].payload) == text);
            }
        } else if (listener.event == ixel::kSetHudEvent) {
            check(calls.empty() == !flag);
            if (flag) check(calls == calls_for(listener, *flag ? "true" : "false"));
        } else {
            // The payload of the window actions and the sign-in report is ignored.
            check(calls == calls_for(listener, ""));
        }
    }
    return 0;
}
