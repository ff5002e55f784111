// The WebView2 runtime's search against fake registry and file reads.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "webview2/runtime_search.hpp"

namespace ixel::win32 {
namespace {

const std::wstring kMachineFolder = L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\131.0.2903.70";
const std::wstring kUserFolder = L"C:\\Users\\u\\AppData\\Local\\Microsoft\\EdgeWebView\\Application\\131.0.2903.70";
const std::wstring kProgramFolder = L"C:\\Program Files\\Ixel";
const std::wstring kClient = L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
const std::wstring kLoader = kProgramFolder + L"\\WebView2Loader.dll";

struct FakeSystem {
    std::map<InstallScope, std::wstring> records{};
    std::set<std::wstring> files{};

    RuntimeProbe probe() const {
        return RuntimeProbe{
            .recorded_folder = [this](InstallScope scope) -> std::optional<std::wstring> {
                const auto found = records.find(scope);
                if (found == records.end()) return std::nullopt;
                return found->second;
            },
            .file_exists = [this](const std::wstring& path) { return files.contains(path); },
            .program_folder = kProgramFolder,
        };
    }
};

TEST(RuntimeSearch, WithoutAnInstalledRuntimeTheErrorSaysSo) {
    struct Case {
        const char* what;
        FakeSystem system;
    };
    const Case cases[] = {
        {"no record, no files", {}},
        {"the loader beside the program but no runtime", {.files = {kLoader}}},
        {"a record whose folder lost its client", {.records = {{InstallScope::machine, kMachineFolder}}}},
        {"an empty record", {.records = {{InstallScope::user, L""}}, .files = {kClient}}},
    };
    for (const Case& c : cases) {
        const auto runtime = find_webview2_runtime(c.system.probe());
        ASSERT_FALSE(runtime) << c.what;
        EXPECT_EQ(runtime.error().message, "the WebView2 runtime is not installed") << c.what;
    }
}

TEST(RuntimeSearch, TheMachineRecordComesBeforeTheUsersAndAStaleOneIsPassed) {
    FakeSystem both{.records = {{InstallScope::machine, kMachineFolder}, {InstallScope::user, kUserFolder}},
                    .files = {kMachineFolder + kClient, kUserFolder + kClient}};
    auto runtime = find_webview2_runtime(both.probe());
    ASSERT_TRUE(runtime);
    EXPECT_EQ(runtime->runtime_folder, kMachineFolder);

    both.files.erase(kMachineFolder + kClient);
    runtime = find_webview2_runtime(both.probe());
    ASSERT_TRUE(runtime);
    EXPECT_EQ(runtime->runtime_folder, kUserFolder);
}

TEST(RuntimeSearch, TheLoaderBesideTheProgramIsPreferredToTheRuntimesClient) {
    FakeSystem system{.records = {{InstallScope::user, kUserFolder + L"\\"}}, .files = {kUserFolder + kClient}};
    auto runtime = find_webview2_runtime(system.probe());
    ASSERT_TRUE(runtime);
    EXPECT_EQ(runtime->entry, WebView2Runtime::Entry::runtime_client);
    EXPECT_EQ(runtime->dll, kUserFolder + kClient);

    system.files.insert(kLoader);
    runtime = find_webview2_runtime(system.probe());
    ASSERT_TRUE(runtime);
    EXPECT_EQ(runtime->entry, WebView2Runtime::Entry::loader_beside_program);
    EXPECT_EQ(runtime->dll, kLoader);
}

}  // namespace
}  // namespace ixel::win32
