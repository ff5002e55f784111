#include "ixel/running_copy.hpp"

#include "ixel/desktop.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace ixel {
namespace {

TEST(RunningCopy, DecisionTable) {
    struct Case {
        CopyRequest request;
        RunningCopy found;
        std::string detail;
        bool start_here;
        int exit_code;
        std::string report;
    };
    const std::vector<Case> cases{
        {CopyRequest::show_panel, RunningCopy::none, "", true, 0, ""},
        {CopyRequest::show_panel, RunningCopy::no_bus, "Could not connect", true, 0, ""},
        {CopyRequest::show_panel, RunningCopy::answered, "", false, 0, ""},
        {CopyRequest::show_panel, RunningCopy::silent, "", false, 1,
         "ixel-desktop: error: Ixel is already running but did not answer within 3 s"},
        {CopyRequest::show_panel, RunningCopy::refused, "No such method (org.freedesktop.DBus.Error.UnknownMethod)",
         false, 1,
         "ixel-desktop: error: Ixel is already running but refused to show its panel: No such method "
         "(org.freedesktop.DBus.Error.UnknownMethod)"},
        {CopyRequest::show_panel, RunningCopy::refused, "", false, 1,
         "ixel-desktop: error: Ixel is already running but refused to show its panel: no reason given"},
        // A quit never starts the program, and only a copy known to have
        // ended (or none at all) counts as success: an installer copies
        // over the program on status 0.
        {CopyRequest::quit, RunningCopy::none, "", false, 0, ""},
        {CopyRequest::quit, RunningCopy::answered, "", false, 0, ""},
        {CopyRequest::quit, RunningCopy::no_bus, "Could not connect", false, 1,
         "ixel-desktop: error: cannot ask a running Ixel to quit: Could not connect"},
        {CopyRequest::quit, RunningCopy::silent, "", false, 1,
         "ixel-desktop: error: Ixel is already running but did not quit within 15 s"},
        {CopyRequest::quit, RunningCopy::refused, "", false, 1,
         "ixel-desktop: error: Ixel is already running but refused to quit: no reason given"},
    };
    for (const auto& c : cases) {
        const StartDecision decision = decide_start(c.request, c.found, c.detail);
        const auto what = ::testing::Message() << "case " << static_cast<int>(c.request) << "/"
                                                << static_cast<int>(c.found) << " '" << c.detail << "'";
        EXPECT_EQ(decision.start_here, c.start_here) << what;
        if (!c.start_here) {
            EXPECT_EQ(decision.exit_code, c.exit_code) << what;
        }
        EXPECT_EQ(decision.report, c.report) << what;
    }
}

TEST(RunningCopy, LaunchArgumentsNameTheRequest) {
    struct Case {
        std::vector<std::string_view> args;
        CopyRequest request;
    };
    const std::vector<Case> cases{
        {{}, CopyRequest::show_panel},
        {{"--quit"}, CopyRequest::quit},
        {{"--gapplication-service", "--quit"}, CopyRequest::quit},
        {{"--quit-now"}, CopyRequest::show_panel},
        {{"quit"}, CopyRequest::show_panel},
        {{"https://ixel.velmor.com/"}, CopyRequest::show_panel},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(launch_request(c.args), c.request) << (c.args.empty() ? "" : c.args.front());
    }
    // A quit waits for the copy's end, longer than for an answer.
    EXPECT_GT(request_timeout(CopyRequest::quit), request_timeout(CopyRequest::show_panel));
    EXPECT_EQ(request_timeout(CopyRequest::show_panel), kRunningCopyTimeout);
}

// Anyone who reaches the channel may bring the panel up; only the copy's own
// user may end it.
TEST(RunningCopy, OnlyTheSameUserMayEndTheCopy) {
    EXPECT_EQ(answer_request(CopyRequest::show_panel, Sender::same_user), CopyAction::show_panel);
    EXPECT_EQ(answer_request(CopyRequest::show_panel, Sender::unproved), CopyAction::show_panel);
    EXPECT_EQ(answer_request(CopyRequest::quit, Sender::same_user), CopyAction::quit);
    EXPECT_EQ(answer_request(CopyRequest::quit, Sender::unproved), CopyAction::refuse);
}

// The copy carries the decision out as a launch and the tray's quit would.
TEST(RunningCopy, ActionsReachTheApplicationsHandlers) {
    std::vector<std::string> calls;
    HostCallbacks callbacks;
    callbacks.on_tray_item = [&calls](std::string_view id) { calls.push_back("tray:" + std::string(id)); };
    callbacks.on_activated = [&calls] { calls.push_back("activated"); };
    answer_copy_request(callbacks, CopyAction::show_panel);
    answer_copy_request(callbacks, CopyAction::quit);
    answer_copy_request(callbacks, CopyAction::refuse);
    EXPECT_EQ(calls, (std::vector<std::string>{"activated", "tray:quit"}));
    // Before the application exists there are no handlers: nothing runs.
    answer_copy_request(HostCallbacks{}, CopyAction::quit);
}

}  // namespace
}  // namespace ixel
