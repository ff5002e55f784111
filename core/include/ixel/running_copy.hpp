#pragma once
// A launch while the program already runs: the running copy (the owner of
// the application id on the session bus, or of the per-session mutex on
// Windows) is asked to do what the launch asks, and this launch ends,
// instead of opening a second bubble beside the first. A plain launch asks it
// to bring its panel up; `--quit` (the Windows installer and uninstaller, or
// a user's script) asks it to end and waits until it has.
#include <chrono>
#include <span>
#include <string>
#include <string_view>

namespace ixel {

// What a launch asks of a running copy.
enum class CopyRequest {
    show_panel,
    quit,
};

// What asking for a running copy found.
enum class RunningCopy {
    none,      // nobody holds the application id: this launch is the program
    no_bus,    // no session bus to ask: start as a program alone would
    answered,  // a running copy took the request (for quit: and has ended)
    silent,    // a running copy did not answer (or end) within the request's time
    refused,   // a running copy answered the request with an error
};

// The request a launch makes from its command-line arguments (the program's
// name excluded): `--quit` asks for the end, anything else is the plain
// launch that brings the panel up (launchers may pass what they like).
CopyRequest launch_request(std::span<const std::string_view> args);

// How long a launch waits for a running copy: its answer, and for quit also
// its end (a copy closing its page views under a busy log-in takes seconds).
std::chrono::milliseconds request_timeout(CopyRequest request);

// The plain launch's time, as the users see it in the report.
inline constexpr std::chrono::milliseconds kRunningCopyTimeout{3000};

struct StartDecision {
    bool start_here = true;
    int exit_code = 0;   // when not starting here
    std::string report;  // one line for standard error, empty for none
};

// `detail` is the error a refusing copy answered. A quit request never
// starts the program: with no copy running there is nothing to end.
StartDecision decide_start(CopyRequest request, RunningCopy found, std::string_view detail = {});

// Who sent a request to the running copy, as far as its channel can prove.
enum class Sender {
    same_user,  // proved to run as the copy's own user
    unproved,   // anyone who can reach the channel
};

// What the running copy does with a request.
enum class CopyAction {
    show_panel,
    quit,
    refuse,
};

// Bringing the panel up is harmless from anyone who can reach the channel;
// ending the program only the user's own processes may ask (another account
// on the same desktop could otherwise end it at will).
CopyAction answer_request(CopyRequest request, Sender sender);

}  // namespace ixel
