#pragma once
// A test's engine: the fake runtime DLL's environment, a parent window, and
// page views made in it and waited for.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ixel/engine_setting.hpp"
#include "nlohmann/json.hpp"
#include "fake_runtime_access.hpp"
#include "page/page_view.hpp"
#include "system/system_text.hpp"
#include "webview2/environment.hpp"

namespace ixel::win32 {

// What a page view's `ready` was told, and how often.
struct Heard {
    int calls = 0;
    std::optional<Result<void>> outcome;
    PageViewReady ready() {
        return [this](Result<void> result) {
            ++calls;
            outcome = std::move(result);
        };
    }
};

struct Engine {
    Engine() {
        std::optional<Result<webview2::ComRef<webview2::ICoreWebView2Environment>>> outcome;
        auto loaded = create_environment({WebView2Runtime::Entry::loader_beside_program, kFakeRuntime, L""},
                                         {L"web data", wide(kEngineValue)},
                                         [&](auto created) { outcome = std::move(created); });
        if (loaded) runtime = std::move(*loaded);
        pump_until([&] { return outcome.has_value(); });
        if (outcome && *outcome) environment = std::move(outcome->value());
        parent.reset(CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 320, 200, HWND_MESSAGE, nullptr, nullptr, nullptr));
    }
    ~Engine() {
        environment.reset();
        runtime.module.reset();
    }

    // A page view of `url` with `wiring`, made and ready (or failed the test).
    std::unique_ptr<PageView> page_view(const std::string& url, std::vector<PageWiring> wiring = {},
                                        bool transparent = false) {
        auto view = std::make_unique<PageView>(*environment, PageViewSetup{parent.get(), url, transparent,
                                                                           std::move(wiring), {}, {}},
                                               heard.ready());
        pump_until([&] { return heard.outcome.has_value(); });
        EXPECT_TRUE(heard.outcome && *heard.outcome) << url;
        return view;
    }

    // The page at `source` sends the web message `text` to the view; the
    // messages posted back to it meanwhile.
    std::vector<nlohmann::json> message_from(const std::wstring& source, const wchar_t* text) {
        const long before = fake.view->posted;
        fake.export_of<void (*)(LPCWSTR, LPCWSTR)>("fake_view_message")(source.c_str(), text);
        return posted_since(before);
    }
    // The engine tells of a navigation: its start (whether it was
    // cancelled), its commit, its end.
    bool navigation_starts(const FakeNavigation& navigation) {
        return fake.export_of<bool (*)(const FakeNavigation*)>("fake_view_navigation_starting")(&navigation);
    }
    void navigation_commits(UINT64 id, const std::wstring& uri) {
        fake.export_of<void (*)(UINT64, LPCWSTR)>("fake_view_content_loading")(id, uri.c_str());
    }
    void navigation_ends(UINT64 id, bool success = true) {
        fake.export_of<void (*)(UINT64, bool)>("fake_view_navigation_completed")(id, success);
    }
    // The view comes to show `uri`: a navigation to it started (by the
    // user), committed and ended.
    void shows(const std::wstring& uri) {
        const UINT64 id = ++navigations;
        navigation_starts({uri.c_str(), id, true, false, nullptr, false});
        navigation_commits(id, uri);
        navigation_ends(id);
    }
    std::vector<nlohmann::json> posted_since(long before) {
        auto posted = fake.export_of<LPCWSTR (*)(long)>("fake_view_posted");
        std::vector<nlohmann::json> messages;
        for (long i = before; i < fake.view->posted; ++i) {
            messages.push_back(nlohmann::json::parse(narrow(posted(i)), nullptr, false));
        }
        return messages;
    }

    FakeRuntime fake;
    LoadedRuntime runtime;
    webview2::ComRef<webview2::ICoreWebView2Environment> environment;
    UniqueWindow parent;
    Heard heard;
    UINT64 navigations = 1000;  // the last id `shows` gave
};

}  // namespace ixel::win32
