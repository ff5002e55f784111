// The Windows build's model notice: it embeds no speech model and no pages
// (pages_not_embedded.cpp), and its desktop ends at its start before either
// would be needed, so there is nothing to say.
#include "model_notice.hpp"

namespace ixel {

void warn_about_embedded_model() {}

}  // namespace ixel
