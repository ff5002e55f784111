#pragma once
// A launch while the program already runs: the running copy (the owner of
// the application id on the session bus) is asked to bring its panel up and
// this launch ends, instead of opening a second bubble beside the first.
#include <chrono>
#include <string>
#include <string_view>

namespace ixel {

// How long a launch waits for a running copy's answer.
inline constexpr std::chrono::milliseconds kRunningCopyTimeout{3000};

// What asking the session bus for a running copy found.
enum class RunningCopy {
    none,      // nobody holds the application id: this launch is the program
    no_bus,    // no session bus to ask: start as a program alone would
    answered,  // a running copy took the request to bring its panel up
    silent,    // a running copy did not answer within kRunningCopyTimeout
    refused,   // a running copy answered the request with an error
};

struct StartDecision {
    bool start_here = true;
    int exit_code = 0;   // when not starting here
    std::string report;  // one line for standard error, empty for none
};

// `detail` is the error a refusing copy answered.
StartDecision decide_start(RunningCopy found, std::string_view detail = {});

}  // namespace ixel
