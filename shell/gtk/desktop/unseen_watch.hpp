#pragma once
// Follows every cause that keeps the bubble out of sight (screensaver,
// session lock, blanked display, a covering full-screen window) and reports
// when the bubble becomes unseen and when it is seen again.
#include <functional>
#include <memory>
#include <optional>

#include "ixel/geometry.hpp"
#include "ixel/unseen.hpp"

namespace ixel::gtk {

class ScreensaverWatch;
class SessionLockWatch;
class DisplayBlankWatch;
class CoverWatch;

class UnseenWatch {
public:
    // `bubble_centre` as for CoverWatch; `changed` runs on the main thread
    // each time unseen-or-not changes (first when a cause already holds).
    UnseenWatch(std::function<std::optional<Position>()> bubble_centre, std::function<void(bool unseen)> changed);
    ~UnseenWatch();
    UnseenWatch(const UnseenWatch&) = delete;
    UnseenWatch& operator=(const UnseenWatch&) = delete;

private:
    void set(UnseenCause cause, bool holds);

    std::function<void(bool)> changed_;
    UnseenCauses causes_;
    std::unique_ptr<ScreensaverWatch> screensaver_;
    std::unique_ptr<SessionLockWatch> lock_;
    std::unique_ptr<DisplayBlankWatch> blank_;
    std::unique_ptr<CoverWatch> cover_;
};

}  // namespace ixel::gtk
