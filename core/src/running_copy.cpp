/*
 * Decides what a launch does when another copy may be running, and what a running copy does with a
 * request. launch_request reads the request from the arguments and request_timeout gives its time
 * limit. decide_start then maps the request and what was found to whether to start here, an exit
 * code and an error text. On the receiving side, answer_request maps a request and its sender to
 * an action. Both decisions are table lookups, so a change of policy is a change of rows.
 */
#include "ixel/running_copy.hpp"

#include <array>
#include <string>

#include "ixel/warning.hpp"

namespace ixel {
namespace {

constexpr std::string_view kQuitArgument = "--quit";
// Ending closes every page view and window first.
constexpr std::chrono::milliseconds kQuitTimeout{15000};

std::string already_running() { return std::string(program_name()) + ": error: Ixel is already running but "; }
// Integer division drops any part of a second: 15000 ms reads "15 s", 1500 ms would read "1 s".
std::string seconds(std::chrono::milliseconds time) { return std::to_string(time.count() / 1000) + " s"; }

// request and found are the key, the rest is the decision. report is a plain function pointer, so
// the table can be constexpr and text is built just for the row chosen.
struct Row {
    CopyRequest request;
    RunningCopy found;
    bool start_here;
    int exit_code;
    std::string (*report)(std::string_view detail);
};

std::string no_report(std::string_view) { return {}; }

std::string reason(std::string_view detail) {
    return std::string(detail.empty() ? std::string_view("no reason given") : detail);
}

std::string silent_report(std::string_view) {
    return already_running() + "did not answer within " + seconds(kRunningCopyTimeout);
}

std::string refused_report(std::string_view detail) {
    return already_running() + "refused to show its panel: " + reason(detail);
}

std::string cannot_ask_report(std::string_view detail) {
    return std::string(program_name()) + ": error: cannot ask a running Ixel to quit: " + reason(detail);
}

std::string not_ended_report(std::string_view) {
    return already_running() + "did not quit within " + seconds(kQuitTimeout);
}

std::string refused_quit_report(std::string_view detail) {
    return already_running() + "refused to quit: " + reason(detail);
}

// Two requests by five findings, one row for each pair. A new value in either enum needs its own
// rows, or decide_start falls through to a default StartDecision.
constexpr std::array<Row, 10> kDecisions{{
    {CopyRequest::show_panel, RunningCopy::none, true, 0, no_report},
    {CopyRequest::show_panel, RunningCopy::no_bus, true, 0, no_report},
    {CopyRequest::show_panel, RunningCopy::answered, false, 0, no_report},
    {CopyRequest::show_panel, RunningCopy::silent, false, 1, silent_report},
    {CopyRequest::show_panel, RunningCopy::refused, false, 1, refused_report},
    // Nothing runs: nothing to end, and nothing is started.
    {CopyRequest::quit, RunningCopy::none, false, 0, no_report},
    // Whether a copy runs cannot be told: the caller must not take it as
    // ended (an installer would copy over a running program).
    {CopyRequest::quit, RunningCopy::no_bus, false, 1, cannot_ask_report},
    {CopyRequest::quit, RunningCopy::answered, false, 0, no_report},
    {CopyRequest::quit, RunningCopy::silent, false, 1, not_ended_report},
    {CopyRequest::quit, RunningCopy::refused, false, 1, refused_quit_report},
}};

struct ActionRow {
    CopyRequest request;
    Sender sender;
    CopyAction action;
};

// The sender matters for quit alone: an unproved one may still bring up the panel but cannot end
// the program.
constexpr std::array<ActionRow, 4> kActions{{
    {CopyRequest::show_panel, Sender::same_user, CopyAction::show_panel},
    {CopyRequest::show_panel, Sender::unproved, CopyAction::show_panel},
    {CopyRequest::quit, Sender::same_user, CopyAction::quit},
    {CopyRequest::quit, Sender::unproved, CopyAction::refuse},
}};

}  // namespace

CopyRequest launch_request(std::span<const std::string_view> args) {
    for (const std::string_view arg : args) {
        // The whole argument must match, at any position; other arguments are ignored.
        if (arg == kQuitArgument) return CopyRequest::quit;
    }
    return CopyRequest::show_panel;
}

std::chrono::milliseconds request_timeout(CopyRequest request) {
    // silent_report and not_ended_report quote these same two limits, so a change here must be
    // made there too.
    return request == CopyRequest::quit ? kQuitTimeout : kRunningCopyTimeout;
}

StartDecision decide_start(CopyRequest request, RunningCopy found, std::string_view detail) {
    for (const Row& row : kDecisions) {
        if (row.request == request && row.found == found) return {row.start_here, row.exit_code, row.report(detail)};
    }
    return {};
}

CopyAction answer_request(CopyRequest request, Sender sender) {
    for (const ActionRow& row : kActions) {
        if (row.request == request && row.sender == sender) return row.action;
    }
    // A pair without a row is refused, so a forgotten row cannot grant anything.
    return CopyAction::refuse;
}

}  // namespace ixel
