#pragma once
// Requests that may only run once the program's set-up step has run (a
// later launch asking for the panel, a launcher action): those that come
// earlier wait and run in order right after the step; later ones run at
// once. Both desktops hold one.
#include <functional>
#include <utility>
#include <vector>

namespace ixel {

class AfterSetUp {
public:
    void run_or_wait(std::function<void()> request) {
        if (done_) {
            request();
        } else {
            waiting_.push_back(std::move(request));
        }
    }

    // The set-up step has run: the waiting requests run now, in order. A
    // request made while they run runs at once.
    void set_up_done() {
        done_ = true;
        for (auto& request : std::exchange(waiting_, {})) request();
    }

private:
    bool done_ = false;
    std::vector<std::function<void()>> waiting_;
};

}  // namespace ixel
