/*
 * Sets one process variable and treats failure as fatal, so a normal return means the setting is
 * in place.
 */
#include "engine_setting.hpp"

#include <string>

#include "fatal.hpp"
#include "ixel/desktop.hpp"

namespace ixel {

void set_engine_setting() {
    if (auto set = set_process_variable(kEngineVariable, kEngineValue); !set) {
        fatal(std::string("cannot set ") + kEngineVariable + " to \"" + kEngineValue + "\": ", set.error().message);
    }
}

}  // namespace ixel
