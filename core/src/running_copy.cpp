#include "ixel/running_copy.hpp"

#include <array>
#include <string>

#include "ixel/warning.hpp"

namespace ixel {
namespace {

std::string already_running() { return std::string(program_name()) + ": error: Ixel is already running but "; }

struct Row {
    RunningCopy found;
    bool start_here;
    int exit_code;
    std::string (*report)(std::string_view detail);
};

std::string no_report(std::string_view) { return {}; }

std::string silent_report(std::string_view) {
    return already_running() + "did not answer within " +
           std::to_string(kRunningCopyTimeout.count() / 1000) + " s";
}

std::string refused_report(std::string_view detail) {
    return already_running() + "refused to show its panel: " +
           std::string(detail.empty() ? std::string_view("no reason given") : detail);
}

constexpr std::array<Row, 5> kDecisions{{
    {RunningCopy::none, true, 0, no_report},
    {RunningCopy::no_bus, true, 0, no_report},
    {RunningCopy::answered, false, 0, no_report},
    {RunningCopy::silent, false, 1, silent_report},
    {RunningCopy::refused, false, 1, refused_report},
}};

}  // namespace

StartDecision decide_start(RunningCopy found, std::string_view detail) {
    for (const Row& row : kDecisions) {
        if (row.found == found) return {row.start_here, row.exit_code, row.report(detail)};
    }
    return {};
}

}  // namespace ixel
