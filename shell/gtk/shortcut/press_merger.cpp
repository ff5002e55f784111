/*
 * Rejects one copy from the other path within the window, then forgets the pair, so the next
 * counts.
 */
#include "shortcut/press_merger.hpp"

namespace ixel::gtk {

bool PressMerger::accept(PressPath path, Clock::time_point now) {
    if (unpaired_path_ && *unpaired_path_ != path && now - unpaired_at_ <= window_) {
        unpaired_path_.reset();
        return false;
    }
    unpaired_path_ = path;
    unpaired_at_ = now;
    return true;
}

}  // namespace ixel::gtk
