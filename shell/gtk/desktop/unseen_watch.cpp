/*
 * Merges the reports of four separate watches into one unseen-or-not answer: each watch gets a
 * callback bound to its own cause, and each report lands in set(), which updates the shared cause
 * set.
 */
#include "desktop/unseen_watch.hpp"

#include <utility>

#include "desktop/cover_watch.hpp"
#include "desktop/display_blank_watch.hpp"
#include "desktop/screensaver_watch.hpp"
#include "desktop/session_lock_watch.hpp"

namespace ixel::gtk {

UnseenWatch::UnseenWatch(std::function<std::optional<Position>()> bubble_centre, std::function<void(bool)> changed)
    : changed_(std::move(changed)) {
    const auto cause = [this](UnseenCause which) { return [this, which](bool holds) { set(which, holds); }; };
    screensaver_ = std::make_unique<ScreensaverWatch>(cause(UnseenCause::screensaver));
    lock_ = std::make_unique<SessionLockWatch>(cause(UnseenCause::locked));
    blank_ = std::make_unique<DisplayBlankWatch>(cause(UnseenCause::blanked));
    cover_ = std::make_unique<CoverWatch>(std::move(bubble_centre), cause(UnseenCause::covered));
}

// Defined here, where the watch types are complete, as the unique_ptr members need for deletion.
UnseenWatch::~UnseenWatch() = default;

void UnseenWatch::set(UnseenCause cause, bool holds) {
    if (causes_.set(cause, holds)) changed_(causes_.unseen());
}

}  // namespace ixel::gtk
