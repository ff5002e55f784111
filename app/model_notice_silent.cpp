// The Windows build's model notice: none yet. It embeds the same model
// archive as Linux, but its desktop ends at its start (no runtime, or no
// windows yet) before speech could be used, and the start-up report is the
// one line it writes there (tests/windows/runtime-missing.sh).
#include "model_notice.hpp"

namespace ixel {

void warn_about_embedded_model() {}

}  // namespace ixel
