// The WebView2 environment created through a fake runtime DLL
// (fake_webview2_runtime.cpp): what each entry point is handed, the
// completion heard once from the message loop, and every reference given
// back after teardown, on both sides.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "ixel/engine_setting.hpp"
#include "fake_runtime_access.hpp"
#include "ixel/access.hpp"
#include "system/system_text.hpp"
#include "webview2/environment.hpp"

namespace ixel::win32 {
namespace {

using webview2::ComRef;
using webview2::ICoreWebView2Environment;
using Outcome = Result<ComRef<ICoreWebView2Environment>>;

const EnvironmentSetup kSetup{L"C:\\users\\ixel\\web data", wide(kEngineValue)};

TEST(Environment, CreatedThroughEachEntryWithTheOptions) {
    struct Case {
        WebView2Runtime::Entry entry;
        std::string_view name;
        bool from_loader;
        int runtime_kind;
    };
    const Case cases[] = {
        {WebView2Runtime::Entry::loader_beside_program, "CreateCoreWebView2EnvironmentWithOptions", false, -1},
        {WebView2Runtime::Entry::runtime_client, "CreateWebViewEnvironmentWithOptionsInternal", true, 0},
    };
    const FakeRuntime fake;
    ASSERT_NE(fake.record, nullptr);
    for (const Case& c : cases) {
        std::optional<Outcome> outcome;
        int calls = 0;
        auto loaded = create_environment({c.entry, kFakeRuntime, L""}, kSetup, [&](Outcome created) {
            ++calls;
            outcome = std::move(created);
        });
        ASSERT_TRUE(loaded) << loaded.error().message;
        EXPECT_FALSE(outcome) << "completed from the message loop, not within the call";
        pump_until([&] { return outcome.has_value(); });
        ASSERT_TRUE(outcome) << c.name;
        ASSERT_TRUE(*outcome) << outcome->error().message;
        EXPECT_NE(outcome->value().get(), nullptr);
        EXPECT_EQ(calls, 1);

        const FakeRuntimeRecord& record = *fake.record;
        EXPECT_EQ(std::string_view(record.entry), c.name);
        EXPECT_EQ(record.from_loader, c.from_loader);
        EXPECT_EQ(record.runtime_kind, c.runtime_kind);
        EXPECT_EQ(std::wstring(record.user_data_folder), kSetup.user_data_folder);
        EXPECT_EQ(std::wstring(record.browser_arguments), L"--autoplay-policy=no-user-gesture-required");
        EXPECT_NE(std::wstring(record.target_version), L"");
        EXPECT_EQ(record.schemes, 1);
        EXPECT_EQ(std::wstring(record.scheme), wide(kLocalScheme));
        EXPECT_TRUE(record.scheme_secure);
        EXPECT_TRUE(record.scheme_authority);
        EXPECT_EQ(std::wstring(record.scheme_origin), L"*");
        EXPECT_EQ(record.held, 0);
        EXPECT_EQ(record.live_objects, 1) << "the environment, held by the backend";

        outcome.reset();
        loaded->module.reset();
        EXPECT_EQ(record.live_objects, 0) << c.name;
        EXPECT_EQ(webview2::live_com_objects(), 0u) << "the options and the handler given back";
    }
}

// Refused at once, or taken on and let go of: either way the caller hears
// of it once, and nothing stays held.
TEST(Environment, AFailureIsHeardOnceAndHoldsNothing) {
    const FakeRuntime fake;
    ASSERT_NE(fake.refuse, nullptr);
    ASSERT_NE(fake.drop, nullptr);
    struct Case {
        std::function<void()> arrange;
        std::string message;
    };
    const Case cases[] = {
        {[&] { fake.refuse(E_ACCESSDENIED); }, "the WebView2 environment could not be created (error 2147942405"},
        {[&] { fake.drop(); }, "the WebView2 runtime gave up creating the environment"},
    };
    for (const Case& c : cases) {
        c.arrange();
        std::optional<Outcome> outcome;
        int calls = 0;
        auto loaded = create_environment({WebView2Runtime::Entry::loader_beside_program, kFakeRuntime, L""}, kSetup,
                                         [&](Outcome created) {
                                             ++calls;
                                             outcome = std::move(created);
                                         });
        ASSERT_TRUE(loaded);
        pump_until([&] { return outcome.has_value(); });
        ASSERT_TRUE(outcome) << c.message;
        ASSERT_FALSE(*outcome);
        EXPECT_EQ(outcome->error().message.substr(0, c.message.size()), c.message);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(fake.record->live_objects, 0);
        EXPECT_EQ(fake.record->held, 0);
        EXPECT_EQ(webview2::live_com_objects(), 0u);
    }
}

TEST(Environment, AMissingDllOrEntryIsAnError) {
    struct Case {
        std::wstring dll;
        std::string message;
    };
    const Case cases[] = {
        {L"ixel_no_such_runtime.dll", "cannot load the WebView2 runtime's ixel_no_such_runtime.dll: error 126"},
        {L"kernel32.dll", "the WebView2 runtime's kernel32.dll has no CreateCoreWebView2EnvironmentWithOptions"},
    };
    for (const Case& c : cases) {
        bool called = false;
        const auto loaded = create_environment({WebView2Runtime::Entry::loader_beside_program, c.dll, L""}, kSetup,
                                               [&](Outcome) { called = true; });
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error().message.substr(0, c.message.size()), c.message);
        EXPECT_FALSE(called);
    }
    EXPECT_EQ(webview2::live_com_objects(), 0u);
}

}  // namespace
}  // namespace ixel::win32
