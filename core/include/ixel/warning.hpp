#pragma once
// The running program's one way out for a problem it carries on through: a
// line "<program>: warning: <text>" on the standard error stream. Every part
// (core, shell and app) reports through here, so the prefix is written once.
#include <string_view>

namespace ixel {

// Writes the line whole in one call, so lines from several threads never mix.
void warn(std::string_view text);

// The name that starts every line the program writes to stderr
// ("ixel-desktop"), for the few start-up reports that are not warnings.
std::string_view program_name();

}  // namespace ixel
