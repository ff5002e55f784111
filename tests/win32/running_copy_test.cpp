// The running copy's answers to later launches' messages: which requests it
// takes, and that a quit counts only with the proof that the copy's own user
// sent it (one proof per quit).
#include "desktop/running_copy.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop/quit_proof.hpp"
#include "system/system_text.hpp"

namespace ixel::win32 {
namespace {

std::string test_app_id() { return "com.velmor.ixel.test.running-copy." + std::to_string(GetCurrentProcessId()); }

LRESULT send_request(HWND window, ULONG_PTR tag) {
    COPYDATASTRUCT message{tag, 0, nullptr};
    return SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&message));
}

TEST(RunningCopyWindow, QuitNeedsTheUsersProofEachTime) {
    const std::string id = test_app_id();
    std::vector<CopyAction> actions;
    auto opened = ActivationWindow::open(id, [&actions](CopyAction action) { actions.push_back(action); });
    ASSERT_TRUE(opened) << opened.error().message;
    HWND window = FindWindowExW(HWND_MESSAGE, nullptr, L"IxelRunningCopy", wide(id).c_str());
    ASSERT_NE(window, nullptr);

    struct Step {
        const char* what;
        ULONG_PTR tag;
        bool prove;
        LRESULT answer;
        std::optional<CopyAction> action;
    };
    const std::vector<Step> steps{
        {"the panel, without proof", request_tag(CopyRequest::show_panel), false, TRUE, CopyAction::show_panel},
        {"a quit without proof", request_tag(CopyRequest::quit), false, FALSE, std::nullopt},
        {"an unknown tag", 0x1234, true, FALSE, std::nullopt},
        // The unknown tag did not consume the proof given with it.
        {"a quit after the proof", request_tag(CopyRequest::quit), false, TRUE, CopyAction::quit},
        {"a second quit on the same proof", request_tag(CopyRequest::quit), false, FALSE, std::nullopt},
        {"a quit with its own proof", request_tag(CopyRequest::quit), true, TRUE, CopyAction::quit},
    };
    for (const Step& step : steps) {
        actions.clear();
        if (step.prove) {
            auto given = give_quit_proof(id);
            ASSERT_TRUE(given) << given.error().message;
        }
        EXPECT_EQ(send_request(window, step.tag), step.answer) << step.what;
        if (step.action) {
            EXPECT_EQ(actions, std::vector<CopyAction>{*step.action}) << step.what;
        } else {
            EXPECT_TRUE(actions.empty()) << step.what;
        }
    }
}

// An event of the same name made first by someone else proves nothing: the
// copy then refuses every quit instead of trusting it.
TEST(RunningCopyWindow, ATakenProofNameIsNotTrusted) {
    const std::string id = test_app_id() + ".taken";
    const std::wstring name = L"Local\\" + wide(id) + L".quit";
    HANDLE squatter = CreateEventW(nullptr, FALSE, FALSE, name.c_str());
    ASSERT_NE(squatter, nullptr);
    EXPECT_FALSE(QuitProof::hold(id));
    CloseHandle(squatter);
    EXPECT_TRUE(QuitProof::hold(id));
}

}  // namespace
}  // namespace ixel::win32
