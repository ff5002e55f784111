#pragma once
// Proof that a quit request comes from the running copy's own user. A window
// message does not name its sender, and any process on the same desktop (a
// program of another account started with "Run as", say) can send one. So
// the running copy holds a per-session event that only its own user may set
// (its security allows that user alone); a quit request counts as the
// user's own only when the event was set just before it (an automatic reset
// consumes each proof).
#include <windows.h>

#include <string_view>

#include "ixel/result.hpp"
#include "system/unique_handles.hpp"

namespace ixel::win32 {

class QuitProof {
public:
    // The running copy's side: makes the event. Fails when it cannot, or
    // when the name is taken already (made by someone else, with other
    // rights): such an event proves nothing.
    static Result<QuitProof> hold(std::string_view app_id);
    // Whether the event was set since the last request; resets it.
    bool take();

private:
    UniqueHandle event_;
};

// The asking side: sets the running copy's event. The error is the
// system's, e.g. access denied for another account.
Result<void> give_quit_proof(std::string_view app_id);

}  // namespace ixel::win32
